/*
 * Draws a Picture through GDI+, either scaled into a target rectangle of an existing Graphics or
 * at its own size into PNG bytes. PaintPicture saves the graphics state, maps picture units onto
 * the target with a translate and a scale, fills the background, and then passes the picture to
 * PaintPlain with a GdiPlusPainter, whose Rect, Path, Dot and Text overrides do the drawing.
 * PicturePng keeps GDI+ started for its own duration, paints into a bitmap, and encodes it into an
 * in-memory stream with the encoder whose MIME type is image/png. Both entry points restore
 * extended precision once GDI+ has run.
 */
#include "gui/win32/gdipluspainter.h"

#include <memory>
#include <vector>

#include "platform/win32/wide.h"
#include "text/error.h"
#include "text/extended.h"

using platform::win32::Wide;

namespace {

// Alpha is fixed at 255, so every picture colour is drawn opaque.
Gdiplus::Color ColourOf(Colour c) {
    return Gdiplus::Color(255, c.r, c.g, c.b);
}

// The first of the picture's families that is installed; the generic one
// at the end is the system's sans serif.
std::unique_ptr<Gdiplus::FontFamily> FamilyOf(const Picture& picture) {
    // The loop stops one short of the end, so the last entry is never looked up as a face. With
    // fonts {"A", "B", generic}, A and then B are tried, and the first one installed wins. An
    // empty list skips the loop and also falls through to the system's sans serif.
    for (std::size_t i = 0; i + 1 < picture.fonts.size(); ++i) {
        auto family = std::make_unique<Gdiplus::FontFamily>(Wide(picture.fonts[i]).c_str());
        if (family->IsAvailable()) return family;
    }
    // The generic family belongs to GDI+, so a clone is taken for the unique_ptr to own and
    // delete.
    return std::unique_ptr<Gdiplus::FontFamily>(Gdiplus::FontFamily::GenericSansSerif()->Clone());
}

// Draws each element onto one Graphics. It keeps the picture's ink, the chosen font family and a
// single string format, and every Text call reuses all three. It lives only for the length of one
// PaintPicture.
class GdiPlusPainter : public PlainPainter {
  public:
    GdiPlusPainter(Gdiplus::Graphics& graphics, const Picture& picture)
        : graphics_(graphics), ink_(ColourOf(picture.ink)), family_(FamilyOf(picture)) {
        // DrawString gets only a point, not a box: NoWrap keeps each text on one line, and NoClip
        // lets it reach past the empty layout box.
        format_.SetFormatFlags(format_.GetFormatFlags() | Gdiplus::StringFormatFlagsNoWrap |
                               Gdiplus::StringFormatFlagsNoClip);
    }

    void Rect(const PictureRect& rect) override {
        const Gdiplus::RectF r(
            static_cast<Gdiplus::REAL>(rect.x), static_cast<Gdiplus::REAL>(rect.y),
            static_cast<Gdiplus::REAL>(rect.width), static_cast<Gdiplus::REAL>(rect.height));
        // The fill is drawn first, so the 1-unit outline lies on top of the fill's edge.
        Gdiplus::SolidBrush fill(ColourOf(rect.fill));
        graphics_.FillRectangle(&fill, r);
        if (rect.stroke) {
            Gdiplus::Pen pen(ColourOf(*rect.stroke), 1);
            graphics_.DrawRectangle(&pen, r);
        }
    }

