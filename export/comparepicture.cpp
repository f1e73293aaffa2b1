#include "export/comparepicture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "export/mapexports.h"
#include "text/numtext.h"

namespace {

constexpr double kLeft = 72, kRight = 1176;  // the panels' frame
constexpr double kPlotW = kRight - kLeft;
constexpr double kPanelsTop = 72;
constexpr double kPanelGap = 30;  // room for the lower panel's title
constexpr double kRowH = 18;      // of the split table
constexpr double kBottomMargin = 14;

constexpr Colour kGrid = {0xe0, 0xe0, 0xdc};
constexpr Colour kSplitLine = {0x80, 0x80, 0x80};

// Okabe and Ito's eight colours, told apart with any colour vision; yellow,
// the faintest on white, last.
constexpr std::array<Colour, 8> kPalette = {{{0x00, 0x72, 0xb2},
                                             {0xd5, 0x5e, 0x00},
                                             {0x00, 0x9e, 0x73},
                                             {0xcc, 0x79, 0xa7},
                                             {0x56, 0xb4, 0xe9},
                                             {0xe6, 0x9f, 0x00},
                                             {0x00, 0x00, 0x00},
                                             {0xf0, 0xe4, 0x42}}};

// Beyond the palette, each further round of eight laps has its own dash.
std::vector<double> DashOf(std::size_t lap) {
    switch (lap / kPalette.size() % 3) {
        case 1:
            return {10, 5};
        case 2:
            return {2.5, 4};
        default:
            return {};
    }
}

constexpr double kLapWidth = 1.6, kReferenceWidth = 3.2;

// Beyond these a value is no real speed or time; it is not drawn, so that
// the axes stay readable and every pixel position stays small.
constexpr Extended kMaxSpeedKmh = 100'000;
constexpr Extended kMaxDeltaSec = 100'000;

bool Finite(Extended v) {
    return std::isfinite(v);
}

PictureElement Element(auto item) {
    return PictureElement{std::move(item)};
}

PictureText Text(double x, double y, double size, std::string text, bool bold = false,
                 TextAnchor anchor = TextAnchor::Start) {
    return {x, y, size, bold, anchor, std::move(text)};
}

// An axis over [lo, hi] with ticks every `step`, labelled with `decimals`.
struct Axis {
    Extended lo = 0, hi = 1, step = 1;
    int decimals = 0;
};

// The smallest of 1, 2 or 5 × 10^k (k from -3 to 9) at least `least`;
// exact products and quotients only, so both builds agree to the bit.
void RoundStep(Extended least, Axis& axis) {
    axis.step = 1e9L;
    axis.decimals = 0;
    for (int e = -3; e <= 9; ++e) {
        Extended power = 1;
        for (int i = 0; i < (e < 0 ? -e : e); ++i)
            power *= 10;
        for (const int m : {1, 2, 5}) {
            const Extended step = e < 0 ? m / power : m * power;
            if (step >= least) {
                axis.step = step;
                axis.decimals = e < 0 ? -e : 0;
                return;
            }
        }
    }
}

// An axis holding [lo, hi] on round ticks at least `minPx` apart over
// `px` pixels. `lo` and `hi` are finite and within the kept values.
Axis AxisOf(Extended lo, Extended hi, double px, double minPx) {
    Axis axis;
    if (!(hi > lo)) {
        lo -= 1;
        hi += 1;
    }
    RoundStep((hi - lo) * minPx / px, axis);
    axis.lo = std::floor(lo / axis.step) * axis.step;
    axis.hi = std::ceil(hi / axis.step) * axis.step;
    if (!(axis.hi > axis.lo)) axis.hi = axis.lo + axis.step;
    return axis;
}

// A panel: its frame, and the value axis running upwards in it.
struct Panel {
    double top = 0, height = 0;
    Axis axis;

