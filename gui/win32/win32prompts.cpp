#include "gui/win32/win32prompts.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "platform/paths.h"
#include "platform/system.h"
#include "platform/win32/wide.h"
#include "text/extended.h"

using platform::win32::Utf8;
using platform::win32::Wide;

namespace {

// A system dialog may load code (shell extensions, drivers) that leaves the
// x87 precision control at 53 bits; the command computes on afterwards.
struct KeepExtendedPrecision {
    ~KeepExtendedPrecision() { UseExtendedPrecision(); }
};

// A filter list as the common dialogs take it: description, NUL, pattern,
// NUL, ..., and one more NUL.
std::wstring Filters(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> entries) {
    std::wstring filters;
    for (const auto& [description, pattern] : entries) {
        filters += description;
        filters += L'\0';
        filters += pattern;
        filters += L'\0';
    }
    return filters + L'\0';
}

std::wstring FiltersOf(SaveType type) {
    switch (type) {
        case SaveType::Picture:
            return Filters({{L"SVG画像 (*.svg)", L"*.svg"}, {L"PNG画像 (*.png)", L"*.png"}});
        case SaveType::Gpx:
            return Filters({{L"GPXファイル (*.gpx)", L"*.gpx"}});
        case SaveType::Comparison:
            return Filters({{L"SVG画像 (*.svg)", L"*.svg"},
                            {L"PNG画像 (*.png)", L"*.png"},
                            {L"CSVファイル (*.csv)", L"*.csv"}});
        case SaveType::Csv:
            break;
    }
    return Filters({{L"CSVファイル (*.csv)", L"*.csv"}});
}

// The folder the dialog starts in; an empty one is the current folder.
std::wstring StartFolder(const std::string& folder) {
    return Wide(platform::DisplayPath(folder));
}

constexpr DWORD kDialogFlags =
    OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
constexpr DWORD kPathCapacity = 32768;

// What the open and the save dialog share: the owner, the filters, the
// folder they start in, and a path buffer preset with `fileName`.
struct FileDialog {
    FileDialog(HWND owner, const std::string& fileName, std::wstring filterText,
               const std::string& folder)
        : path(Wide(fileName)), filters(std::move(filterText)), startFolder(StartFolder(folder)) {
        path.resize(kPathCapacity, L'\0');
        fields.lStructSize = sizeof fields;
        fields.hwndOwner = owner;
        fields.lpstrFilter = filters.c_str();
        fields.nFilterIndex = 1;
        fields.lpstrFile = path.data();
        fields.nMaxFile = kPathCapacity;
        fields.lpstrInitialDir = startFolder.c_str();
        fields.Flags = kDialogFlags;
    }
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    // The path the user chose, once the dialog returned it.
    std::string ChosenPath() const { return Utf8(path.c_str()); }

