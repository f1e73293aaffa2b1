#include "gui/errortext.h"

#include "platform/paths.h"

std::string ErrorBoxMessage(const ShownError& error) {
    std::string text = error.message;
    // Every byte of a character outside ASCII sorts after '.', so the last
    // byte decides as the last character would.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    // The path on a line of its own: LF, the break of this box's own layout,
    // apart from the lone CR that the old program's two-line messages carry
    // as their text. Each toolkit shows both as its line break.
    if (!error.path.empty()) text += "\n" + error.path;
    return text;
}

std::string ProgramNameOf(const std::string& programPath) {
    const std::string name = platform::FileNameOf(programPath);
    const auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}