    Extended Y(Extended v) const {
        return top + height - (v - axis.lo) / (axis.hi - axis.lo) * height;
    }
};

// The tick values of an axis, from lo to hi.
std::vector<Extended> TicksOf(const Axis& axis) {
    std::vector<Extended> ticks;
    const Extended first = std::ceil(axis.lo / axis.step - 1e-9L);
    for (int k = 0; k <= 200; ++k) {
        const Extended v = (first + k) * axis.step;
        if (v > axis.hi + axis.step * 1e-9L) break;
        ticks.push_back(v);
    }
    return ticks;
}

std::string TickText(Extended v, int decimals) {
    std::string s;
    AppendFixed(s, v, decimals);
    return s;
}

// The range of the kept values of one series of every lap.
bool RangeOf(const Comparison& c, std::vector<Extended> ComparedLap::*series, Extended limit,
             Extended& lo, Extended& hi) {
    lo = INFINITY;
    hi = -INFINITY;
    for (const ComparedLap& lap : c.laps)
        for (const Extended v : lap.*series) {
            if (!Finite(v) || std::fabs(v) > limit) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    return lo <= hi;
}

// The distance axis: from 0 to the reference's length.
struct DistanceScale {
    Extended length = 1;
    Extended X(Extended d) const { return kLeft + d / length * kPlotW; }
};

// A lap's series as pieces of line; a missing value ends a piece, a piece
// of one point is drawn as a dot by the round ends.
PicturePath LapLine(const Comparison& c, const std::vector<Extended>& values, Extended limit,
                    const DistanceScale& xs, const Panel& panel, Colour colour,
                    const std::vector<double>& dash, double width) {
    PicturePath path;
    path.stroke = colour;
    path.width = width;
    path.dash = dash;
    bool open = false;
    const std::size_t n = std::min(values.size(), c.distM.size());
    for (std::size_t r = 0; r < n; ++r) {
        const Extended v = values[r];
        const Extended d = c.distM[r];
        if (!Finite(v) || std::fabs(v) > limit || !Finite(d) || d < 0 || d > xs.length) {
            open = false;
            continue;
        }
        const PicturePoint p{static_cast<double>(xs.X(d)), static_cast<double>(panel.Y(v))};
        if (!open) path.pieces.emplace_back();
        path.pieces.back().push_back(p);
        open = true;
    }
    for (auto& piece : path.pieces)
        if (piece.size() == 1) piece.push_back(piece.front());
    return path;
}

void AddPanelFrame(std::vector<PictureElement>& out, const Panel& panel, const DistanceScale& xs,
                   const std::vector<Extended>& distTicks, std::string title) {
    out.push_back(
        Element(PictureRect{kLeft, panel.top, kPlotW, panel.height, kPanelFill, kPanelFrame}));
    PicturePath grid;
    grid.stroke = kGrid;
    grid.width = 1;
    for (const Extended d : distTicks) {
        const auto x = static_cast<double>(xs.X(d));
        grid.pieces.push_back({{x, panel.top}, {x, panel.top + panel.height}});
    }
    for (const Extended v : TicksOf(panel.axis)) {
        const auto y = static_cast<double>(panel.Y(v));
        grid.pieces.push_back({{kLeft, y}, {kRight, y}});
        out.push_back(Element(Text(kLeft - 6, y + 4.5, 12, TickText(v, panel.axis.decimals), false,
                                   TextAnchor::End)));
    }
    out.push_back(Element(std::move(grid)));
    out.push_back(Element(Text(kLeft, panel.top - 8, 14, std::move(title), true)));
}

// Fixed columns of the split table, then one column per split.
constexpr double kSampleX = kLeft, kSampleW = 34;
constexpr double kNoX = kLeft + 44;         // left edge of the data number
constexpr double kTimeRight = kLeft + 230;  // right edge of the lap time
constexpr double kMaxSplitW = 96;

std::int64_t RoundedMs(Extended seconds) {
    return static_cast<std::int64_t>(std::llround(seconds * 1000));
}

bool Showable(Extended seconds) {
    return Finite(seconds) && std::fabs(seconds) < 1e7L;
}

}  // namespace

std::string SplitTimeText(Extended seconds, bool minutes) {
    if (!Showable(seconds)) return "-";
    std::int64_t ms = RoundedMs(seconds);
    std::string s;
    if (ms < 0) {
        s += '-';
        ms = -ms;
    }
    const std::int64_t wholeMinutes = ms / 60'000, rest = ms % 60'000;
    const auto whole = static_cast<std::int32_t>(rest / 1000);
    const auto thousandths = static_cast<std::int32_t>(rest % 1000);
    if (wholeMinutes > 0 || minutes) {
        AppendInt(s, static_cast<std::int32_t>(wholeMinutes));
        s += ':';
        if (whole < 10) s += '0';
    }
    AppendInt(s, whole);
    s += '.';
    if (thousandths < 100) s += '0';
    if (thousandths < 10) s += '0';
    AppendInt(s, thousandths);
    return s;
}

Picture ComparisonPicture(const Comparison& c) {
    Picture picture = StyledPicture(kComparisonWidth, kComparisonHeight);
    auto& out = picture.elements;

    // The title line: what is compared with what, and the laps left out.
    std::string title = "ラップ比較";
    out.push_back(Element(Text(kLeft, 36, 22, title, true)));
    if (c.reference < c.laps.size()) {
        const ComparedLap& ref = c.laps[c.reference];
        out.push_back(Element(Text(kLeft + 130, 36, 15,
                                   "基準 " + ref.dataNumber + "  " + ref.lapTime + "  距離 " +
                                       TickText(Finite(c.lengthM) ? c.lengthM : 0, 0) + " m")));
    }
    if (!c.leftOut.empty()) {
        std::string names;
        for (const LeftOutLap& lap : c.leftOut)
            names += (names.empty() ? "" : ", ") + lap.dataNumber;
        out.push_back(Element(
            Text(kRight, 36, 13, "比較できなかったラップ: " + names, false, TextAnchor::End)));
    }

    // From the bottom: the table, the distance labels, then the two panels.
    const std::size_t splits = c.splitM.size() >= 2 ? c.splitM.size() - 1 : 0;
    const double tableTop =
        kComparisonHeight - kBottomMargin - kRowH * static_cast<double>(c.laps.size() + 2);
    const double panelsBottom = tableTop - 46;
    const double panelsH = panelsBottom - kPanelsTop - kPanelGap;
    Panel speed, delta;
    speed.top = kPanelsTop;
    speed.height = std::floor(panelsH * 0.58);
    delta.top = speed.top + speed.height + kPanelGap;
    delta.height = panelsBottom - delta.top;

    DistanceScale xs;
    if (Finite(c.lengthM) && c.lengthM > 0) xs.length = c.lengthM;
    Axis distAxis;
    RoundStep(xs.length * 80 / kPlotW, distAxis);
    distAxis.lo = 0;
    distAxis.hi = xs.length;
    const std::vector<Extended> distTicks = TicksOf(distAxis);

    Extended lo, hi;
    const bool anySpeed = RangeOf(c, &ComparedLap::speedKmh, kMaxSpeedKmh, lo, hi);
    speed.axis = anySpeed ? AxisOf(lo, hi, speed.height, 36) : AxisOf(0, 100, speed.height, 36);
    const bool anyDelta = RangeOf(c, &ComparedLap::deltaSec, kMaxDeltaSec, lo, hi);
    delta.axis = AxisOf(anyDelta ? std::min<Extended>(lo, 0) : -0.5L,
                        anyDelta ? std::max<Extended>(hi, 0) : 0.5L, delta.height, 28);

    AddPanelFrame(out, speed, xs, distTicks, "速度 (km/h)");
    AddPanelFrame(out, delta, xs, distTicks, "基準とのタイム差 (s)  + は基準より遅い");
    // The delta's zero line.
    {
        PicturePath zero;
        zero.stroke = Colour{0x90, 0x90, 0x90};
        zero.width = 1;
        const auto y = static_cast<double>(delta.Y(0));
        zero.pieces = {{{kLeft, y}, {kRight, y}}};
        out.push_back(Element(std::move(zero)));
    }
    for (const Extended d : distTicks)
        out.push_back(Element(Text(static_cast<double>(xs.X(d)), panelsBottom + 17, 12,
                                   TickText(d, distAxis.decimals), false, TextAnchor::Middle)));
    out.push_back(Element(Text(kRight, panelsBottom + 35, 13, "距離 (m)", false, TextAnchor::End)));

    // The split points across both panels, each split named at the top.
    {
        PicturePath lines;
        lines.stroke = kSplitLine;
        lines.width = 1;
        lines.dash = {5, 4};
        for (std::size_t k = 0; k < splits; ++k) {
            const Extended d = c.splitM[k];
            if (k > 0 && Finite(d) && d > 0 && d < xs.length) {
                const auto x = static_cast<double>(xs.X(d));
                lines.pieces.push_back({{x, speed.top}, {x, delta.top + delta.height}});
            }
            if (Finite(d) && Finite(c.splitM[k + 1])) {
                const Extended mid = std::clamp<Extended>((d + c.splitM[k + 1]) / 2, 0, xs.length);
                std::string name = "区間";
                AppendInt(name, static_cast<std::int32_t>(k + 1));
                out.push_back(Element(Text(static_cast<double>(xs.X(mid)), speed.top + 16, 12,
                                           std::move(name), false, TextAnchor::Middle)));
            }
        }
        if (!lines.pieces.empty()) out.push_back(Element(std::move(lines)));
    }

    // The laps, the reference last so that it lies on top.
    PictureGroup lines;
    lines.roundEnds = true;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < c.laps.size(); ++i)
        if (i != c.reference) order.push_back(i);
    if (c.reference < c.laps.size()) order.push_back(c.reference);
    for (const std::size_t i : order) {
        const ComparedLap& lap = c.laps[i];
        const Colour colour = kPalette[i % kPalette.size()];
        const double width = i == c.reference ? kReferenceWidth : kLapWidth;
        PicturePath v = LapLine(c, lap.speedKmh, kMaxSpeedKmh, xs, speed, colour, DashOf(i), width);
        PicturePath t = LapLine(c, lap.deltaSec, kMaxDeltaSec, xs, delta, colour, DashOf(i), width);
        if (!v.pieces.empty()) lines.elements.push_back(Element(std::move(v)));
        if (!t.pieces.empty()) lines.elements.push_back(Element(std::move(t)));
    }
    out.push_back(Element(std::move(lines)));
    if (c.laps.empty() || (!anySpeed && !anyDelta))
        out.push_back(Element(Text(kLeft + kPlotW / 2, speed.top + speed.height / 2, 18,
                                   "表示できる走行データがありません", false, TextAnchor::Middle)));

