// The test kit's files and folders on POSIX systems.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "tests/kit/files.h"
#include "tests/kit/laps.h"

// mkdtemp replaces the six X's in place with a unique name and creates that folder, so the string
// holds the real path afterwards.
ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "l2q-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

void SetStamp(const std::string& path, std::time_t seconds) {
    // Access and modification times both get the stamp. AT_SYMLINK_NOFOLLOW stamps a link itself
    // rather than its target.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        throw std::runtime_error("utimensat failed on " + path);
}

bool MakeFifo(const std::string& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

bool MakeLinkToNowhere(const std::string& path) {
    return ::symlink("nowhere", path.c_str()) == 0;
}

bool MakeUnopenableLapFile(const std::string& path) {
    // For an ordinary user, a real lap file with all permission bits cleared looks valid but
    // cannot be opened. For root, a link to a write-only kernel setting is used instead.
    if (::geteuid() != 0) {
        WriteBytes(path, LapBytes(StraightLap(At(2012, 5, 3, 10, 0, 0), 3)));
        ::chmod(path.c_str(), 0);
    } else if (::symlink("/proc/sys/vm/drop_caches", path.c_str()) != 0) {
        return false;
    }
    struct stat st {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    // This succeeds only when the open did fail and stat, following a link, sees a regular file.
    // Otherwise the entry is removed and false is returned.
    if (fd < 0 && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
    ::unlink(path.c_str());
    return false;
}

bool NoMoreFiles::Usable() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
}

NoMoreFiles::NoMoreFiles() {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // The soft limit is kept so the destructor can put it back.
    old_ = limit.rlim_cur;
    // The lowest free descriptor: every open would take it.
    const int probe = ::open("/dev/null", O_RDONLY);
    if (probe < 0) throw std::runtime_error("cannot open /dev/null");
    ::close(probe);
    // The limit becomes the number of the lowest free descriptor. For example, with 0 to 4 open,
    // the probe gets 5 and the limit of 5 allows only 0 to 4, so every later open fails.
    limit.rlim_cur = static_cast<rlim_t>(probe);
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) throw std::runtime_error("setrlimit failed");
}

NoMoreFiles::~NoMoreFiles() {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // Only the soft limit is restored; the hard limit was never changed.
    limit.rlim_cur = static_cast<rlim_t>(old_);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

TimeZoneScope::TimeZoneScope(const char* zone) {
    // The old TZ is saved for the destructor; if TZ was unset, it is unset again. tzset makes the
    // C library read the new value now.
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
}

TimeZoneScope::~TimeZoneScope() {
    if (old_)
        ::setenv("TZ", old_->c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}
