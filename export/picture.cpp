/*
 * Turns a laid-out Picture into SVG text or into calls on a PlainPainter. SvgWriter visits each
 * element's variant and appends its markup, with numbers kept short and path coordinates written
 * as relative steps in tenths of a pixel. PlainVisitor breaks the scale bar, north arrow and
 * legend into rectangles, paths and texts using the same geometry as the SVG. Groups recurse: in
 * SVG as nested <g> elements, and for the painter by passing round line ends down to the elements
 * inside.
 */
#include "export/picture.h"

#include <cmath>

#include "export/xmltext.h"
#include "text/numtext.h"

namespace {

// The north arrow's half width and height.
constexpr double kArrowHalfWidth = 8, kArrowHeight = 22;

// The masks keep each index within 0 to 15; for example, v = 200 gives "c8".
void AppendHex2(std::string& out, int v) {
    constexpr char kDigits[] = "0123456789abcdef";
    out += kDigits[(v >> 4) & 15];
    out += kDigits[v & 15];
}

// For example, {0xc8, 0xc8, 0xc8} is written as "#c8c8c8".
void AppendColour(std::string& out, Colour c) {
    out += '#';
    AppendHex2(out, c.r);
    AppendHex2(out, c.g);
    AppendHex2(out, c.b);
}

// A coordinate or length: whole numbers as integers, others with up to two
// decimals.
void AppendNumber(std::string& out, double v) {
    // The 1e9 bound keeps the int32_t cast in range, so larger whole numbers take the
    // fixed-decimal branch instead; 12.0 is written as "12".
    if (v == std::floor(v) && std::fabs(v) < 1e9) {
        AppendInt(out, static_cast<std::int32_t>(v));
        return;
    }
    std::string fixed;
    AppendFixed(fixed, v, 2);
    // Trailing zeros are trimmed and then a bare dot, so two decimals become as few as needed:
    // "3.50" becomes "3.5".
    while (fixed.back() == '0')
        fixed.pop_back();
    if (fixed.back() == '.') fixed.pop_back();
    out += fixed;
}

// Each attribute starts with a space, so attributes can follow a tag name or another attribute
// directly.
void AppendAttribute(std::string& out, const char* name, double v) {
    out += ' ';
    out += name;
    out += "=\"";
    AppendNumber(out, v);
    out += '"';
}

void AppendAttribute(std::string& out, const char* name, Colour c) {
    out += ' ';
    out += name;
    out += "=\"";
    AppendColour(out, c);
    out += '"';
}

// Path coordinates are written in tenths of a pixel.
std::int64_t Tenths(double v) {
    // llround rounds halves away from zero: 1.25 px gives 12.5 and then 13 tenths.
    return std::llround(v * 10);
}

// Tenths of a pixel as text: "12", "-0.8".
void AppendTenths(std::string& out, std::int64_t t) {
    // The sign is written apart from the magnitude, which is split into whole pixels and one tenth
    // digit: -8 gives "-0.8", 125 gives "12.5" and 120 gives "12".
    if (t < 0) out += '-';
    const std::int64_t m = t < 0 ? -t : t;
    AppendInt(out, static_cast<std::int32_t>(m / 10));
    if (m % 10 != 0) {
        out += '.';
        out += static_cast<char>('0' + m % 10);
    }
}

// A pair of coordinates; a minus sign separates them as well as a space.
void AppendPair(std::string& out, std::int64_t x, std::int64_t y) {
    AppendTenths(out, x);
    // SVG path data lets a minus sign begin the next number, so a space is written only before a
    // non-negative y: (12, -8) gives "12-0.8".
    if (y >= 0) out += ' ';
    AppendTenths(out, y);
}

// "M x y" where a piece starts, then "l dx dy" steps between the written
// positions, so that they add up without drift.
void AppendPathData(std::string& out, const PicturePath& path) {
    for (const std::vector<PicturePoint>& piece : path.pieces) {
        // Empty pieces are skipped, so no bare "M" is written.
        if (piece.empty()) continue;
        std::int64_t x = Tenths(piece.front().x), y = Tenths(piece.front().y);
        out += 'M';
        AppendPair(out, x, y);
        for (std::size_t i = 1; i < piece.size(); ++i) {
            // Each step is the difference of already rounded positions, so the written steps sum
            // to each point's own rounding. For example, 0.04, 0.08 and 0.12 px become 0, 1 and 1
            // tenths, giving steps of 1 and then 0.
            const std::int64_t nx = Tenths(piece[i].x), ny = Tenths(piece[i].y);
            out += 'l';
            AppendPair(out, nx - x, ny - y);
            x = nx;
            y = ny;
        }
        // Only a filled path closes its pieces; a path that is only stroked stays open.
        if (path.fill) out += 'z';
    }
}

void AppendText(std::string& out, const PictureText& text) {
    out += "<text";
    AppendAttribute(out, "x", text.x);
    AppendAttribute(out, "y", text.y);
    AppendAttribute(out, "font-size", text.size);
    if (text.bold) out += " font-weight=\"bold\"";
    // The Start anchor writes nothing and relies on SVG's default.
    if (text.anchor == TextAnchor::Middle) out += " text-anchor=\"middle\"";
    if (text.anchor == TextAnchor::End) out += " text-anchor=\"end\"";
    out += '>';
    AppendXmlText(out, text.text);
    out += "</text>\n";
}

// Has one operator() for each variant alternative, so std::visit covers every element. Nested
// groups append to the same `out`.
struct SvgWriter {
    std::string& out;

