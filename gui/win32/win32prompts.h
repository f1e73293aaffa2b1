// The native window's answers to what the commands ask: the system's open
// and save dialogs and its warning, information and error boxes, with the
// window's Japanese texts.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "gui/prompts.h"

// A text's lines as Windows shows them. The two-line messages break at a
// lone CR, as the old program wrote them; the error box puts the path on
// a line of its own with LF. Either becomes `lineBreak`: LF in a box, CR LF
// in a static control, which breaks lines at CR LF only.
std::wstring ShownLines(const std::string& text, std::wstring_view lineBreak);

// The stop box with OK, modal over `owner`.
void ShowErrorBox(HWND owner, const std::string& caption, const std::string& text);

class Win32Prompts : public Prompts {
  public:
    // The dialogs and boxes are modal over `owner`.
    Win32Prompts(HWND owner, std::string openFolder) : owner_(owner), openFolder_(openFolder) {}

    // The save dialog's first folder.
    void SetSaveFolder(const std::string& folder) { saveFolder_ = folder; }

    void SetOpenFolder(const std::string& folder) override;
    std::optional<std::string> AskOpenPath() override;
    std::optional<SaveAnswer> AskSavePath(const std::string& fileName, SaveType type) override;
    bool AskYesNoWarning(const std::string& text) override;
    void ShowInformation(const std::string& text) override;

  private:
    HWND owner_;
    std::string openFolder_;
    std::string saveFolder_;
};
