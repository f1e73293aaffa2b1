// What lapcsv says about a command line it cannot take, in Japanese like
// the rest of its messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The command of `names` nearest to a mistyped `word` (by edit distance),
// or "" when none is near enough to be meant.
std::string NearestCommand(std::string_view word, const std::vector<std::string>& names);

// The Japanese text of a parse error, from the kind of error CLI11 names
// (its class name, or a command's name) and its English text.
std::string JapaneseParseError(std::string_view kind, std::string_view english);