    // All pieces go into one GraphicsPath, so a single fill and a single stroke cover them.
    // StartFigure keeps separate pieces from being joined by a line.
    void Path(const PicturePath& path, bool roundEnds) override {
        Gdiplus::GraphicsPath shape;
        std::vector<Gdiplus::PointF> points;
        for (const auto& piece : path.pieces) {
            if (piece.empty()) continue;
            points.clear();
            for (const PicturePoint& p : piece)
                points.emplace_back(static_cast<Gdiplus::REAL>(p.x),
                                    static_cast<Gdiplus::REAL>(p.y));
            shape.StartFigure();
            // AddLines needs two points, so a one-point piece becomes a zero-length line, which
            // round caps then paint as a dot.
            if (points.size() == 1) points.push_back(points.front());  // a dot of a line's ends
            shape.AddLines(points.data(), static_cast<INT>(points.size()));
            // Only filled paths are closed; an open one would otherwise get a stroked closing
            // segment.
            if (path.fill) shape.CloseFigure();
        }
        if (path.fill) {
            Gdiplus::SolidBrush fill(ColourOf(*path.fill));
            graphics_.FillPath(&fill, &shape);
        }
        if (path.stroke) {
            Gdiplus::Pen pen(ColourOf(*path.stroke), static_cast<Gdiplus::REAL>(path.width));
            const auto cap = roundEnds ? Gdiplus::LineCapRound : Gdiplus::LineCapFlat;
            pen.SetLineCap(cap, cap, roundEnds ? Gdiplus::DashCapRound : Gdiplus::DashCapFlat);
            pen.SetLineJoin(roundEnds ? Gdiplus::LineJoinRound : Gdiplus::LineJoinMiter);
            pen.SetMiterLimit(4);  // as in SVG
            if (!path.dash.empty()) {
                // GDI+ counts dashes in pen widths.
                std::vector<Gdiplus::REAL> dashes;
                // Example: a width of 2 with a dash of {6, 4} becomes {3, 2} pen widths.
                for (double d : path.dash)
                    dashes.push_back(static_cast<Gdiplus::REAL>(d / path.width));
                // An odd list is repeated once, as SVG does. At width 2, {6, 4, 2} becomes {3, 2,
                // 1, 3, 2, 1}, so dashes and gaps keep alternating.
                if (dashes.size() % 2 != 0)
                    dashes.insert(dashes.end(), dashes.begin(), dashes.end());
                pen.SetDashPattern(dashes.data(), static_cast<INT>(dashes.size()));
            }
            graphics_.DrawPath(&pen, &shape);
        }
    }

    void Dot(const PictureDot& dot) override {
        // The centre and radius become the bounding square's corner and side. A centre of (10, 20)
        // with radius 3 gives a 6 by 6 square at (7, 17), which is filled and then outlined.
        const auto d = static_cast<Gdiplus::REAL>(2 * dot.radius);
        const auto x = static_cast<Gdiplus::REAL>(dot.centre.x - dot.radius);
        const auto y = static_cast<Gdiplus::REAL>(dot.centre.y - dot.radius);
        Gdiplus::SolidBrush fill(ColourOf(dot.fill));
        graphics_.FillEllipse(&fill, x, y, d, d);
        Gdiplus::Pen pen(ColourOf(dot.stroke), static_cast<Gdiplus::REAL>(dot.strokeWidth));
        graphics_.DrawEllipse(&pen, x, y, d, d);
    }

    void Text(const PictureText& text) override {
        const INT style = text.bold ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular;
        const auto size = static_cast<Gdiplus::REAL>(text.size);
        // UnitPixel makes text.size count in picture units, so the text scales with the rest under
        // the transform.
        Gdiplus::Font font(family_.get(), size, style, Gdiplus::UnitPixel);
        // The text's y is its baseline; GDI+ places the top of the line.
        const Gdiplus::REAL ascent = size * family_->GetCellAscent(style) /
                                     std::max<Gdiplus::REAL>(1, family_->GetEmHeight(style));
        // The format is shared across calls, so each text sets its own alignment: Middle centres
        // the text on x, and End ends it at x.
        format_.SetAlignment(text.anchor == TextAnchor::Middle ? Gdiplus::StringAlignmentCenter
                             : text.anchor == TextAnchor::End  ? Gdiplus::StringAlignmentFar
                                                               : Gdiplus::StringAlignmentNear);
        const std::wstring line = Wide(text.text);
        Gdiplus::SolidBrush ink(ink_);
        graphics_.DrawString(line.c_str(), static_cast<INT>(line.size()), &font,
                             Gdiplus::PointF(static_cast<Gdiplus::REAL>(text.x),
                                             static_cast<Gdiplus::REAL>(text.y) - ascent),
                             &format_, &ink);
    }

