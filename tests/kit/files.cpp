/*
 * Builds the portable half of the test kit on std::filesystem. Paths cross the seam as UTF-8
 * strings and are converted with PathOf and Utf8Of at each call. Files are read and written whole
 * as raw bytes, and a local calendar time becomes epoch seconds through mktime.
 */
#include "tests/kit/files.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

std::filesystem::path PathOf(const std::string& utf8) {
    // Copying the bytes as char8_t makes the path read as UTF-8 whatever the narrow code page is.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing; a folder that cannot be removed
    // is left behind.
    std::filesystem::remove_all(path_, ignored);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    // trunc replaces any old content, and binary keeps newlines untranslated. Failure to open or
    // to write both surface here as one exception that names the path.
    std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path) {
    // A missing or unreadable file gives an empty string rather than an error; the zone test
    // relies on that to skip.
    std::ifstream in(PathOf(path), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void MakeFolder(const std::string& path) {
    // create_directory returns false for a folder that already exists, so that case throws too.
    if (!std::filesystem::create_directory(PathOf(path)))
        throw std::runtime_error("cannot make folder " + path);
}

std::string ChangeFolder(const std::string& path) {
    const std::string before = Utf8Of(std::filesystem::current_path());
    std::filesystem::current_path(PathOf(path));
    return before;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // With ec, a missing or unreadable folder gives an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(PathOf(folder), ec))
        names.push_back(Utf8Of(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

std::time_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // -1 lets mktime decide whether daylight time applies at that moment, in the zone that TZ
    // sets.
    t.tm_isdst = -1;
    return std::mktime(&t);
}
