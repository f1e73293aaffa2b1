// Running a program on Windows.
#include <windows.h>

#include <stdexcept>

#include "tests/kit/files.h"
#include "tests/kit/programs.h"
#include "text/names.h"

namespace {

// The first call only measures and the second fills. With an explicit length the result has no
// terminating NUL, so the wstring is exactly n characters.
std::wstring Wide(const std::string& utf8) {
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

// One argument quoted as CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // n backslashes before a quote become 2n + 1: the pairs give back the backslashes and the
        // last one escapes the quote.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // Trailing backslashes are doubled so the closing quote is not read as escaped.
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// The current environment with `env` replacing the variables of its names.
std::wstring EnvironmentBlock(const std::vector<std::string>& env) {
    // Each given variable goes first as one NUL-terminated entry.
    std::wstring block;
    for (const std::string& v : env)
        block += Wide(v) + L'\0';
    wchar_t* current = ::GetEnvironmentStringsW();
    for (const wchar_t* e = current; *e != L'\0'; e += std::wcslen(e) + 1) {
        const std::wstring entry = e;
        // The '=' search starts at 1 because some Windows entries have names that begin with '='.
        const std::wstring name = entry.substr(0, entry.find(L'=', 1));
        bool replaced = false;
        for (const std::string& v : env)
            replaced = replaced || EqualIgnoringAsciiCase(v.substr(0, v.find('=')),
                                                          std::string(name.begin(), name.end()));
        if (!replaced) block += entry + L'\0';
    }
    ::FreeEnvironmentStringsW(current);
    // The extra NUL ends the block, which is a list of NUL-terminated entries.
    return block + L'\0';
}

HANDLE Capture(const std::string& path) {
    // The handle is inheritable so the child can use it as its standard output or error.
    // CREATE_ALWAYS empties an existing file.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
    return file;
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& cwd, const std::vector<std::string>& env) {
    ScratchDir capture;
    HANDLE out = Capture(capture / "out"), err = Capture(capture / "err");
    // The program itself is the first token of the command line, which the child reads as its own
    // first argument.
    std::wstring commandLine = Quoted(Wide(program));
    for (const std::string& a : args)
        commandLine += L" " + Quoted(Wide(a));
    std::wstring environment = EnvironmentBlock(env);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    // The child gets no standard input.
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // Handle inheritance is on so out and err reach the child. CREATE_UNICODE_ENVIRONMENT matches
    // the wide block.
    const BOOL started =
        ::CreateProcessW(Wide(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                         CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(),
                         Wide(cwd).c_str(), &startup, &process);
    ::CloseHandle(out);
    ::CloseHandle(err);
    // The parent's copies of the handles are closed before this check, so a failed start releases
    // them as well. ScratchDir removes the folder as the exception passes.
    if (!started) throw std::runtime_error("cannot start " + program);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    ProgramRun run;
    // The exit code is passed on unchanged; unlike the POSIX side, nothing here maps to -1.
    run.status = static_cast<int>(status);
    run.out = ReadBytes(capture / "out");
    run.err = ReadBytes(capture / "err");
    return run;
}

std::optional<std::string> FindProgram(const std::string& name) {
    wchar_t found[MAX_PATH];
    // .exe is added only when the name has none. A return of MAX_PATH or more means the buffer was
    // too small and gives the required size, so it is treated as not found.
    const DWORD n = ::SearchPathW(nullptr, Wide(name).c_str(), L".exe", MAX_PATH, found, nullptr);
    if (n == 0 || n >= MAX_PATH) return std::nullopt;
    // The same two-call pattern as Wide, in the other direction: measure, then convert the n found
    // characters to UTF-8.
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, found, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, found, static_cast<int>(n), utf8.data(), size, nullptr,
                          nullptr);
    return utf8;
}
