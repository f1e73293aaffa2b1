// A picture as laid-out elements: what is drawn where, in which colour, at
// which width and in which type. Computed once from the data; the SVG writer
// and the windows' painters only draw it, so they never disagree on layout,
// colours or texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "text/extended.h"

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(Colour a, Colour b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
};

// Pixels from the picture's top left corner, y downwards.
struct PicturePoint {
    double x = 0, y = 0;
};

struct PictureRect {
    double x = 0, y = 0, width = 0, height = 0;
    Colour fill;
    std::optional<Colour> stroke;  // one pixel wide
};

// Polylines sharing one stroke: each piece starts where the one before ends
// or anywhere else. A filled path closes each piece.
struct PicturePath {
    std::vector<std::vector<PicturePoint>> pieces;
    std::optional<Colour> stroke;
    double width = 1;
    std::vector<double> dash;  // lengths on, off, on, ...; empty: solid
    std::optional<Colour> fill;
};

struct PictureDot {
    PicturePoint centre;
    double radius = 0;
    Colour fill, stroke;
    double strokeWidth = 1;
};

enum class TextAnchor { Start, Middle, End };

// One line of text; `y` is its baseline, `x` where `anchor` sits.
struct PictureText {
    double x = 0, y = 0;
    double size = 0;  // the em in pixels
    bool bold = false;
    TextAnchor anchor = TextAnchor::Start;
    std::string text;  // UTF-8
};

// A bar of `length` pixels standing for a round distance, with ticks
// `tick` pixels high at its ends and its label above its left end.
struct ScaleBar {
    double x = 0, y = 0;  // the bar's left end
    Extended length = 0;
    double tick = 6;
    double width = 2;
    Colour colour;
    PictureText label;
};

// The north arrow: a triangle pointing up from its tip at (x, y), the
// letter below it.
struct NorthArrow {
    double x = 0, y = 0;
    Colour colour;
    PictureText label;
};

// A colour strip of even bins from left to right, with labelled ticks below.
struct LegendTick {
    double x = 0;
    std::string label;
    TextAnchor anchor = TextAnchor::Start;
};
struct ColourLegend {
    double x = 0, y = 0, width = 0, height = 0;
    std::vector<Colour> bins;
    Colour tickColour;
    double tickLength = 5;
    double labelGap = 20;  // from the strip's bottom to the labels' baseline
    double labelSize = 13;
    std::vector<LegendTick> ticks;
};

struct PictureElement;

// Elements drawn together; `roundEnds` gives their lines round caps and
// joins (else flat caps and mitred joins).
struct PictureGroup {
    bool roundEnds = false;
    std::vector<PictureElement> elements;
};

struct PictureElement {
    std::variant<PictureRect, PicturePath, PictureDot, PictureText, ScaleBar, NorthArrow,
                 ColourLegend, PictureGroup>
        item;
};

struct Picture {
    int width = 0, height = 0;
    Colour background;
    Colour ink;  // of texts and of fills not given otherwise
    // Font families, the first one present is used; the last one is a
    // generic family ("sans-serif").
    std::vector<std::string> fonts;
    std::vector<PictureElement> elements;  // in drawing order
};

// The style the pictures share: dark ink, plot panels of a light fill in a
// grey frame, and the fonts asked for in turn.
inline constexpr Colour kPictureInk = {0x20, 0x20, 0x20};
inline constexpr Colour kPanelFill = {0xf7, 0xf7, 0xf5};
inline constexpr Colour kPanelFrame = {0xc8, 0xc8, 0xc8};

// An empty picture of that style, on white.
Picture StyledPicture(int width, int height);

// What a painter draws: the elements reduced to rectangles, paths, dots and
// texts, each with the line ends of the group it is in. The scale bar, the
// north arrow and the legend become their parts here.
struct PlainPainter {
    virtual ~PlainPainter() = default;
    virtual void Rect(const PictureRect& rect) = 0;
    virtual void Path(const PicturePath& path, bool roundEnds) = 0;
    virtual void Dot(const PictureDot& dot) = 0;
    virtual void Text(const PictureText& text) = 0;
};
void PaintPlain(const Picture& picture, PlainPainter& painter);

// The picture as a UTF-8 SVG document.
std::string PictureSvg(const Picture& picture);
