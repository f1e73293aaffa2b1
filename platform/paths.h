// Paths as the system writes them: which characters end a folder, and the
// parts of a path. Paths are UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A character that ends a folder in a path: '/', and on Windows also '\\',
// which its own dialogs and the registry write.
bool IsPathDelimiter(char c);

// The file name of a path without its folder.
std::string FileNameOf(const std::string& path);
// The folder of a path with its trailing delimiter, or empty for a bare name.
std::string FolderOf(const std::string& path);

// The path with its extension replaced by `extension` (".csv"), or the
// extension added when the file name has none: every save forces its own.
std::string ForceExtension(const std::string& path, std::string_view extension);
inline std::string ForceCsvExtension(const std::string& path) {
    return ForceExtension(path, ".csv");
}

}  // namespace platform
