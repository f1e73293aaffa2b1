/*
 * Shows one picture in a single top-level window owned by the main window, created on first use
 * and reused after that. Show and ShowComparison both store the picture, remove any comparison
 * controls and then call Open; ShowComparison also adds a bar of two drop-down lists above the
 * picture and hands each change of selection to its Changed callback, and SetComparisonPicture
 * only swaps the picture and repaints. Procedure binds the window to its object through the user
 * data set at WM_NCCREATE, and clears window_ and the control handles at WM_NCDESTROY, so a closed
 * window is made again by the next Show. Painting draws the picture into PictureRect, which keeps
 * its proportions below the bar.
 */
#include "gui/win32/previewwindow.h"

#include <algorithm>
#include <string>

#include "export/lapcompare.h"
#include "gui/win32/lapmenu.h"
#include "platform/win32/wide.h"

namespace {

constexpr wchar_t kPreviewClass[] = L"Laprix2QuorbelRacingLine";
// Height in pixels of the strip holding a comparison's controls; the 24-pixel controls sit (36 -
// 24) / 2 + 2 = 8 pixels from its top.
constexpr int kBarHeight = 36;  // the comparison's controls

std::wstring TextOf(HWND control) {
    // At most 63 characters plus the terminator are read, and a longer text is cut; the zeroed
    // array gives an empty text when the read fails.
    wchar_t text[64] = {};
    ::GetWindowTextW(control, text, 64);
    return text;
}

}  // namespace

// Only the class is registered here; Open makes the window itself later.
PreviewWindow::PreviewWindow(HINSTANCE instance, HWND owner, std::function<void()> save)
    : instance_(instance), owner_(owner), save_(std::move(save)) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &PreviewWindow::Procedure;
    windowClass.hInstance = instance_;
    windowClass.hIcon = ::LoadIconW(instance_, MAKEINTRESOURCEW(1));
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kPreviewClass;
    ::RegisterClassExW(&windowClass);  // fails harmlessly when a window was made before
}

// DestroyWindow runs WM_NCDESTROY through Procedure while this object still exists, which sets
// window_ back to null.
PreviewWindow::~PreviewWindow() {
    if (window_ != nullptr) ::DestroyWindow(window_);
    if (font_ != nullptr) ::DeleteObject(font_);
}

void PreviewWindow::Show(Picture picture) {
    picture_ = std::move(picture);
    // Runs before Open, so a reused window loses the comparison bar and gets the plain title back;
    // Comparing() then turns false and BarHeight becomes 0.
    RemoveControls();
    Open();
}

