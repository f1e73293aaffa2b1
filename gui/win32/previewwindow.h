// The racing line picture in a window of its own, owned by the main window:
// drawn with GDI+ in proportion as it is resized, closed with Escape or its
// close button, its picture saved from its menu (right click or Ctrl+S).
#pragma once

#include <windows.h>

#include <functional>
#include <optional>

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
    // screen, or its picture replaced.
    void Show(Picture picture);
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

    GdiPlus gdiPlus_;
    HINSTANCE instance_;
    HWND owner_;
    std::function<void()> save_;
    HWND window_ = nullptr;
    Picture picture_;
};

// The preview's menu item.
inline constexpr UINT kSavePreviewItem = 300;
