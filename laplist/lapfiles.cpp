#include "laplist/lapfiles.h"

#include <algorithm>

#include "platform/files.h"
#include "text/names.h"

bool IsLapFileName(std::string_view name) {
    // Four one-byte characters between "Temp" and ".dtb" make 12 bytes, the shortest name that can
    // match.
    if (name.size() < 12) return false;
    if (!EqualIgnoringAsciiCase(name.substr(0, 4), "Temp")) return false;
    if (!EqualIgnoringAsciiCase(name.substr(name.size() - 4), ".dtb")) return false;
    // Each '?' stands for one character, which may take several bytes.
    return Utf8Length(name.substr(4, name.size() - 8)) == 4 && !IsUtf8ContinuationByte(name[4]);
}

std::vector<std::string> FindLapFileNames(const std::string& folder) {
    std::vector<std::string> names = platform::FolderEntryNames(folder);
    std::erase_if(names, [](const std::string& name) { return !IsLapFileName(name); });
    // Ignoring case puts "temp0001.dtb" before "Temp0002.dtb"; a plain byte order would place it
    // after every name starting with upper-case "T".
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return LessIgnoringAsciiCase(a, b);
    });
    return names;
}
