/*
 * Suggests the nearest command for a mistyped word, and turns the English parse errors of CLI11
 * into Japanese. NearestCommand scores every name by EditDistance and keeps the closest only when
 * it is near enough. JapaneseParseError matches the error kind and fixed English phrases in order,
 * and falls back to a general message that keeps the English text. Neither keeps state between
 * calls.
 */
#include "programs/commandline.h"

#include <algorithm>
#include <numeric>

namespace {

// Levenshtein distance kept in one row: before pass i, row[j] is the distance from a's first i-1
// characters to b's first j, and diagonal carries the old row[j-1]. For "lst" and "list" the
// result is 1, one insertion.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), 0);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            // Deletion, insertion, or substitution, where a substitution costs nothing when the
            // two characters match.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The text after `marker`, or the whole text when it has none.
std::string_view After(std::string_view text, std::string_view marker) {
    const std::size_t at = text.find(marker);
    return at == std::string_view::npos ? text : text.substr(at + marker.size());
}

}  // namespace

std::string NearestCommand(std::string_view word, const std::vector<std::string>& names) {
    std::string best;
    std::size_t bestDistance = 0;
    for (const std::string& name : names) {
        const std::size_t distance = EditDistance(word, name);
        // The first name is taken at any distance, and later ones only when strictly nearer, so a
        // tie keeps the earlier name.
        if (best.empty() || distance < bestDistance) best = name, bestDistance = distance;
    }
    // Two edits at most, and fewer than half the word: "lst" is list, "x" is nothing.
    return bestDistance <= 2 && bestDistance * 2 < std::max<std::size_t>(word.size(), 2) ? best
                                                                                         : "";
}

std::string JapaneseParseError(std::string_view kind, std::string_view english) {
    const std::string text(english);
    if (kind == "RequiredError") {
        if (StartsWith(english, "A subcommand")) return "コマンドを指定してください。";
        const std::size_t is = english.rfind(" is required");
        if (is != std::string_view::npos)
            return std::string(english.substr(0, is)) + " を指定してください。";
    }
    if (kind == "ArgumentMismatch") {
        // "--dir: 1 required DIR missing"
        const std::size_t colon = english.find(": ");
        if (colon != std::string_view::npos && english.ends_with(" missing"))
            return std::string(english.substr(0, colon)) + " のあとに値を指定してください。";
    }
    // Extra arguments of a command come with the command's name as kind.
    if (english.find(" not expected: ") != std::string_view::npos)
        return "余分な引数があります: " + std::string(After(english, "not expected: "));
    if (kind == "ConversionError") {
        if (english.find("too many inputs for a flag") != std::string_view::npos ||
            english.find("Should be true/false") != std::string_view::npos)
            return std::string(english.substr(0, english.find(':'))) + " は値を取りません。";
        // After gives the whole English text when the marker is absent.
        return "値が読めません: " + std::string(After(english, "Could not convert: "));
    }
    return "引数が正しくありません: " + text;
}
