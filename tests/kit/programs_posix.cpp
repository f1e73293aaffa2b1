// Running a program on POSIX systems.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "tests/kit/files.h"
#include "tests/kit/programs.h"

// POSIX requires no header to declare environ, so it is declared here.
extern char** environ;

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& cwd, const std::vector<std::string>& env) {
    // Output goes to files in a scratch folder rather than pipes, so a child that writes a lot
    // cannot stall while the parent waits. The folder is removed on return.
    ScratchDir capture;
    const std::string outPath = capture / "out", errPath = capture / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // Non-standard extension: the child starts in cwd while the parent's current folder stays
    // unchanged.
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

    // The environment, with the given variables replacing those of that name.
    std::vector<std::string> variables(env);
    // The given variables come first. An inherited entry is dropped when one of them has its name.
    // The match is on "NAME=", so "TZ=UTC" replaces TZ but not a variable such as TZA.
    for (char** e = environ; *e != nullptr; ++e) {
        const char* eq = std::strchr(*e, '=');
        const std::string name(*e, eq != nullptr ? static_cast<std::size_t>(eq - *e) : 0);
        bool replaced = false;
        for (const std::string& v : env)
            replaced = replaced || v.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced) variables.emplace_back(*e);
    }
    // These point into variables and args, which must outlive the posix_spawn call.
    std::vector<char*> envp, argv;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawn takes program as a path and does not search PATH, so callers pass a full path
    // such as FindProgram returns.
    const int failed =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot start " + program);
    int status = 0;
    // The wait is retried when a signal interrupts it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ProgramRun run;
    // A child ended by a signal reports -1, as ProgramRun documents.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadBytes(outPath);
    run.err = ReadBytes(errPath);
    return run;
}

std::optional<std::string> FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t from = 0;
    // <= visits an empty last entry as well. Empty entries, as in "a::b" or a trailing ':', are
    // skipped by the to > from test.
    while (from <= dirs.size()) {
        std::size_t to = dirs.find(':', from);
        if (to == std::string::npos) to = dirs.size();
        const std::string candidate = dirs.substr(from, to - from) + "/" + name;
        if (to > from && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        from = to + 1;
    }
    return std::nullopt;
}
