// A picture drawn with GDI+: the native preview and the PNG.
#pragma once

#include <windows.h>
// GDI+ needs the COM interfaces, which a lean windows.h leaves out.
#include <objidl.h>
// objidl.h first.
#include <gdiplus.h>

#include <string>

#include "export/picture.h"

// GDI+ is usable while one of these lives.
class GdiPlus {
  public:
    GdiPlus();
    ~GdiPlus();
    GdiPlus(const GdiPlus&) = delete;
    GdiPlus& operator=(const GdiPlus&) = delete;

  private:
    ULONG_PTR token_ = 0;
};

// Draws the picture scaled into `target` (which should have its proportions).
void PaintPicture(Gdiplus::Graphics& graphics, const Picture& picture,
                  const Gdiplus::RectF& target);

// The picture as PNG bytes at its own size, by GDI+'s PNG encoder.
std::string PicturePng(const Picture& picture);
