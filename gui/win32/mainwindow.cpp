/*
 * The native main window. It registers its class, creates the lap list, labels, buttons and folder
 * hint from the layout constants scaled to the screen's dpi, and routes window messages to the
 * session commands. Every command goes through Run, which restores extended precision and shows
 * any exception, so no exception leaves a handler. The session starts in the constructor, and the
 * list is filled later by a posted message. The list is virtual, and CellText answers each cell as
 * it is drawn. One preview window is made on first use and shared by racing lines and comparisons.
 * comparison_ holds the comparison shown in it.
 */
#include "gui/win32/mainwindow.h"

#include <commctrl.h>

#include <algorithm>

#include "gui/errortext.h"
#include "gui/layout.h"
#include "gui/win32/gdipluspainter.h"
#include "gui/win32/lapheader.h"
#include "gui/win32/lapmenu.h"
#include "gui/win32/win32prompts.h"
#include "platform/system.h"
#include "platform/win32/wide.h"
#include "text/error.h"
#include "text/extended.h"

using platform::win32::Utf8;
using platform::win32::Wide;

namespace {

constexpr wchar_t kWindowClass[] = L"Laprix2QuorbelMainWindow";
// The selection is made one block once the list has told all its changes.
constexpr UINT kContiguousMessage = WM_APP + 1;

// BN_CLICKED carries one of these in its low word, which tells Handle which button was pressed.
enum ControlId : int {
    kLapListId = 100,
    kExportButtonId,
    kRawLogButtonId,
    kPickedFilesButtonId,
};

// The Japanese Gothic face the window was drawn for, then its stand-ins.
std::wstring WindowFace(HDC dc) {
    // Each face is looked up by enumerating the families of that name. The callback sets found and
    // returns 0, which stops the enumeration at the first match. When none is installed, MS Shell
    // Dlg is used.
    for (const wchar_t* face :
         {L"ＭＳ Ｐゴシック", L"MS PGothic", L"IPAPGothic", L"Noto Sans CJK JP"}) {
        LOGFONTW wanted{};
        wanted.lfCharSet = DEFAULT_CHARSET;
        // At most LF_FACESIZE-1 characters are copied, so the zeroed last character stays the
        // terminator.
        wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
        bool found = false;
        ::EnumFontFamiliesExW(
            dc, &wanted,
            [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
                *reinterpret_cast<bool*>(found) = true;
                return 0;
            },
            reinterpret_cast<LPARAM>(&found), 0);
        if (found) return face;
    }
    return L"MS Shell Dlg";
}

HFONT NewFont(const std::wstring& face, int pixels) {
    // A negative height asks for a character height of `pixels` rather than a cell height. The
    // Shift-JIS character set suits the Japanese texts.
    return ::CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

void SetFont(HWND control, HFONT font) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

// How wide `text` is in `font`.
int TextWidth(HWND window, HFONT font, const std::wstring& text) {
    // The font is selected only for measuring, and the old one is put back before the DC is
    // released.
    HDC dc = ::GetDC(window);
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    return size.cx;
}

}  // namespace

// CreateWindowExW passes `this` to Procedure, and WM_NCCREATE stores window_ from it. So window_,
// not the return value, tells whether creation worked.
MainWindow::MainWindow(HINSTANCE instance, const ProgramVersion& version)
    : instance_(instance), version_(version) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &MainWindow::Procedure;
    windowClass.hInstance = instance_;
    windowClass.hIcon = ::LoadIconW(instance_, MAKEINTRESOURCEW(1));
    windowClass.hIconSm = static_cast<HICON>(
        ::LoadImageW(instance_, MAKEINTRESOURCEW(1), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                     ::GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // COLOR_BTNFACE + 1 is the system-colour form of a class background brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassExW(&windowClass);  // fails harmlessly when a window was made before

    HDC screen = ::GetDC(nullptr);
    // Px scales every size in the window by this dpi.
    dpi_ = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    const int width = Px(kWindowWidth), height = Px(kWindowHeight);
    const std::wstring caption = Wide(kCaptionPrefix) + Wide(version_.version);
    ::CreateWindowExW(0, kWindowClass, caption.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                      (::GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                      (::GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, nullptr,
                      nullptr, instance_, this);
    if (window_ == nullptr)
        throw Error("ウィンドウを作れませんでした", {}, static_cast<int>(::GetLastError()));
    CreateControls();
    ownPrompts_ = std::make_unique<Win32Prompts>(window_, platform::AnalysisSoftwareDataFolder());
    prompts_ = ownPrompts_.get();
    // The session starts inside Run, so an error while finding the data folder or listing files
    // shows in a box, and the window still opens.
    Run([this] {
        ownPrompts_->SetSaveFolder(platform::DocumentsFolder());
        session_ = StartSession(version_);
        ShowFolderHint();
        // The list is filled from the message loop, once the window is up.
        if (!session_.lapFileNames.empty()) ::PostMessageW(window_, kFillLapListMessage, 0, 0);
    });
}

// The preview, made with this window as its parent, goes first. The fonts and the image list are
// deleted only after the window and the controls that use them.
MainWindow::~MainWindow() {
    preview_.reset();
    if (window_ != nullptr) ::DestroyWindow(window_);
    if (font_ != nullptr) ::DeleteObject(font_);
    if (hintFont_ != nullptr) ::DeleteObject(hintFont_);
    if (rowHeight_ != nullptr) ::ImageList_Destroy(rowHeight_);
}

// Example: at 120 dpi, 15 pixels becomes MulDiv(15, 120, 96) = 19.
int MainWindow::Px(int pixelsAt96Dpi) const {
    return ::MulDiv(pixelsAt96Dpi, dpi_, 96);
}

void MainWindow::CreateControls() {
    HDC dc = ::GetDC(window_);
    const std::wstring face = WindowFace(dc);
    ::ReleaseDC(window_, dc);
    // Both fonts use the same face: 15 pixels for the controls and 12 for the folder hint.
    font_ = NewFont(face, Px(15));
    hintFont_ = NewFont(face, Px(12));
    SetFont(window_, font_);

    RECT client{};
    ::GetClientRect(window_, &client);
    // Every control is a child of window_, has its id passed as the menu handle, and gets the main
    // font.
    const auto child = [this](const wchar_t* type, const std::wstring& text, DWORD style, int id,
                              int left, int top, int width, int height, DWORD exStyle = 0) {
        HWND control = ::CreateWindowExW(
            exStyle, type, text.c_str(), WS_CHILD | style, left, top, width, height, window_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
        SetFont(control, font_);
        return control;
    };

    // Created in the order the Tab key visits them: the list, then the button.
    // A virtual list: its rows are the session's, asked for as they are
    // drawn, so that hundreds of laps show at once.
    lapList = child(WC_LISTVIEWW, L"",
                    WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDATA,
                    kLapListId, 0, 0, Px(kLapTableWidth), client.bottom, WS_EX_CLIENTEDGE);
    DrawHeadingsWithSmallMargins(lapList);
    ListView_SetExtendedListViewStyle(
        lapList, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER);
    // Rows are as high as the list's small images.
    rowHeight_ = ::ImageList_Create(1, Px(kLapRowHeight), ILC_COLOR, 1, 0);
    ListView_SetImageList(lapList, rowHeight_, LVSIL_SMALL);
    for (std::size_t col = 0; col < kLapListColumns; ++col) {
        std::wstring heading = Wide(kLapListHeadings[col]);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.fmt = LVCFMT_LEFT;
        column.cx = Px(kLapColumnWidths[col]);
        // pszText needs a non-const pointer, so the heading is held in a local wstring.
        column.pszText = heading.data();
        ListView_InsertColumn(lapList, static_cast<int>(col), &column);
    }
    ShowLapRows();  // one empty row until the laps are listed

    for (std::size_t i = 0; i < kTextLabels.size(); ++i) {
        const ControlPlace& l = kTextLabels[i];
        const std::wstring text = Wide(l.text);
        // At least as wide as its text, so that a face with wider glyphs than
        // the one the layout was drawn with never cuts a sentence short.
        const int width = std::max(Px(l.width), TextWidth(window_, font_, text));
        // The labels get id -1; they send no commands.
        labels[i] = child(WC_STATICW, text, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, -1, Px(l.left),
                          Px(l.top), width, Px(l.height) + Px(3));
    }
    const auto button = [&](const ControlPlace& b, DWORD style, int id) {
        return child(WC_BUTTONW, Wide(b.text), style | WS_TABSTOP | BS_PUSHBUTTON, id, Px(b.left),
                     Px(b.top), Px(b.width), Px(b.height));
    };
    // Of the three buttons, only the export button is visible.
    exportButton = button(kExportButton, WS_VISIBLE, kExportButtonId);
    // Their commands stay out of the user's reach: never shown.
    rawLogButton = button(kRawLogButton, 0, kRawLogButtonId);
    pickedFilesButton = button(kPickedFilesButton, 0, kPickedFilesButtonId);
    // Where the laps were looked for, small and grey in the free space below
    // the texts (over the hidden buttons, which never show).
    folderHint = child(WC_STATICW, L"", WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, -1,
                       Px(kFolderHint.left), Px(kFolderHint.top), Px(kFolderHint.width),
                       Px(kFolderHint.height));
    SetFont(folderHint, hintFont_);
    // focus_ starts on the list, so the first activation puts the focus there.
    focus_ = lapList;
}

void MainWindow::Show(int showCommand) {
    ::ShowWindow(window_, showCommand);
    ::UpdateWindow(window_);
    ::SetFocus(lapList);
}

void MainWindow::SetPrompts(Prompts* prompts) {
    // A null argument brings back the window's own prompts.
    prompts_ = prompts != nullptr ? prompts : ownPrompts_.get();
}

void MainWindow::SetErrorDisplay(ErrorDisplay display) {
    errorDisplay_ = std::move(display);
}

// Every exception is caught, so the noexcept holds. The caption is the program's name, taken from
// its own module path. errorDisplay_, when set, replaces the message box.
void MainWindow::Run(const std::function<void()>& command) noexcept {
    // Whatever ran on this thread before may have lowered the precision.
    UseExtendedPrecision();
    try {
        command();
    } catch (...) {
        const std::string text = ErrorBoxMessage(DescribeCurrentException());
        wchar_t program[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, program, MAX_PATH);
        const std::string caption = ProgramNameOf(Utf8(program));
        if (errorDisplay_)
            errorDisplay_(caption, text);
        else
            ShowErrorBox(window_, caption, text);
    }
}

// Example: with rows 2, 3 and 4 selected, the result is {2, 4}. With nothing selected but row 5
// focused, it is {5, 5}. With neither, it is nullopt.
std::optional<RowRange> MainWindow::SelectedRows() const {
    // The list keeps one block; should it ever hold more, the rows from the
    // first to the last are meant.
    int first = ListView_GetNextItem(lapList, -1, LVNI_SELECTED);
    int last = first;
    for (int row = first; row >= 0; row = ListView_GetNextItem(lapList, row, LVNI_SELECTED))
        last = row;
    if (first < 0) first = last = ListView_GetNextItem(lapList, -1, LVNI_FOCUSED);
    if (first < 0) return std::nullopt;
    return RowRange{static_cast<std::size_t>(first), static_cast<std::size_t>(last)};
}

void MainWindow::SetMenuDisplay(MenuDisplay display) {
    menuDisplay_ = std::move(display);
}

void MainWindow::OpenLapMenu(LPARAM at) {
    if (session_.lapRows.empty()) return;  // nothing to draw
    HMENU menu = NewLapMenu();
    const POINT place = MenuPlace(window_, at, lapList);
    // menuDisplay_, when set, replaces TrackPopupMenuEx. TPM_RETURNCMD returns the chosen item, or
    // 0 when the menu is dismissed, instead of posting WM_COMMAND. A 0 matches no case below.
    const UINT chosen = menuDisplay_ ? menuDisplay_(menu, place)
                                     : ::TrackPopupMenuEx(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD,
                                                          place.x, place.y, window_, nullptr);
    ::DestroyMenu(menu);
    switch (chosen) {
        case kShowRacingLineItem:
            ShowRacingLine();
            break;
        case kSaveRacingLineItem:
            SaveRacingLine();
            break;
        case kSaveGpxItem:
            SaveGpx();
            break;
        case kCompareLapsItem:
            CompareLaps();
            break;
    }
}

void MainWindow::ShowRacingLine() {
    Run([this] {
        if (session_.lapRows.empty()) return;
        const auto rows = SelectedRows();
        // The picture is built before any preview exists, so an Error leaves no empty preview
        // behind.
        Picture picture = RacingLineOfSelection(session_, rows);
        // The preview is made once, with a save callback, and reused by later calls.
        if (!preview_)
            preview_ =
                std::make_unique<PreviewWindow>(instance_, window_, [this] { SaveShownPicture(); });
        // The name is kept for SaveShownPicture; a plain preview is offered as SVG by default.
        previewName_ = PresetFor(session_, rows, ".svg");
        preview_->Show(std::move(picture));
    });
}

void MainWindow::SaveRacingLine() {
    Run([this] { SaveRacingLineCommand(session_, SelectedRows(), *prompts_, PicturePng); });
}

void MainWindow::SaveGpx() {
    Run([this] { SaveGpxCommand(session_, SelectedRows(), *prompts_); });
}

void MainWindow::CompareLaps() {
    Run([this] {
        if (session_.lapRows.empty()) return;
        // Any Error from the command ends here, before comparison_ or the preview changes.
        ComparisonShown shown = CompareSelectionCommand(session_, SelectedRows(), *prompts_);
        std::vector<std::string> laps;
        for (const ComparedLap& lap : shown.comparison.laps)
            laps.push_back(lap.dataNumber);
        // reference and splits are read before shown is moved into comparison_.
        const std::size_t reference = shown.comparison.reference;
        const int splits = shown.options.splits;
        comparison_ = std::move(shown);
        if (!preview_)
            preview_ =
                std::make_unique<PreviewWindow>(instance_, window_, [this] { SaveShownPicture(); });
        preview_->ShowComparison(comparison_->picture, laps, reference, splits,
                                 [this](const std::string& referenceNo, int count) {
                                     // Capturing by reference is enough because Run calls the
                                     // lambda at once, while referenceNo and count are still
                                     // alive. Either object may be gone by the time the preview
                                     // calls back.
                                     Run([&] {
                                         if (!comparison_ || !preview_) return;
                                         ChangeComparison(*comparison_, referenceNo, count);
                                         preview_->SetComparisonPicture(comparison_->picture);
                                     });
                                 });
    });
}

void MainWindow::SaveShownPicture() {
    Run([this] {
        // A preview in comparison mode saves through the comparison's own command, with its SVG,
        // PNG or CSV choice. Otherwise the shown picture is saved under previewName_. A closed
        // preview window saves nothing.
        if (preview_ && preview_->Window() != nullptr && preview_->Comparing() && comparison_)
            SaveComparisonCommand(*comparison_, *prompts_, PicturePng);
        else if (preview_ && preview_->Window() != nullptr)
            SavePictureCommand(preview_->Shown(), previewName_, *prompts_, PicturePng);
    });
}

void MainWindow::ExportSelectedLaps() {
    Run([this] { ExportSelectedLapsCommand(session_, SelectedRows(), *prompts_); });
}

void MainWindow::ExportPickedLapFiles() {
    Run([this] { ExportPickedLapFilesCommand(session_, *prompts_); });
}

void MainWindow::ExportRawLog() {
    Run([this] { ExportRawLogCommand(session_, *prompts_); });
}

// ShowRows' destructor runs whether the fill returns or throws. So the rows made before an Error,
// and the hint, are shown before Run reports the Error. The leading :: calls the session's free
// function, not this member.
void MainWindow::FillLapList() {
    Run([this] {
        // The rows made before an error are shown with it.
        struct ShowRows {
            MainWindow& window;
            ~ShowRows() {
                window.ShowLapRows();
                window.ShowFolderHint();
            }
        } show{*this};
        ::FillLapList(session_);
    });
}

void MainWindow::ShowLapRows() {
    // An empty row without laps.
    const std::size_t count = std::max<std::size_t>(session_.lapRows.size(), 1);
    // Selection and focus are cleared on every row before the count changes, and row 0 is then
    // selected again.
    ListView_SetItemState(lapList, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemCountEx(lapList, static_cast<int>(count), 0);
    // The first row is the current, selected one.
    ListView_SetItemState(lapList, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(lapList, 0, FALSE);
}

void MainWindow::CellText(NMLVDISPINFOW& info) const {
    if (!(info.item.mask & LVIF_TEXT) || info.item.pszText == nullptr || info.item.cchTextMax <= 0)
        return;
    const auto row = static_cast<std::size_t>(info.item.iItem);
    const auto col = static_cast<std::size_t>(info.item.iSubItem);
    std::wstring text;
    if (row < session_.lapRows.size() && col < kLapListColumns)
        text = Wide(session_.lapRows[row].cells[col]);
    // Text is cut to leave room for the terminator. With cchTextMax 260 and a 300-character cell,
    // 259 characters are copied. Rows or columns outside the session give empty text.
    const std::size_t room = static_cast<std::size_t>(info.item.cchTextMax) - 1;
    text.resize(std::min(text.size(), room));
    std::copy(text.begin(), text.end(), info.item.pszText);
    info.item.pszText[text.size()] = L'\0';
}

void MainWindow::ShowFolderHint() {
    ::SetWindowTextW(folderHint, ShownLines(LapListHint(session_), L"\r\n").c_str());
}

void MainWindow::MakeSelectionContiguous() {
    // The flag is cleared first, so changes made below can post the message again. That later pass
    // finds the block whole and does nothing.
    contiguityPending_ = false;
    const auto rows = SelectedRows();
    // A row that is only focused, with nothing selected, is left as it is.
    if (!rows || ListView_GetSelectedCount(lapList) == 0) return;
    // Each unselected row between the first and last selected row is selected. Rows 2 and 5
    // selected become 2 through 5.
    for (std::size_t row = rows->first; row <= rows->last; ++row)
        if (!(ListView_GetItemState(lapList, static_cast<int>(row), LVIS_SELECTED) & LVIS_SELECTED))
            ListView_SetItemState(lapList, static_cast<int>(row), LVIS_SELECTED, LVIS_SELECTED);
}

LRESULT CALLBACK MainWindow::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // WM_NCCREATE is the first message that carries `this`, which is kept in the window's user
    // data. Messages before it go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        self->window_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return ::DefWindowProcW(window, message, w, l);
    // The pointer and window_ are cleared, so the destructor does not destroy the window a second
    // time.
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        return ::DefWindowProcW(window, message, w, l);
    }
    return self->Handle(message, w, l);
}

LRESULT MainWindow::Handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case kFillLapListMessage:
            FillLapList();
            return 0;
        case kContiguousMessage:
            MakeSelectionContiguous();
            return 0;
        case WM_COMMAND:
            // Buttons report BN_CLICKED in the high word and their id in the low word.
            if (HIWORD(w) == BN_CLICKED) {
                switch (LOWORD(w)) {
                    case kExportButtonId:
                        ExportSelectedLaps();
                        return 0;
                    case kRawLogButtonId:
                        ExportRawLog();
                        return 0;
                    case kPickedFilesButtonId:
                        ExportPickedLapFiles();
                        return 0;
                }
            }
            break;
        case WM_CONTEXTMENU:
            // wParam is the window that was clicked. Only the lap list opens the lap menu; any
            // other window falls through to DefWindowProcW.
            if (reinterpret_cast<HWND>(w) == lapList) {
                OpenLapMenu(l);
                return 0;
            }
            break;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(l);
            if (header->hwndFrom == lapList && header->code == NM_DBLCLK) {
                // A double click on a row shows that lap.
                const int row = reinterpret_cast<const NMITEMACTIVATE*>(l)->iItem;
                // A double click on the empty row or below the laps does nothing. Otherwise the
                // selection becomes that one row before its racing line is shown.
                if (row >= 0 && static_cast<std::size_t>(row) < session_.lapRows.size()) {
                    ListView_SetItemState(lapList, -1, 0, LVIS_SELECTED);
                    ListView_SetItemState(lapList, row, LVIS_SELECTED | LVIS_FOCUSED,
                                          LVIS_SELECTED | LVIS_FOCUSED);
                    ShowRacingLine();
                }
                return 0;
            }
            // The high bit of GetKeyState means Ctrl is held down.
            if (header->hwndFrom == lapList && header->code == LVN_KEYDOWN &&
                reinterpret_cast<const NMLVKEYDOWN*>(l)->wVKey == 'A' &&
                (::GetKeyState(VK_CONTROL) & 0x8000)) {
                // Ctrl+A selects every lap, as in the Qt window.
                if (!session_.lapRows.empty())
                    ListView_SetItemState(lapList, -1, LVIS_SELECTED, LVIS_SELECTED);
                return 0;
            }
            if (header->hwndFrom == lapList && header->code == LVN_GETDISPINFOW) {
                CellText(*reinterpret_cast<NMLVDISPINFOW*>(l));
                return 0;
            }
            // LVN_ODSTATECHANGED reports a range of rows in the virtual list; LVN_ITEMCHANGED with
            // LVIF_STATE reports one row.
            const bool selectionChanged =
                header->code == LVN_ODSTATECHANGED ||
                (header->code == LVN_ITEMCHANGED &&
                 (reinterpret_cast<const NMLISTVIEW*>(l)->uChanged & LVIF_STATE));
            // Many notifications from one click or key post only one message, which runs after the
            // list has finished changing.
            if (header->hwndFrom == lapList && selectionChanged && !contiguityPending_) {
                contiguityPending_ = true;
                ::PostMessageW(window_, kContiguousMessage, 0, 0);
            }
            break;
        }
        case WM_SIZE:
            // Docked left: the list keeps its width and fills the inner height.
            ::MoveWindow(lapList, 0, 0, Px(kLapTableWidth), HIWORD(l), TRUE);
            return 0;
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(w);
            ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
            // Every static gets the face colour as its background, and only the folder hint gets
            // grey text.
            if (reinterpret_cast<HWND>(l) == folderHint) ::SetTextColor(dc, RGB(0x70, 0x70, 0x70));
            return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
        }
        case WM_ACTIVATE:
            // A plain window forgets its focused control when it is left.
            if (LOWORD(w) == WA_INACTIVE) {
                // The focused child is remembered on deactivation and given the focus again on
                // reactivation.
                if (HWND focused = ::GetFocus(); focused != nullptr && ::IsChild(window_, focused))
                    focus_ = focused;
            } else if (focus_ != nullptr) {
                ::SetFocus(focus_);
            }
            return 0;
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
    }
    return ::DefWindowProcW(window_, message, w, l);
}

int RunMessageLoop(const MainWindow& window) {
    MSG message{};
    // GetMessageW returns 0 for WM_QUIT and -1 on failure, and either one ends the loop. WM_QUIT's
    // wParam becomes the exit code.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Tab between the list and the button, Enter on the focused button.
        if (window.Window() != nullptr && ::IsDialogMessageW(window.Window(), &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