  private:
    Gdiplus::Graphics& graphics_;
    Gdiplus::Color ink_;
    std::unique_ptr<Gdiplus::FontFamily> family_;
    // GenericTypographic adds no padding around the glyphs, so x and the ascent offset place the
    // text exactly.
    Gdiplus::StringFormat format_{Gdiplus::StringFormat::GenericTypographic()};
};

// The class id of GDI+'s PNG encoder.
CLSID PngEncoder() {
    // The byte size covers the ImageCodecInfo array and also the strings its pointers refer to.
    // That is why the buffer is sized by bytes rather than by count. A failed query, an empty list
    // or no PNG match throws Error.
    UINT count = 0, bytes = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0)
        throw Error("PNG 画像を作れませんでした");
    std::vector<unsigned char> buffer(bytes);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, bytes, encoders) == Gdiplus::Ok)
        for (UINT i = 0; i < count; ++i)
            if (std::wstring(encoders[i].MimeType) == L"image/png") return encoders[i].Clsid;
    throw Error("PNG 画像を作れませんでした");
}

}  // namespace

// A constructed GdiPlus means startup succeeded; the token is kept for the shutdown in the
// destructor.
GdiPlus::GdiPlus() {
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&token_, &input, nullptr) != Gdiplus::Ok)
        throw Error("GDI+ を使えませんでした");
}

GdiPlus::~GdiPlus() {
    Gdiplus::GdiplusShutdown(token_);
}

void PaintPicture(Gdiplus::Graphics& graphics, const Picture& picture,
                  const Gdiplus::RectF& target) {
    // An empty or negative size draws nothing, which also keeps the scale below from dividing by
    // zero.
    if (picture.width <= 0 || picture.height <= 0) return;
    // The saved state is restored at the end, so the caller's transform and modes come back
    // unchanged.
    const Gdiplus::GraphicsState state = graphics.Save();
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);  // pixel centres as in SVG
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    // The scale is prepended, so points are scaled first and then shifted. For a picture 400 wide
    // drawn into a 200-wide target at X 10, x 100 lands at 100·0.5 + 10 = 60.
    graphics.TranslateTransform(target.X, target.Y);
    graphics.ScaleTransform(target.Width / static_cast<Gdiplus::REAL>(picture.width),
                            target.Height / static_cast<Gdiplus::REAL>(picture.height));
    Gdiplus::SolidBrush background(ColourOf(picture.background));
    // The background is filled in picture units before the elements, so it scales with them.
    graphics.FillRectangle(&background, 0, 0, picture.width, picture.height);
    GdiPlusPainter painter(graphics, picture);
    PaintPlain(picture, painter);
    graphics.Restore(state);
    // GDI+ may leave the x87 at 53 bits; the lap values need 64.
    UseExtendedPrecision();
}

// GDI+ is started here for the whole call, so no GdiPlus needs to be alive elsewhere. The inner
// scope ends the bitmap before precision is restored.
std::string PicturePng(const Picture& picture) {
    const GdiPlus gdiPlus;
    std::string bytes;
    {
        Gdiplus::Bitmap bitmap(picture.width, picture.height, PixelFormat24bppRGB);
        if (bitmap.GetLastStatus() != Gdiplus::Ok) throw Error("PNG 画像を作れませんでした");
        {
            // The Graphics is destroyed before the bitmap is encoded, so its drawing is complete
            // in the bitmap.
            Gdiplus::Graphics graphics(&bitmap);
            PaintPicture(graphics, picture,
                         Gdiplus::RectF(0, 0, static_cast<Gdiplus::REAL>(picture.width),
                                        static_cast<Gdiplus::REAL>(picture.height)));
        }
        IStream* stream = nullptr;
        // The stream allocates its own growable memory and frees it on Release.
        if (::CreateStreamOnHGlobal(nullptr, TRUE, &stream) != S_OK)
            throw Error("PNG 画像を作れませんでした");
        const CLSID png = PngEncoder();
        const bool saved = bitmap.Save(stream, &png, nullptr) == Gdiplus::Ok;
        HGLOBAL memory = nullptr;
        STATSTG stat{};
        // The memory block may be larger than the PNG, so the length is taken from Stat's cbSize.
        if (saved && ::GetHGlobalFromStream(stream, &memory) == S_OK &&
            stream->Stat(&stat, STATFLAG_NONAME) == S_OK) {
            if (const void* data = ::GlobalLock(memory)) {
                bytes.assign(static_cast<const char*>(data),
                             static_cast<std::size_t>(stat.cbSize.QuadPart));
                ::GlobalUnlock(memory);
            }
        }
        stream->Release();
    }
    UseExtendedPrecision();
    // Any failure in save, lookup, lock or stat leaves the bytes empty and ends here as one Error.
    if (bytes.empty()) throw Error("PNG 画像を作れませんでした");
    return bytes;
}