    void operator()(const PictureRect& rect) const {
        out += "<rect";
        AppendAttribute(out, "x", rect.x);
        AppendAttribute(out, "y", rect.y);
        AppendAttribute(out, "width", rect.width);
        AppendAttribute(out, "height", rect.height);
        AppendAttribute(out, "fill", rect.fill);
        if (rect.stroke) AppendAttribute(out, "stroke", *rect.stroke);
        out += "/>\n";
    }
    void operator()(const PicturePath& path) const {
        out += "<path";
        // "none" is written out because the root <svg> sets its fill to the ink colour, which
        // would otherwise fill an open line.
        if (path.fill)
            AppendAttribute(out, "fill", *path.fill);
        else
            out += " fill=\"none\"";
        // The width and dash pattern are written only with a stroke.
        if (path.stroke) {
            AppendAttribute(out, "stroke", *path.stroke);
            AppendAttribute(out, "stroke-width", path.width);
            if (!path.dash.empty()) {
                out += " stroke-dasharray=\"";
                for (std::size_t i = 0; i < path.dash.size(); ++i) {
                    if (i > 0) out += ',';
                    AppendNumber(out, path.dash[i]);
                }
                out += '"';
            }
        }
        out += " d=\"";
        AppendPathData(out, path);
        out += "\"/>\n";
    }
    void operator()(const PictureDot& dot) const {
        out += "<circle cx=\"";
        // The centre uses one fixed decimal rather than AppendNumber's trimmed form.
        AppendFixed(out, dot.centre.x, 1);
        out += "\" cy=\"";
        AppendFixed(out, dot.centre.y, 1);
        out += '"';
        AppendAttribute(out, "r", dot.radius);
        AppendAttribute(out, "fill", dot.fill);
        AppendAttribute(out, "stroke", dot.stroke);
        AppendAttribute(out, "stroke-width", dot.strokeWidth);
        out += "/>\n";
    }
    void operator()(const PictureText& text) const { AppendText(out, text); }
    void operator()(const ScaleBar& bar) const {
        out += "<path fill=\"none\"";
        AppendAttribute(out, "stroke", bar.colour);
        AppendAttribute(out, "stroke-width", bar.width);
        // Starts at the top of the left tick, goes down `tick`, across `length`, and back up
        // `tick`, so both ticks stand above the bar's line at y.
        out += " d=\"M";
        AppendNumber(out, bar.x);
        out += ' ';
        AppendNumber(out, bar.y - bar.tick);
        out += 'v';
        AppendNumber(out, bar.tick);
        out += 'h';
        AppendFixed(out, bar.length, 1);
        out += 'v';
        AppendNumber(out, -bar.tick);
        out += "\"/>\n";
        AppendText(out, bar.label);
    }
    void operator()(const NorthArrow& arrow) const {
        out += "<path";
        AppendAttribute(out, "fill", arrow.colour);
        // The tip is at (x, y); the path steps to the right base corner (x+8, y+22), crosses 16 px
        // left, and z closes it back to the tip.
        out += " d=\"M";
        AppendNumber(out, arrow.x);
        out += ' ';
        AppendNumber(out, arrow.y);
        out += 'l';
        AppendNumber(out, kArrowHalfWidth);
        out += ' ';
        AppendNumber(out, kArrowHeight);
        out += 'h';
        AppendNumber(out, -2 * kArrowHalfWidth);
        out += "z\"/>\n";
        AppendText(out, arrow.label);
    }
    void operator()(const ColourLegend& legend) const {
        // The division happens only inside the loop, so an empty bin list divides nothing. For
        // example, width 264 with 32 bins puts a bin every 8.25 px, each drawn 8.55 px wide.
        const auto n = static_cast<Extended>(legend.bins.size());
        for (std::size_t b = 0; b < legend.bins.size(); ++b) {
            out += "<rect x=\"";
            AppendFixed(out, legend.x + Extended(legend.width) * b / n, 2);
            out += '"';
            AppendAttribute(out, "y", legend.y);
            out += " width=\"";
            AppendFixed(out, Extended(legend.width) / n + 0.3L, 2);  // no seams between bins
            out += '"';
            AppendAttribute(out, "height", legend.height);
            AppendAttribute(out, "fill", legend.bins[b]);
            out += "/>\n";
        }
        for (const LegendTick& tick : legend.ticks) {
            out += "<path";
            AppendAttribute(out, "stroke", legend.tickColour);
            out += " d=\"M";
            AppendNumber(out, tick.x);
            out += ' ';
            AppendNumber(out, legend.y + legend.height);
            out += 'v';
            AppendNumber(out, legend.tickLength);
            out += "\"/>\n";
            // Each tick runs down from the strip's bottom edge; its label's baseline sits labelGap
            // below that edge, in the tick's own anchor and never bold.
            AppendText(out, {tick.x, legend.y + legend.height + legend.labelGap, legend.labelSize,
                             false, tick.anchor, tick.label});
        }
    }
    void operator()(const PictureGroup& group) const {
        // Round caps and joins set on the <g> are inherited by everything inside it, including
        // nested groups.
        out +=
            group.roundEnds ? "<g stroke-linecap=\"round\" stroke-linejoin=\"round\">\n" : "<g>\n";
        for (const PictureElement& e : group.elements)
            std::visit(*this, e.item);
        out += "</g>\n";
    }
};

// Each element is handed to the painter in the same geometry that SvgWriter writes.
struct PlainVisitor {
    PlainPainter& painter;
    bool roundEnds;

