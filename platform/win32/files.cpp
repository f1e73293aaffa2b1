// Files and folders on Windows: wide-character calls, UTF-8 paths.
#include "platform/files.h"
#include "platform/paths.h"

#include <windows.h>

#include "platform/entries.h"
#include "platform/tempname.h"
#include "platform/win32/ioerror.h"
#include "platform/win32/wide.h"

namespace platform {

using win32::ThrowIoError;
using win32::Wide;

namespace {

// InputFile and AtomicFile store a NativeHandle, and these two casts move a HANDLE into it and
// back out.
HANDLE AsHandle(NativeHandle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

NativeHandle AsNative(HANDLE handle) {
    return reinterpret_cast<NativeHandle>(handle);
}

// A moved-from or discarded object holds this value, so the destructor and Discard close nothing.
constexpr NativeHandle kNoHandle = -1;  // INVALID_HANDLE_VALUE

// A local FILETIME as a stamp: the MS-DOS date and time the old runtime
// compared, two seconds apart; nothing outside the years 1980 to 2107.
std::optional<FileStamp> StampOfUtcFileTime(const FILETIME& utc) {
    // Fields run from the year down to two-second units, each scaled by its width (month 4 bits,
    // day 5, hour 5, minute 6, half-seconds 5), so later times give larger stamps. The POSIX
    // StampOfTime builds the same layout.
    FILETIME local{};
    WORD date = 0, time = 0;
    if (!::FileTimeToLocalFileTime(&utc, &local) || !::FileTimeToDosDateTime(&local, &date, &time))
        return std::nullopt;
    FileStamp s = 1980 + (date >> 9);
    s = s * 16 + ((date >> 5) & 15);
    s = s * 32 + (date & 31);
    s = s * 32 + (time >> 11);
    s = s * 64 + ((time >> 5) & 63);
    s = s * 32 + (time & 31);
    return s;
}

// A missing file and a missing folder on the way both count as missing.
bool IsMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

bool IsPathDelimiter(char c) {
    return c == '/' || c == '\\';
}

// Any attributes at all mean present. A failure for any reason reads as absent.
bool detail::EntryExists(const std::string& path) {
    return ::GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

EntryKind KindOf(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::Missing;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return EntryKind::Other;
    return EntryKind::File;
}

std::optional<FileStamp> StampOfTime(std::int64_t secondsSince1970) {
    // FILETIME counts 100 ns from 1601.
    constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
    // Seconds from 1601 become 100 ns ticks: zero seconds since 1970 gives 116444736000000000
    // ticks. The ticks are then split into low and high 32-bit halves. Times before 1601 give
    // nothing.
    const std::int64_t ticks = (secondsSince1970 + kSecondsFrom1601To1970) * 10'000'000;
    if (secondsSince1970 < -kSecondsFrom1601To1970) return std::nullopt;
    FILETIME utc{};
    utc.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFF);
    utc.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return StampOfUtcFileTime(utc);
}

std::optional<FileStamp> StampOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    return StampOfUtcFileTime(data.ftLastWriteTime);
}

std::vector<std::string> detail::ListFolder(const std::string& folder, bool strict) {
    std::vector<std::string> names;
    std::string pattern = folder;
    // A delimiter is added only when one is missing. An empty folder gives "*", which lists the
    // current folder.
    if (!pattern.empty() && !IsPathDelimiter(pattern.back())) pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileExW(Wide(pattern).c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // Even in strict mode, a folder that is missing or is not a folder gives an empty list, as
        // ENOENT and ENOTDIR do on POSIX.
        if (strict && !IsMissing(error) && error != ERROR_DIRECTORY) ThrowIoError(error, folder);
        return names;
    }
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(win32::Utf8(name));
    } while (::FindNextFileW(search, &found));
    // Any FindNextFileW failure ends the loop, but only ERROR_NO_MORE_FILES means the listing is
    // complete. Other errors throw in strict mode; otherwise the names read so far are returned.
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    if (strict && error != ERROR_NO_MORE_FILES) ThrowIoError(error, folder);
    return names;
}

std::optional<InputFile> InputFile::Open(const std::string& path) {
    const std::wstring wide = Wide(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (IsMissing(error)) return std::nullopt;
        ThrowIoError(error, path);
    }
    // Folders and devices are no lap files: they give nothing rather than an error.
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return std::nullopt;
    // Shared for writing and deleting: the analysis software may go on
    // writing its lap files while they are read.
    HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (IsMissing(error)) return std::nullopt;  // gone in between
        ThrowIoError(error, path);
    }
    LARGE_INTEGER size{};
    // Anything that is not a disk file, such as a pipe or a character device, gives nothing.
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        ::CloseHandle(file);
        return std::nullopt;
    }
    if (!::GetFileSizeEx(file, &size)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(file);
        ThrowIoError(error, path);
    }
    return InputFile(AsNative(file), static_cast<std::uint64_t>(size.QuadPart), path);
}