    std::wstring path, filters, startFolder;
    OPENFILENAMEW fields{};
};

using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// Version 6 of the common controls, which the programs' manifest asks for,
// has the task dialog; without it (a test program) the plain message box
// stands in, with the system's own button texts.
TaskDialogFunction TaskDialogOfTheSystem() {
    HMODULE controls = ::GetModuleHandleW(L"comctl32.dll");
    if (controls == nullptr) return nullptr;
    return reinterpret_cast<TaskDialogFunction>(
        reinterpret_cast<void*>(::GetProcAddress(controls, "TaskDialogIndirect")));
}

// Puts a box in the middle of its owner, inside the owner's screen.
void CenterOver(HWND box, HWND owner) {
    if (owner == nullptr || !::IsWindowVisible(owner)) return;
    RECT o{}, b{};
    ::GetWindowRect(owner, &o);
    ::GetWindowRect(box, &b);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT area = monitor.rcWork;
    const LONG w = b.right - b.left, h = b.bottom - b.top;
    LONG x = o.left + (o.right - o.left - w) / 2, y = o.top + (o.bottom - o.top - h) / 2;
    x = std::max(area.left, std::min(x, area.right - w));
    y = std::max(area.top, std::min(y, area.bottom - h));
    ::SetWindowPos(box, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The task dialog, once made, goes over its owner: some systems open it
// at the screen's top left whatever the flags say.
HRESULT CALLBACK CenterTaskDialog(HWND box, UINT notification, WPARAM, LPARAM, LONG_PTR owner) {
    if (notification == TDN_CREATED) CenterOver(box, reinterpret_cast<HWND>(owner));
    return S_OK;
}

struct BoxButton {
    int id;
    const wchar_t* text;
};

// A modal box with the window's own button texts; the id of the button
// pressed, or IDCANCEL when the box was closed otherwise.
int ShowBox(HWND owner, const std::wstring& caption, const std::wstring& text, PCWSTR icon,
            UINT plainStyle, const std::vector<BoxButton>& buttons) {
    const KeepExtendedPrecision keep;
    if (const TaskDialogFunction taskDialog = TaskDialogOfTheSystem()) {
        std::vector<TASKDIALOG_BUTTON> taskButtons;
        for (const BoxButton& b : buttons)
            taskButtons.push_back({b.id, b.text});
        TASKDIALOGCONFIG config{};
        config.cbSize = sizeof config;
        config.hwndParent = owner;
        config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
        config.pfCallback = &CenterTaskDialog;
        config.lpCallbackData = reinterpret_cast<LONG_PTR>(owner);
        config.pszWindowTitle = caption.c_str();
        config.pszMainIcon = icon;
        config.pszContent = text.c_str();
        config.cButtons = static_cast<UINT>(taskButtons.size());
        config.pButtons = taskButtons.data();
        config.nDefaultButton = buttons.front().id;
        int pressed = IDCANCEL;
        if (SUCCEEDED(taskDialog(&config, &pressed, nullptr, nullptr))) return pressed;
    }
    return ::MessageBoxW(owner, text.c_str(), caption.c_str(), plainStyle | MB_SETFOREGROUND);
}

}  // namespace

std::wstring ShownLines(const std::string& text, std::wstring_view lineBreak) {
    std::wstring lines;
    const std::wstring wide = Wide(text);
    for (std::size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] == L'\r' || wide[i] == L'\n') {
            if (wide[i] == L'\r' && i + 1 < wide.size() && wide[i + 1] == L'\n') ++i;
            lines += lineBreak;
        } else {
            lines += wide[i];
        }
    }
    return lines;
}

void ShowErrorBox(HWND owner, const std::string& caption, const std::string& text) {
    ShowBox(owner, Wide(caption), ShownLines(text, L"\n"), TD_ERROR_ICON, MB_OK | MB_ICONERROR,
            {{IDOK, L"OK"}});
}

void Win32Prompts::SetOpenFolder(const std::string& folder) {
    openFolder_ = folder;
}

std::optional<std::string> Win32Prompts::AskOpenPath() {
    const KeepExtendedPrecision keep;
    FileDialog dialog(owner_, "", Filters({{L"dtbファイル", L"*.dtb"}}), openFolder_);
    dialog.fields.Flags |= OFN_FILEMUSTEXIST;
    if (!::GetOpenFileNameW(&dialog.fields)) return std::nullopt;
    return dialog.ChosenPath();
}

std::optional<SaveAnswer> Win32Prompts::AskSavePath(const std::string& fileName, SaveType type) {
    const KeepExtendedPrecision keep;
    // The command asks about replacing the name it really writes, with its
    // extension forced: the dialog itself does not.
    FileDialog dialog(owner_, fileName, FiltersOf(type), saveFolder_);
    if (!::GetSaveFileNameW(&dialog.fields)) return std::nullopt;
    const std::string chosen = dialog.ChosenPath();
    saveFolder_ = platform::FolderOf(chosen);  // where the next save starts
    switch (type) {
        case SaveType::Picture:
            return SaveAnswer{chosen,
                              dialog.fields.nFilterIndex == 2 ? FileKind::Png : FileKind::Svg};
        case SaveType::Gpx:
            return SaveAnswer{chosen, FileKind::Gpx};
        case SaveType::Comparison:
            return SaveAnswer{chosen, dialog.fields.nFilterIndex == 2   ? FileKind::Png
                                      : dialog.fields.nFilterIndex == 3 ? FileKind::Csv
                                                                        : FileKind::Svg};
        case SaveType::Csv:
            break;
    }
    return SaveAnswer{chosen, FileKind::Csv};
}

bool Win32Prompts::AskYesNoWarning(const std::string& text) {
    return ShowBox(owner_, L"警告", ShownLines(text, L"\n"), TD_WARNING_ICON,
                   MB_YESNO | MB_ICONWARNING,
                   {{IDYES, L"はい(&Y)"}, {IDNO, L"いいえ(&N)"}}) == IDYES;
}

void Win32Prompts::ShowInformation(const std::string& text) {
    ShowBox(owner_, L"情報", ShownLines(text, L"\n"), TD_INFORMATION_ICON,
            MB_OK | MB_ICONINFORMATION, {{IDOK, L"OK"}});
}