    void operator()(const PictureRect& rect) const { painter.Rect(rect); }
    void operator()(const PicturePath& path) const { painter.Path(path, roundEnds); }
    void operator()(const PictureDot& dot) const { painter.Dot(dot); }
    void operator()(const PictureText& text) const { painter.Text(text); }
    void operator()(const ScaleBar& bar) const {
        // The bar's four points match the SVG path: up the left tick, along the bar, and up the
        // right tick. The right end is computed from the Extended length.
        const auto end = static_cast<double>(bar.x + bar.length);
        PicturePath path;
        path.pieces = {
            {{bar.x, bar.y - bar.tick}, {bar.x, bar.y}, {end, bar.y}, {end, bar.y - bar.tick}}};
        path.stroke = bar.colour;
        path.width = bar.width;
        painter.Path(path, roundEnds);
        painter.Text(bar.label);
    }
    void operator()(const NorthArrow& arrow) const {
        PicturePath path;
        // The triangle is a fill-only path; under PicturePath's rule, its single piece is closed
        // because it is filled.
        path.pieces = {{{arrow.x, arrow.y},
                        {arrow.x + kArrowHalfWidth, arrow.y + kArrowHeight},
                        {arrow.x - kArrowHalfWidth, arrow.y + kArrowHeight}}};
        path.fill = arrow.colour;
        painter.Path(path, roundEnds);
        painter.Text(arrow.label);
    }
    void operator()(const ColourLegend& legend) const {
        const auto n = static_cast<Extended>(legend.bins.size());
        for (std::size_t b = 0; b < legend.bins.size(); ++b)
            painter.Rect({static_cast<double>(legend.x + Extended(legend.width) * b / n), legend.y,
                          static_cast<double>(Extended(legend.width) / n + 0.3L), legend.height,
                          legend.bins[b], std::nullopt});
        for (const LegendTick& tick : legend.ticks) {
            PicturePath path;
            const double bottom = legend.y + legend.height;
            path.pieces = {{{tick.x, bottom}, {tick.x, bottom + legend.tickLength}}};
            path.stroke = legend.tickColour;
            painter.Path(path, roundEnds);
            painter.Text({tick.x, bottom + legend.labelGap, legend.labelSize, false, tick.anchor,
                          tick.label});
        }
    }
    void operator()(const PictureGroup& group) const {
        // Round ends are OR-ed in, so an inner group can turn them on but never off under an outer
        // group that has them.
        const PlainVisitor inner{painter, roundEnds || group.roundEnds};
        for (const PictureElement& e : group.elements)
            std::visit(inner, e.item);
    }
};

}  // namespace

