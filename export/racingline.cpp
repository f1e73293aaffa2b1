#include "export/racingline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "text/numtext.h"

namespace {

// The map on the left, a panel with the legend and the captions on the right.
constexpr int kPlotX = 24, kPlotY = 24, kPlotW = 852, kPlotH = 852;
constexpr int kPlotPad = 14;  // keeps the stroke and its halo inside the frame
constexpr int kPanelX = 904, kPanelW = 264;
constexpr int kCaptionTop = 186, kCaptionStep = 46;
constexpr int kScaleBarMaxPx = 180;

constexpr Colour kHalo = {0x40, 0x40, 0x40};

// Speeds fall into this many colour bins; one more, grey, for samples
// without a finite speed.
constexpr int kBins = 32;
constexpr int kNoSpeedBin = kBins;

struct Rgb {
    int r, g, b;
};
// Viridis at nine even steps: perceptually even and readable in grey print.
constexpr std::array<Rgb, 9> kViridis = {{{0x44, 0x01, 0x54},
                                          {0x47, 0x2c, 0x7a},
                                          {0x3b, 0x51, 0x8b},
                                          {0x2c, 0x71, 0x8e},
                                          {0x21, 0x90, 0x8d},
                                          {0x27, 0xad, 0x81},
                                          {0x5c, 0xc8, 0x63},
                                          {0xaa, 0xdc, 0x32},
                                          {0xfd, 0xe7, 0x25}}};

// The colour of a bin: the table interpolated at the bin's middle.
Colour BinColour(int bin) {
    if (bin == kNoSpeedBin) return {0x9a, 0x9a, 0x9a};
    const double t = (bin + 0.5) / kBins * (kViridis.size() - 1);
    const auto i = std::min(static_cast<std::size_t>(t), kViridis.size() - 2);
    const double f = t - static_cast<double>(i);
    const Rgb a = kViridis[i], b = kViridis[i + 1];
    const auto mix = [f](int p, int q) {
        return static_cast<std::uint8_t>(std::lround(p + (q - p) * f));
    };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

bool Finite(Extended v) {
    return std::isfinite(v);
}

Extended At(const std::vector<Extended>& v, std::size_t i) {
    return i < v.size() ? v[i] : Extended(NAN);
}

// The speed range of the legend; `known` is false when no sample has a
// finite speed.
struct SpeedRange {
    Extended lo = 0, hi = 0;
    bool known = false;
    int Bin(Extended v) const {
        if (!known || !Finite(v)) return kNoSpeedBin;
        const Extended t = (v - lo) / (hi - lo) * kBins;
        if (!(t > 0)) return 0;
        return t >= kBins ? kBins - 1 : static_cast<int>(t);
    }
};

// Map metres to picture pixels: one scale for both axes, north up.
struct Fit {
    Extended minX = 0, maxY = 0, scale = 1, ox = 0, oy = 0;
    bool any = false;  // some sample can be placed
};

Fit FitLaps(const std::vector<RacingLineLap>& laps) {
    Extended minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (const RacingLineLap& lap : laps) {
        const std::size_t n = std::min(lap.x.size(), lap.y.size());
        for (std::size_t i = 0; i < n; ++i) {
            if (!Finite(lap.x[i]) || !Finite(lap.y[i])) continue;
            minX = std::min(minX, lap.x[i]);
            maxX = std::max(maxX, lap.x[i]);
            minY = std::min(minY, lap.y[i]);
            maxY = std::max(maxY, lap.y[i]);
        }
    }
    Fit fit;
    if (minX > maxX) return fit;
    fit.any = true;
    const Extended w = kPlotW - 2 * kPlotPad, h = kPlotH - 2 * kPlotPad;
    const Extended ex = maxX - minX, ey = maxY - minY;  // may overflow to infinity
    if (ex > 0 && ey > 0)
        fit.scale = std::min(w / ex, h / ey);
    else if (ex > 0)
        fit.scale = w / ex;
    else if (ey > 0)
        fit.scale = h / ey;
    fit.minX = minX;
    fit.maxY = maxY;
    fit.ox = kPlotX + (kPlotW - (ex * fit.scale)) / 2;
    fit.oy = kPlotY + (kPlotH - (ey * fit.scale)) / 2;
    if (!Finite(fit.ox)) fit.ox = kPlotX + kPlotPad;
    if (!Finite(fit.oy)) fit.oy = kPlotY + kPlotPad;
    return fit;
}

SpeedRange RangeOf(const std::vector<RacingLineLap>& laps) {
    SpeedRange r;
    r.lo = INFINITY;
    r.hi = -INFINITY;
    for (const RacingLineLap& lap : laps) {
        const std::size_t n = std::min({lap.x.size(), lap.y.size(), lap.speedKmh.size()});
        for (std::size_t i = 0; i < n; ++i) {
            const Extended v = lap.speedKmh[i];
            if (!Finite(v) || !Finite(lap.x[i]) || !Finite(lap.y[i])) continue;
            r.lo = std::min(r.lo, v);
            r.hi = std::max(r.hi, v);
        }
    }
    r.known = r.lo <= r.hi;
    if (!r.known) return r;
    // One speed only: a band around it, so it takes the middle colour.
    if (!(r.hi - r.lo > 0) || !Finite(r.hi - r.lo)) {
        if (!Finite(r.hi - r.lo)) {
            r.known = false;
            return r;
        }
        r.lo -= 1;
        r.hi += 1;
    }
    return r;
}

struct Point {
    Extended px, py;
    std::int64_t cx, cy;  // the pixel it falls in
    std::int64_t tx, ty;  // tenths of a pixel, where it is drawn
};

PicturePoint Drawn(const Point& p) {
    return {static_cast<double>(p.tx) / 10, static_cast<double>(p.ty) / 10};
}

PictureElement Element(auto item) {
    return PictureElement{std::move(item)};
}

// The lap's path as one path per colour bin: a sample that falls in the
// pixel of the last one kept, with the same colour, adds nothing; a colour
// change starts a new piece in the other bin at the last kept point. Under
// them a wider dark halo follows the whole lap.
PictureGroup LapLine(const RacingLineLap& lap, const Fit& fit, const SpeedRange& range) {
    std::array<std::vector<std::vector<PicturePoint>>, kBins + 1> bins;
    std::vector<std::vector<PicturePoint>> halo;
    const std::size_t n = std::min(lap.x.size(), lap.y.size());
    bool haveLast = false, drawn = false;
    Point last{};
    Extended lastSpeed = NAN, firstSpeed = NAN;
    int runBin = -1;
    for (std::size_t i = 0; i < n; ++i) {
        const Extended px = fit.ox + (lap.x[i] - fit.minX) * fit.scale;
        const Extended py = fit.oy + (fit.maxY - lap.y[i]) * fit.scale;
        if (!Finite(px) || !Finite(py) || std::fabs(px) > 1e7 || std::fabs(py) > 1e7) {
            haveLast = false;  // a gap: the path breaks
            continue;
        }
        const Point p{px,
                      py,
                      static_cast<std::int64_t>(std::floor(px)),
                      static_cast<std::int64_t>(std::floor(py)),
                      static_cast<std::int64_t>(std::llround(px * 10)),
                      static_cast<std::int64_t>(std::llround(py * 10))};
        const Extended speed = At(lap.speedKmh, i);
        if (!haveLast) {
            if (!drawn) firstSpeed = speed;
            haveLast = true;
            last = p;
            lastSpeed = speed;
            runBin = -1;
            continue;
        }
        const Extended segSpeed = Finite(speed) && Finite(lastSpeed) ? (speed + lastSpeed) / 2
                                  : Finite(speed)                    ? speed
                                                                     : lastSpeed;
        lastSpeed = speed;
        const int bin = range.Bin(segSpeed);
        const bool samePixel = p.cx == last.cx && p.cy == last.cy;
        if (samePixel && (bin == runBin || runBin == -1)) continue;
        auto& pieces = bins[static_cast<std::size_t>(bin)];
        if (runBin == -1) halo.push_back({Drawn(last)});
        if (bin != runBin) {
            pieces.push_back({Drawn(last)});
            runBin = bin;
        }
        pieces.back().push_back(Drawn(p));
        halo.back().push_back(Drawn(p));
        last = p;
        drawn = true;
    }
    PictureGroup group;
    if (!drawn && haveLast) {
        // Nothing but one place: a dot, so the lap is still seen.
        group.elements.push_back(
            Element(PictureDot{{static_cast<double>(last.px), static_cast<double>(last.py)},
                               4,
                               BinColour(range.Bin(firstSpeed)),
                               kHalo,
                               1}));
    }
    if (!halo.empty()) {
        PicturePath path;
        path.pieces = std::move(halo);
        path.stroke = kHalo;
        path.width = 6;
        group.elements.push_back(Element(std::move(path)));
    }
    for (int b = 0; b <= kBins; ++b) {
        auto& pieces = bins[static_cast<std::size_t>(b)];
        if (pieces.empty()) continue;
        PicturePath path;
        path.pieces = std::move(pieces);
        path.stroke = BinColour(b);
        path.width = 3.5;
        group.elements.push_back(Element(std::move(path)));
    }
    return group;
}

PictureText Text(double x, double y, double size, std::string text, bool bold = false,
                 TextAnchor anchor = TextAnchor::Start) {
    return {x, y, size, bold, anchor, std::move(text)};
}

// A round length (1, 2 or 5 × 10^k metres) no longer than the bar may be;
// none when the map's scale is beyond the lengths a bar names.
std::optional<ScaleBar> ScaleBarOf(const Fit& fit) {
    if (!(fit.scale > 0) || !Finite(fit.scale)) return std::nullopt;
    const Extended most = kScaleBarMaxPx / fit.scale;
    // Out of these bounds the bar's length would be out of the kept range
    // anyway, and the logarithm of its double could be infinite.
    if (!(most > 1e-5L && most < 1e9L)) return std::nullopt;
    const auto maxMetres = static_cast<double>(most);
    const double exponent = std::floor(std::log10(maxMetres));
    if (!(exponent >= -3 && exponent <= 6)) return std::nullopt;
    const int k = static_cast<int>(exponent);
    const double base = std::pow(10.0, k);
    double metres = base;
    for (double m : {5.0, 2.0}) {
        if (m * base <= maxMetres) {
            metres = m * base;
            break;
        }
    }
    ScaleBar bar;
    bar.x = kPlotX + 16;
    bar.y = kPlotY + kPlotH - 20;
    bar.length = static_cast<Extended>(metres) * fit.scale;
    bar.colour = kPictureInk;
    std::string label;
    if (metres >= 1000) {
        AppendFixed(label, static_cast<Extended>(metres) / 1000, 0);
        label += " km";
    } else {
        AppendFixed(label, metres, std::max(0, -k));
        label += " m";
    }
    bar.label = Text(bar.x, bar.y - 12, 14, std::move(label));
    return bar;
}

NorthArrow NorthArrowOfMap() {
    NorthArrow arrow;
    arrow.x = kPlotX + 28;
    arrow.y = kPlotY + 20;
    arrow.colour = kPictureInk;
    arrow.label = Text(arrow.x - 5, arrow.y + 40, 14, "N");
    return arrow;
}

void AddLegend(std::vector<PictureElement>& out, const SpeedRange& range) {
    out.push_back(Element(Text(kPanelX, 92, 16, "速度 (km/h)")));
    ColourLegend legend;
    legend.x = kPanelX;
    legend.y = 102;
    legend.width = kPanelW;
    legend.height = 18;
    for (int b = 0; b < kBins; ++b)
        legend.bins.push_back(BinColour(b));
    legend.tickColour = kPictureInk;
    if (range.known) {
        const int decimals = range.hi - range.lo >= 10 ? 0 : 1;
        constexpr int ticks = 5;
        for (int t = 0; t < ticks; ++t) {
            std::string label;
            AppendFixed(label, range.lo + (range.hi - range.lo) * t / (ticks - 1), decimals);
            legend.ticks.push_back({static_cast<double>(kPanelX + kPanelW * t / (ticks - 1)),
                                    std::move(label),
                                    t == 0           ? TextAnchor::Start
                                    : t == ticks - 1 ? TextAnchor::End
                                                     : TextAnchor::Middle});
        }
    }
    const double below = legend.y + legend.height;
    out.push_back(Element(std::move(legend)));
    if (!range.known) out.push_back(Element(Text(kPanelX, below + 18, 13, "速度なし")));
}

void AddCaptions(std::vector<PictureElement>& out, const std::vector<RacingLineLap>& laps,
                 std::size_t fastest) {
    const std::size_t room = (kPlotY + kPlotH - kCaptionTop) / kCaptionStep;
    const std::size_t shown = laps.size() <= room ? laps.size() : room - 1;
    // The laps in list order; when not all have room, the fastest takes the
    // last line, so that it is always named.
    std::vector<std::size_t> named(shown);
    for (std::size_t k = 0; k < shown; ++k)
        named[k] = k;
    if (shown < laps.size() && fastest < laps.size() && fastest >= shown) named.back() = fastest;
    for (std::size_t k = 0; k < shown; ++k) {
        const std::size_t i = named[k];
        const RacingLineLap& lap = laps[i];
        const int y = kCaptionTop + kCaptionStep * static_cast<int>(k);
        std::string head = lap.dataNumber + "  " + lap.lapTime;
        if (i == fastest) head += "  最速";
        out.push_back(Element(Text(kPanelX, y, 16, std::move(head), i == fastest)));
        out.push_back(
            Element(Text(kPanelX, y + 20, 13,
                         lap.date + " " + lap.startTime + "  最高 " + lap.topSpeed + " km/h")));
    }
    if (shown < laps.size()) {
        std::string more = "ほか ";
        AppendInt(more, static_cast<std::int32_t>(laps.size() - shown));
        more += " 周";
        out.push_back(
            Element(Text(kPanelX, kCaptionTop + kCaptionStep * static_cast<int>(shown), 14, more)));
    }
}

}  // namespace

Picture RacingLinePicture(const std::vector<RacingLineLap>& laps) {
    const Fit fit = FitLaps(laps);
    const SpeedRange range = RangeOf(laps);

    std::size_t fastest = laps.size();
    for (std::size_t i = 0; i < laps.size(); ++i) {
        if (std::isfinite(laps[i].lapSeconds) &&
            (fastest == laps.size() || laps[i].lapSeconds < laps[fastest].lapSeconds))
            fastest = i;
    }

    Picture picture = StyledPicture(kRacingLineWidth, kRacingLineHeight);
    auto& out = picture.elements;
    out.push_back(Element(PictureRect{kPlotX, kPlotY, kPlotW, kPlotH, kPanelFill, kPanelFrame}));

    PictureGroup lines;
    lines.roundEnds = true;
    for (std::size_t i = 0; i < laps.size(); ++i)
        if (i != fastest) lines.elements.push_back(Element(LapLine(laps[i], fit, range)));
    if (fastest < laps.size())  // on top
        lines.elements.push_back(Element(LapLine(laps[fastest], fit, range)));
    out.push_back(Element(std::move(lines)));

    if (fit.any) {
        if (auto bar = ScaleBarOf(fit)) out.push_back(Element(std::move(*bar)));
    } else {
        out.push_back(Element(Text(kPlotX + kPlotW / 2, kPlotY + kPlotH / 2, 18,
                                   "表示できる走行データがありません", false, TextAnchor::Middle)));
    }
    out.push_back(Element(NorthArrowOfMap()));
    out.push_back(Element(Text(kPanelX, 48, 22, "走行ライン", true)));
    AddLegend(out, range);
    AddCaptions(out, laps, fastest);
    return picture;
}

std::string RacingLineSvg(const std::vector<RacingLineLap>& laps) {
    return PictureSvg(RacingLinePicture(laps));
}
