// Lap file names found whatever their letter case, on every system.
#include <algorithm>

#include "platform/entries.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "text/names.h"

namespace platform {

using detail::EntryExists;

// The folder is listed leniently: one that is missing or cannot be read gives no names and no
// error.
std::vector<std::string> FolderEntryNames(const std::string& folder) {
    return detail::ListFolder(folder, false);
}

// An exact match wins without listing the folder. Otherwise, among entries equal to `name` up to
// ASCII case, the one that sorts lowest by bytes is taken, so with both "Lap.csv" and "LAP.CSV"
// present "LAP.CSV" wins, since 'A' < 'a'. With no match the exact path comes back. `folder` must
// be empty or end in a delimiter, as FolderOf gives it.
std::string FindIgnoringCase(const std::string& folder, const std::string& name) {
    const std::string exact = folder + name;
    if (EntryExists(exact)) return exact;
    std::string best;
    for (const std::string& entry : FolderEntryNames(folder))
        if (EqualIgnoringAsciiCase(entry, name) && (best.empty() || entry < best)) best = entry;
    return best.empty() ? exact : folder + best;
}

std::string FindPathIgnoringCase(const std::string& path) {
    return FindIgnoringCase(FolderOf(path), FileNameOf(path));
}

// The folder is listed strictly and sorted ignoring case, so Find can binary-search it.
FolderIndex::FolderIndex(std::string folder)
    : folder_(std::move(folder)), names_(detail::ListFolder(folder_, true)) {
    std::sort(names_.begin(), names_.end(), LessIgnoringAsciiCase);
}

std::string FolderIndex::Find(const std::string& name) const {
    const std::string exact = folder_ + name;
    if (EntryExists(exact)) return exact;
    // An entry counts as before `name` only when it sorts lower and does not match ignoring case,
    // so the search stops at the first matching entry.
    const auto at = std::lower_bound(names_.begin(), names_.end(), name,
                                     [](const std::string& entry, const std::string& wanted) {
                                         return LessIgnoringAsciiCase(entry, wanted) &&
                                                !EqualIgnoringAsciiCase(entry, wanted);
                                     });
    if (at != names_.end() && EqualIgnoringAsciiCase(*at, name)) return folder_ + *at;
    return exact;
}

}  // namespace platform