void PreviewWindow::ShowComparison(Picture picture, const std::vector<std::string>& laps,
                                   std::size_t reference, int splits, Changed changed) {
    picture_ = std::move(picture);
    RemoveControls();
    changed_ = std::move(changed);
    Open();
    // Open leaves window_ null when creation failed, and then no controls are made.
    if (window_ == nullptr) return;
    ::SetWindowTextW(window_, L"ラップ比較");
    // The font is made once, kept for later comparisons and deleted by the destructor.
    if (font_ == nullptr)
        font_ = ::CreateFontW(-15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH | FF_DONTCARE, L"ＭＳ Ｐゴシック");
    // Makes one visible child in the bar at `left`, gives it the font and records it in controls_
    // so RemoveControls destroys it. For a drop-down list the height of 320 is the height of its
    // opened list.
    const auto child = [this](const wchar_t* type, const wchar_t* text, DWORD style, int id,
                              int left, int width, int height) {
        HWND control = ::CreateWindowExW(
            0, type, text, WS_CHILD | WS_VISIBLE | style, left, (kBarHeight - 24) / 2 + 2, width,
            height, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        controls_.push_back(control);
        return control;
    };
    // Labels take id 0; WM_COMMAND only acts on CBN_SELCHANGE, which a static control does not
    // send.
    child(L"STATIC", L"基準ラップ", SS_CENTERIMAGE, 0, 10, 80, 24);
    referenceBox_ = child(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                          kReferenceBoxId, 92, 90, 320);
    child(L"STATIC", L"区間数", SS_CENTERIMAGE, 0, 204, 56, 24);
    splitsBox_ = child(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, kSplitsBoxId,
                       262, 60, 320);
    // The lap numbers go in the order given, so `reference` is an index into `laps`; an index past
    // the end leaves the box with no selection.
    for (const std::string& no : laps)
        ::SendMessageW(referenceBox_, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(platform::win32::Wide(no).c_str()));
    ::SendMessageW(referenceBox_, CB_SETCURSEL, reference, 0);
    // Entry n sits at index n - 1, so `splits` is clamped to 1..kMaxSplits and shifted down: 0
    // selects 1, and WM_COMMAND adds the 1 back.
    for (int n = 1; n <= kMaxSplits; ++n)
        ::SendMessageW(splitsBox_, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(std::to_wstring(n).c_str()));
    ::SendMessageW(splitsBox_, CB_SETCURSEL,
                   static_cast<WPARAM>(std::clamp(splits, 1, kMaxSplits) - 1), 0);
    ::InvalidateRect(window_, nullptr, FALSE);
}

void PreviewWindow::SetComparisonPicture(Picture picture) {
    picture_ = std::move(picture);
    if (window_ != nullptr) ::InvalidateRect(window_, nullptr, FALSE);
}

void PreviewWindow::RemoveControls() {
    // IsWindow skips handles that no longer name a window. Clearing changed_ below makes later
    // selection messages go unanswered.
    for (HWND control : controls_)
        if (::IsWindow(control)) ::DestroyWindow(control);
    controls_.clear();
    referenceBox_ = splitsBox_ = nullptr;
    changed_ = nullptr;
    if (window_ != nullptr) ::SetWindowTextW(window_, L"走行ライン");
}

int PreviewWindow::BarHeight() const {
    return Comparing() ? kBarHeight : 0;
}

void PreviewWindow::Open() {
    // Passing `this` as the create parameter lets Procedure set window_ at WM_NCCREATE, before
    // CreateWindowExW returns, so its result is not stored here.
    if (window_ == nullptr) {
        ::CreateWindowExW(0, kPreviewClass, L"走行ライン", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner_,
                          nullptr, instance_, this);
        if (window_ == nullptr) return;
        // Only a new window is sized to its picture; a reused one keeps its place and is
        // repainted, or restored when minimised.
        Place();
        ::ShowWindow(window_, SW_SHOWNORMAL);
    } else {
        ::InvalidateRect(window_, nullptr, FALSE);
        if (::IsIconic(window_)) ::ShowWindow(window_, SW_RESTORE);
    }
    ::SetForegroundWindow(window_);
    ::UpdateWindow(window_);
}

void PreviewWindow::Place() {
    // Three quarters of the picture's size, smaller where the screen is,
    // centred on the main window's screen.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(owner_, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT area = monitor.rcWork;
    const int areaW = area.right - area.left, areaH = area.bottom - area.top;
    RECT outer{0, 0, picture_.width * 3 / 4, picture_.height * 3 / 4};
    ::AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
    int width = outer.right - outer.left, height = outer.bottom - outer.top;
    // Both sides shrink by one factor, keeping the proportions: a 1216x939 window on a 1920x800
    // work area gets min(1.58, 0.852) = 0.852, giving 1036x800.
    if (width > areaW || height > areaH) {
        const double shrink =
            std::min(static_cast<double>(areaW) / width, static_cast<double>(areaH) / height);
        width = static_cast<int>(width * shrink);
        height = static_cast<int>(height * shrink);
    }
    ::MoveWindow(window_, area.left + (areaW - width) / 2, area.top + (areaH - height) / 2, width,
                 height, FALSE);
}

RECT PreviewWindow::PictureRect() const {
    RECT client{};
    ::GetClientRect(window_, &client);
    // Below a comparison's controls.
    client.top = std::min<LONG>(BarHeight(), client.bottom);
    // A picture without a size gets the whole area below the bar.
    if (picture_.width <= 0 || picture_.height <= 0) return client;
    const LONG roomH = client.bottom - client.top;
    // With a client of 800x636 and the bar, roomH is 600; a 1600x1000 picture gets scale min(0.5,
    // 0.6) = 0.5, so 800x500 at x 0, y 36 + 50 = 86.
    const double scale = std::min(static_cast<double>(client.right) / picture_.width,
                                  static_cast<double>(roomH) / picture_.height);
    const int w = static_cast<int>(picture_.width * scale + 0.5);
    const int h = static_cast<int>(picture_.height * scale + 0.5);
    const int x = (client.right - w) / 2, y = client.top + (roomH - h) / 2;
    return RECT{x, y, x + w, y + h};
}

void PreviewWindow::Paint() {
    PAINTSTRUCT paint{};
    HDC dc = ::BeginPaint(window_, &paint);
    RECT client{};
    ::GetClientRect(window_, &client);
    // Drawn off screen first: no flicker while the window is resized.
    HDC memory = ::CreateCompatibleDC(dc);
    // At least 1x1, so a client of zero size still gets a bitmap to select.
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, std::max<LONG>(client.right, 1),
                                              std::max<LONG>(client.bottom, 1));
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::FillRect(memory, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    {
        // The Graphics object is scoped so it is destroyed, its drawing finished, before BitBlt
        // copies the memory context to the screen.
        Gdiplus::Graphics graphics(memory);
        const RECT r = PictureRect();
        PaintPicture(
            graphics, picture_,
            Gdiplus::RectF(static_cast<Gdiplus::REAL>(r.left), static_cast<Gdiplus::REAL>(r.top),
                           static_cast<Gdiplus::REAL>(r.right - r.left),
                           static_cast<Gdiplus::REAL>(r.bottom - r.top)));
    }
    ::BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::EndPaint(window_, &paint);
}

LRESULT CALLBACK PreviewWindow::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // WM_NCCREATE is the first message that carries the create parameter; messages before it find
    // no user data and go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<PreviewWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        self->window_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<PreviewWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return ::DefWindowProcW(window, message, w, l);
    // From here the object keeps no handle into the dead window, so Comparing() is false and the
    // next Show makes a new window.
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        // The controls went with the window.
        self->controls_.clear();
        self->referenceBox_ = self->splitsBox_ = nullptr;
        return ::DefWindowProcW(window, message, w, l);
    }
    return self->Handle(message, w, l);
}