InputFile::InputFile(InputFile&& other) noexcept
    : handle_(other.handle_), size_(other.size_), path_(std::move(other.path_)) {
    other.handle_ = kNoHandle;
}

InputFile::~InputFile() {
    if (handle_ != kNoHandle) ::CloseHandle(AsHandle(handle_));
}

std::size_t InputFile::Read(unsigned char* into, std::size_t size) {
    // ReadFile takes a DWORD count, so each call asks for at most 1 GiB and may return fewer
    // bytes. A return of 0 means end of file.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(AsHandle(handle_), into, chunk, &got, nullptr))
        ThrowIoError(::GetLastError(), path_);
    return got;
}

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {
    detail::TemporaryNames names(target_);
    for (int attempt = 0; attempt < detail::TemporaryNames::kAttempts; ++attempt) {
        temp_ = names.Next();
        // CREATE_NEW fails when the name is taken, and the candidate loop then tries the next
        // name. Any other error throws at once, and after kAttempts taken names it throws as if
        // the file exists. Sharing 0 keeps other openers out while the file is written.
        HANDLE file = ::CreateFileW(Wide(temp_).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            handle_ = AsNative(file);
            return;
        }
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
        ThrowIoError(error, target_);
    }
    ThrowIoError(ERROR_FILE_EXISTS, target_);
}

AtomicFile::~AtomicFile() {
    Discard();
}

void AtomicFile::Discard() noexcept {
    if (handle_ == kNoHandle) return;
    ::CloseHandle(AsHandle(handle_));
    ::DeleteFileW(Wide(temp_).c_str());
    handle_ = kNoHandle;
}

void AtomicFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        // Partial writes loop. A failed write discards the temporary file before throwing, so the
        // object holds no handle afterwards.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(AsHandle(handle_), bytes.data(), chunk, &written, nullptr)) {
            const DWORD error = ::GetLastError();
            Discard();
            ThrowIoError(error, target_);
        }
        bytes.remove_prefix(written);
    }
}

void AtomicFile::Commit() {
    DWORD error = 0;
    // The file is flushed and then closed, and the first error is kept. The handle is marked
    // closed either way, so the destructor does not close it again. Only on success is the
    // temporary moved over the target, and write-through makes the move return only once it is on
    // disk. After any failure the temporary is deleted.
    if (!::FlushFileBuffers(AsHandle(handle_))) error = ::GetLastError();
    if (!::CloseHandle(AsHandle(handle_)) && error == 0) error = ::GetLastError();
    handle_ = kNoHandle;
    if (error == 0 && !::MoveFileExW(Wide(temp_).c_str(), Wide(target_).c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = ::GetLastError();
    if (error != 0) {
        ::DeleteFileW(Wide(temp_).c_str());
        ThrowIoError(error, target_);
    }
}

}  // namespace platform
