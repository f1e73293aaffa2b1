// The racing line picture, or a lap comparison with its controls above it,
// in a window of its own, owned by the main window:
// drawn with GDI+ in proportion as it is resized, closed with Escape or its
// close button, its picture saved from its menu (right click or Ctrl+S).
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "export/picture.h"
#include "gui/win32/gdipluspainter.h"

class PreviewWindow {
  public:
    // `save` saves the picture shown; the main window runs it.
    PreviewWindow(HINSTANCE instance, HWND owner, std::function<void()> save);
    ~PreviewWindow();
    PreviewWindow(const PreviewWindow&) = delete;
    PreviewWindow& operator=(const PreviewWindow&) = delete;

    // Shows `picture`: the one window, opened where it fits on the owner's
    // screen, or its picture replaced; a comparison's controls go.
    void Show(Picture picture);

    // Shows a lap comparison, with a choice of the reference among `laps`
    // and of the number of splits; each choice hands both to `changed`.
    using Changed = std::function<void(const std::string& referenceNo, int splits)>;
    void ShowComparison(Picture picture, const std::vector<std::string>& laps,
                        std::size_t reference, int splits, Changed changed);
    // A new picture of the comparison shown.
    void SetComparisonPicture(Picture picture);
    bool Comparing() const { return referenceBox_ != nullptr; }
    // The comparison's drop-down lists, null without a comparison.
    HWND ReferenceBox() const { return referenceBox_; }
    HWND SplitsBox() const { return splitsBox_; }
    HWND Window() const { return window_; }  // null while closed
    const Picture& Shown() const { return picture_; }

    // Where the picture is drawn in the client area: the largest rectangle
    // of its proportions, centred.
    RECT PictureRect() const;

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);
    void Paint();
    void Place();
    void Open();
    void RemoveControls();
    int BarHeight() const;

    GdiPlus gdiPlus_;
    HINSTANCE instance_;
    HWND owner_;
    std::function<void()> save_;
    HWND window_ = nullptr;
    Picture picture_;
    HFONT font_ = nullptr;
    std::vector<HWND> controls_;  // of a comparison
    HWND referenceBox_ = nullptr, splitsBox_ = nullptr;
    Changed changed_;
};

// The preview's menu item.
inline constexpr UINT kSavePreviewItem = 300;
// The comparison's controls.
inline constexpr int kReferenceBoxId = 310;
inline constexpr int kSplitsBoxId = 311;