LRESULT PreviewWindow::Handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // painted whole in WM_PAINT
        case WM_KEYDOWN:
            // Escape destroys the window, not hides it, so the next Show creates and places it
            // again.
            if (w == VK_ESCAPE) {
                ::DestroyWindow(window_);
                return 0;
            }
            // The high bit of GetKeyState is set while Ctrl is down.
            if (w == 'S' && (::GetKeyState(VK_CONTROL) & 0x8000)) {
                save_();
                return 0;
            }
            break;
        case WM_CTLCOLORSTATIC:
            // The labels on the window's white.
            ::SetBkColor(reinterpret_cast<HDC>(w), RGB(255, 255, 255));
            return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
        case WM_COMMAND:
            // Both boxes are read on either change, so the callback always gets the current pair;
            // the reference is passed as its shown text, not its index.
            if (HIWORD(w) == CBN_SELCHANGE && Comparing() && changed_) {
                const LRESULT splits = ::SendMessageW(splitsBox_, CB_GETCURSEL, 0, 0);
                changed_(platform::win32::Utf8(TextOf(referenceBox_)),
                         splits == CB_ERR ? kDefaultSplits : static_cast<int>(splits) + 1);
                return 0;
            }
            break;
        case WM_CONTEXTMENU: {
            HMENU menu = ::CreatePopupMenu();
            ::AppendMenuW(menu, MF_STRING, kSavePreviewItem,
                          Comparing() ? L"ラップ比較を保存…" : L"走行ライン画像を保存…");
            const POINT at = MenuPlace(window_, l, nullptr);
            // TPM_RETURNCMD returns the chosen item instead of posting WM_COMMAND, and 0 when the
            // menu was dismissed.
            const UINT chosen = ::TrackPopupMenuEx(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x,
                                                   at.y, window_, nullptr);
            ::DestroyMenu(menu);
            if (chosen == kSavePreviewItem) save_();
            return 0;
        }
    }
    return ::DefWindowProcW(window_, message, w, l);
}