    // The split table: a row per lap with its line as the legend, the best
    // time of each split in bold, the ideal lap last.
    const double splitW =
        splits > 0 ? std::min(kMaxSplitW, (kRight - kTimeRight) / static_cast<double>(splits))
                   : kMaxSplitW;
    const auto splitRight = [&](std::size_t k) {
        return kTimeRight + splitW * static_cast<double>(k + 1);
    };
    double y = tableTop + 13;
    out.push_back(Element(Text(kNoX, y, 13, "データ番号", true)));
    out.push_back(Element(Text(kTimeRight, y, 13, "ラップタイム", true, TextAnchor::End)));
    for (std::size_t k = 0; k < splits; ++k) {
        std::string name = "区間";
        AppendInt(name, static_cast<std::int32_t>(k + 1));
        out.push_back(Element(Text(splitRight(k), y, 13, std::move(name), true, TextAnchor::End)));
    }
    {
        PicturePath rule;
        rule.stroke = kPanelFrame;
        rule.width = 1;
        rule.pieces = {{{kLeft, tableTop + kRowH + 0.5}, {kRight, tableTop + kRowH + 0.5}}};
        out.push_back(Element(std::move(rule)));
    }
    PictureGroup samples;
    samples.roundEnds = false;
    for (std::size_t i = 0; i < c.laps.size(); ++i) {
        const ComparedLap& lap = c.laps[i];
        y += kRowH;
        PicturePath sample;
        sample.stroke = kPalette[i % kPalette.size()];
        sample.width = i == c.reference ? kReferenceWidth : kLapWidth;
        sample.dash = DashOf(i);
        sample.pieces = {{{kSampleX, y - 4.5}, {kSampleX + kSampleW, y - 4.5}}};
        samples.elements.push_back(Element(std::move(sample)));
        out.push_back(
            Element(Text(kNoX, y, 13, lap.dataNumber + (i == c.reference ? "  基準" : ""))));
        out.push_back(Element(Text(kTimeRight, y, 13, lap.lapTime, false, TextAnchor::End)));
        for (std::size_t k = 0; k < splits && k < lap.splitSec.size(); ++k) {
            const Extended s = lap.splitSec[k];
            const Extended best = k < c.bestSplitSec.size() ? c.bestSplitSec[k] : Extended(NAN);
            const bool isBest = Showable(s) && Showable(best) && RoundedMs(s) == RoundedMs(best);
            out.push_back(
                Element(Text(splitRight(k), y, 13, SplitTimeText(s), isBest, TextAnchor::End)));
        }
    }
    out.push_back(Element(std::move(samples)));
    y += kRowH;
    {
        PicturePath rule;
        rule.stroke = kPanelFrame;
        rule.width = 1;
        rule.pieces = {{{kLeft, y - kRowH + 4.5}, {kRight, y - kRowH + 4.5}}};
        out.push_back(Element(std::move(rule)));
    }
    out.push_back(Element(Text(kNoX, y, 13, "理想ラップ", true)));
    out.push_back(Element(
        Text(kTimeRight, y, 13, SplitTimeText(c.idealLapSec, true), true, TextAnchor::End)));
    for (std::size_t k = 0; k < splits && k < c.bestSplitSec.size(); ++k)
        out.push_back(Element(
            Text(splitRight(k), y, 13, SplitTimeText(c.bestSplitSec[k]), false, TextAnchor::End)));
    return picture;
}

ComparisonOutcome ExportComparisonSvg(const std::vector<LapSource>& laps, const std::string& target,
                                      const CompareOptions& options) {
    return CompareLapSources(laps, options, [&target](const Comparison& comparison) {
        WriteFileAtomically(target, PictureSvg(ComparisonPicture(comparison)));
    });
}
