/*
 * Splits a path at its last folder delimiter, as IsPathDelimiter defines it for the system, into
 * folder and file name, and swaps extensions. FolderOf keeps the delimiter, so folder plus name
 * gives the path back.
 */
#include "platform/paths.h"

namespace platform {

namespace {

std::size_t LastDelimiter(const std::string& path) {
    for (std::size_t i = path.size(); i > 0; --i)
        if (IsPathDelimiter(path[i - 1])) return i - 1;
    return std::string::npos;
}

}  // namespace

std::string FileNameOf(const std::string& path) {
    const auto slash = LastDelimiter(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
    const auto slash = LastDelimiter(path);
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Only a dot after the last delimiter starts an extension: with ".csv", "a.b/c" gives "a.b/c.csv",
// and "x.tar.gz" gives "x.tar.csv".
std::string ForceExtension(const std::string& path, std::string_view extension) {
    const auto slash = LastDelimiter(path);
    const auto dot = path.rfind('.');
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExt ? path.substr(0, dot) : path) + std::string(extension);
}

}  // namespace platform