Picture StyledPicture(int width, int height) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.background = {0xff, 0xff, 0xff};
    picture.ink = kPictureInk;
    // The generic family comes last, which PictureSvg relies on when it decides which names to
    // quote.
    picture.fonts = {"MS PGothic", "IPAPGothic", "Noto Sans CJK JP", "sans-serif"};
    return picture;
}

void PaintPlain(const Picture& picture, PlainPainter& painter) {
    // Top-level elements start with flat ends; only a group sets round ends.
    const PlainVisitor visitor{painter, false};
    for (const PictureElement& e : picture.elements)
        std::visit(visitor, e.item);
}

std::string PictureSvg(const Picture& picture) {
    std::string svg;
    // Reserves 64 KiB up front, so typical pictures are built without regrowing the string.
    svg.reserve(64 * 1024);
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
    AppendAttribute(svg, "width", picture.width);
    AppendAttribute(svg, "height", picture.height);
    svg += " viewBox=\"0 0 ";
    // The viewBox matches the width and height, so one SVG unit is one pixel.
    AppendInt(svg, picture.width);
    svg += ' ';
    AppendInt(svg, picture.height);
    svg += "\" font-family=\"";
    for (std::size_t i = 0; i < picture.fonts.size(); ++i) {
        if (i > 0) svg += ',';
        // The last one is a generic family, a keyword; names are quoted.
        if (i + 1 < picture.fonts.size()) {
            // Names are single-quoted inside the double-quoted attribute, giving text such as
            // 'A','B',sans-serif.
            svg += '\'';
            AppendXmlText(svg, picture.fonts[i]);
            svg += '\'';
        } else {
            AppendXmlText(svg, picture.fonts[i]);
        }
    }
    svg += '"';
    // This root fill is inherited by texts and by any shape that names no fill of its own.
    AppendAttribute(svg, "fill", picture.ink);
    // The full-size background rectangle is written before the elements, so it is painted beneath
    // them.
    svg += ">\n<rect width=\"100%\" height=\"100%\"";
    AppendAttribute(svg, "fill", picture.background);
    svg += "/>\n";
    const SvgWriter writer{svg};
    for (const PictureElement& e : picture.elements)
        std::visit(writer, e.item);
    svg += "</svg>\n";
    return svg;
}
