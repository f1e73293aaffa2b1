/*
 * Tests for racing-line pictures, at two levels. Laps are either generated sessions or synthetic
 * straights. RacingLineSvg turns them into SVG, which the fixture writes, lints with xmllint and
 * renders with rsvg-convert; the tests then read PNG pixels or ask xmllint XPath questions of the
 * same file. Other tests skip rendering: they walk the Picture from RacingLinePicture directly,
 * paint it through a painter that checks every number, or list its captions. XPath reads the
 * line.svg that Render last wrote, so it has to follow a Render call in the same test.
 */
#include "export/racingline.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/kit/files.h"
#include "tests/sharekit.h"

namespace {

// Legend ends in the rendered picture: the slowest and the fastest colour.
constexpr int kLegendY = 111, kLegendSlowX = 906, kLegendFastX = 1166;
// Middle of the square plot area: it starts 24 px in and is 852 px wide, so the middle is 24 + 426
// = 450. The histogram crop below uses the same rectangle.
constexpr int kPlotMidX = 24 + 852 / 2, kPlotMidY = 24 + 852 / 2;

class RacingLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skips rather than fails when any one of the three tools is missing, since every check in
        // the fixture needs all of them.
        if (const auto missing = MissingProgram({"xmllint", "rsvg-convert", "convert"}))
            GTEST_SKIP() << *missing << " is not installed (scripts/install-deps.sh)";
    }
    // Writes the picture, checks it is well-formed XML and renders it;
    // returns the PNG's path, empty on failure.
    std::string Render(const std::string& svg, const std::string& what) {
        const std::string svgPath = dir / "line.svg", png = dir / "line.png";
        WriteBytes(svgPath, svg);
        // Removes any PNG left by an earlier case, so a render that exits 0 but writes nothing
        // cannot pass the size check on a stale file.
        std::remove(png.c_str());
        const ProgramRun lint = RunTool("xmllint", {"--noout", svgPath});
        EXPECT_EQ(lint.status, 0) << what << ": " << lint.err;
        const ProgramRun render = RunTool("rsvg-convert", {"-o", png, svgPath});
        EXPECT_EQ(render.status, 0) << what << ": " << render.err;
        // An empty path means failure. The expectations above have already recorded why; most
        // callers assert on the empty result, but the bad-input test ignores it.
        if (lint.status != 0 || render.status != 0) return "";
        EXPECT_GT(ReadBytes(png).size(), 1000u) << what;
        // Only upper-case spellings are looked for here; the extreme-scale test also checks lower
        // case.
        EXPECT_EQ(svg.find("NAN"), std::string::npos) << what;
        EXPECT_EQ(svg.find("INF"), std::string::npos) << what;
        return png;
    }
    // xmllint's answer to an XPath expression, without the line end it adds.
    std::string XPath(const std::string& expr) {
        // Asks about the line.svg from the last Render, not about any SVG string the test holds.
        std::string out = RunTool("xmllint", {"--xpath", expr, dir / "line.svg"}).out;
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

    // Per-test scratch directory; joined with / into the paths of the SVG and PNG.
    ScratchDir dir;
};

// A straight lap from the origin towards (dx, dy) metres, speeds from
// `from` to `to` km/h.
RacingLineLap Straight(std::string dataNumber, double lapSeconds, double dx, double dy, double from,
                       double to, int samples = 201) {
    // Samples are evenly spaced, with f running from 0 to 1, so samples must be at least 2. With
    // 201 samples f steps by 0.005, and sample 100 lies at (dx/2, dy/2) with speed (from + to) /
    // 2.
    RacingLineLap lap;
    lap.dataNumber = std::move(dataNumber);
    lap.date = "2012/05/03";
    lap.startTime = "12:00:00";
    lap.lapTime = "1:00.000";
    lap.topSpeed = "100.00";
    lap.lapSeconds = lapSeconds;
    for (int i = 0; i < samples; ++i) {
        const double f = static_cast<double>(i) / (samples - 1);
        lap.x.push_back(dx * f);
        lap.y.push_back(dy * f);
        lap.speedKmh.push_back(from + (to - from) * f);
    }
    return lap;
}

TEST_F(RacingLineTest, GeneratedSessionRenders) {
    SessionOptions options;
    options.laps = 3;
    const auto laps = GeneratedLaps(options);
    std::vector<RacingLineLap> lines;
    for (const SessionLap& l : laps)
        lines.push_back(l.line);
    const std::string png = Render(RacingLineSvg(lines), "session");
    ASSERT_FALSE(png.empty());
    // The corner pixel shows the white background.
    EXPECT_EQ(PixelHex(png, 3, 3), "#ffffff");
    // The slowest and the fastest colour of the legend both appear on the track.
    const std::string slow = PixelHex(png, kLegendSlowX, kLegendY),
                      fast = PixelHex(png, kLegendFastX, kLegendY);
    // The two legend ends must differ, or finding both on the track below would prove nothing.
    ASSERT_NE(slow, fast);
    // The histogram covers only the plot area, so the legend's own pixels cannot satisfy the
    // search.
    const std::string colours =
        RunTool("convert", {png, "-crop", "852x852+24+24", "-format", "%c", "histogram:info:-"})
            .out;
    for (const std::string& c : {slow, fast}) {
        // PixelHex answers in lower case (the background check expects "#ffffff"), while the
        // histogram is searched in upper case.
        std::string upper = c;
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_NE(colours.find(upper), std::string::npos) << c;
    }
    // One caption per lap, the fastest one marked.
    std::size_t fastest = 0;
    // The fastest lap has the fewest lapSeconds; on a tie the earlier lap is kept.
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (lines[i].lapSeconds < lines[fastest].lapSeconds) fastest = i;
    const std::string marked = XPath("string(//*[local-name()='text'][contains(., '最速')])");
    EXPECT_EQ(marked, lines[fastest].dataNumber + "  " + lines[fastest].lapTime + "  最速");
    // Each lap has one date line ending in " km/h", so three laps give 3.
    EXPECT_EQ(XPath("count(//*[local-name()='text'][contains(., ' km/h')])"), "3");
    EXPECT_NE(XPath("string(//*[local-name()='text'][contains(., '" + lines[0].date + " " +
                    lines[0].startTime + "  最高 " + lines[0].topSpeed + " km/h')])"),
              "");
}

// Orientation, speed colouring and the fastest lap on top, read from the
// rendered pixels: the probe must show the legend's slow or fast end.
TEST_F(RacingLineTest, DrawnNorthUpColouredByTheFastestOnTop) {
    // Each case names a probe pixel and the legend end expected there. A lap running 100 m north
    // from 50 to 150 km/h must be fast near the top (y 45) and slow near the bottom (y 855). In
    // the last two cases two overlapping eastward laps each have a single speed; the pixel at the
    // plot's middle shows whichever lap has fewer lapSeconds, wherever it is listed.
    const struct {
        const char* what;
        std::vector<RacingLineLap> laps;
        int x, y;   // probe
        bool fast;  // expected colour at the probe
    } cases[] = {
        {"north: the fast end at the top",
         {Straight("1", 60, 0, 100, 50, 150)},
         kPlotMidX,
         45,
         true},
        {"north: the slow end at the bottom",
         {Straight("1", 60, 0, 100, 50, 150)},
         kPlotMidX,
         855,
         false},
        {"east: the fast end on the right",
         {Straight("1", 60, 100, 0, 50, 150)},
         855,
         kPlotMidY,
         true},
        {"fastest lap listed first, drawn last",
         {Straight("1", 50, 100, 0, 150, 150), Straight("2", 60, 100, 0, 50, 50)},
         kPlotMidX,
         kPlotMidY,
         true},
        {"fastest lap listed last, drawn last",
         {Straight("1", 60, 100, 0, 150, 150), Straight("2", 50, 100, 0, 50, 50)},
         kPlotMidX,
         kPlotMidY,
         false},
    };
    for (const auto& c : cases) {
        const std::string png = Render(RacingLineSvg(c.laps), c.what);
        ASSERT_FALSE(png.empty()) << c.what;
        // The expected colour is read from the legend of the same render, so the test does not
        // depend on the palette.
        const std::string want = PixelHex(png, c.fast ? kLegendFastX : kLegendSlowX, kLegendY);
        EXPECT_EQ(PixelHex(png, c.x, c.y), want) << c.what;
    }
}

TEST_F(RacingLineTest, OnePointPerPixelAndARoundScaleBar) {
    // 20,000 samples over 100 m: the map is about 824 px wide.
    const std::string svg = RacingLineSvg({Straight("1", 60, 100, 0, 80, 80, 20'000)});
    ASSERT_FALSE(Render(svg, "dense").empty());
    const std::string d = XPath("//*[local-name()='path']/@d");  // every path's steps
    // Counts the relative line-to commands across every path's d attribute.
    const std::size_t points = std::count(d.begin(), d.end(), 'l');
    EXPECT_LE(points, 2u * 830);  // the coloured path and its outline
    EXPECT_GE(points, 2u * 800);
    // The size bound confirms the samples were thinned rather than written out one by one.
    EXPECT_LT(svg.size(), 60'000u);
    EXPECT_EQ(XPath("count(//*[local-name()='text'][. = '20 m'])"), "1");
}

TEST_F(RacingLineTest, BadInputGivesAValidPicture) {
    auto with = [](auto change) {
        // Each case starts from one 50-sample lap, 100 m east and 50 m north at 40 to 120 km/h,
        // and alters it.
        RacingLineLap lap = Straight("0007", 60, 100, 50, 40, 120, 50);
        change(lap);
        return std::vector<RacingLineLap>{lap};
    };
    const struct {
        const char* what;
        std::vector<RacingLineLap> laps;
    } cases[] = {
        {"no laps", {}},
        {"no samples", with([](RacingLineLap& l) { l.x = l.y = l.speedKmh = {}; })},
        {"one sample", with([](RacingLineLap& l) { l.x = {5}, l.y = {5}, l.speedKmh = {90}; })},
        {"not-a-number positions", with([](RacingLineLap& l) { l.x[10] = l.y[30] = NAN; })},
        {"infinite positions",
         with([](RacingLineLap& l) { l.x[0] = INFINITY, l.y[49] = -INFINITY; })},
        {"only infinite positions", with([](RacingLineLap& l) { l.x.assign(50, INFINITY); })},
        {"positions at the ends of the range",
         with([](RacingLineLap& l) { l.x[1] = -1e4000L, l.x[2] = 1e4000L; })},
        {"all at one place", with([](RacingLineLap& l) { l.x.assign(50, 3), l.y.assign(50, -2); })},
        {"one speed", with([](RacingLineLap& l) { l.speedKmh.assign(50, 88); })},
        {"no finite speed", with([](RacingLineLap& l) { l.speedKmh.assign(50, NAN); })},
        {"infinite speeds", with([](RacingLineLap& l) { l.speedKmh[3] = INFINITY; })},
        {"fewer speeds than positions", with([](RacingLineLap& l) { l.speedKmh.resize(7); })},
        {"lap seconds not a number", with([](RacingLineLap& l) { l.lapSeconds = NAN; })},
        {"texts to escape and broken UTF-8", with([](RacingLineLap& l) {
             l.dataNumber = "<a&b>\"'", l.date = "\xff\xfe\x01", l.lapTime = "\xe6\x9c";
         })},
        {"more laps than captions",
         std::vector<RacingLineLap>(40, Straight("9", 60, 10, 10, 1, 2, 3))},
        {"positions spanning more than 1e308 m",
         with([](RacingLineLap& l) { l.x[0] = -1e308L, l.x[49] = 2e308L; })},
        {"positions spanning less than 1e-323 m",
         with([](RacingLineLap& l) { l.x.assign(50, 0), l.y.assign(50, 0), l.x[1] = 1e-324L; })},
    };
    // Each case passes if Render's expectations hold: valid XML, a rendered PNG over 1000 bytes,
    // and no NAN or INF in the SVG.
    for (const auto& c : cases)
        Render(RacingLineSvg(c.laps), c.what);
}

// What a painter is given: finite numbers only, whatever the laps.
struct FiniteCheck : PlainPainter {
    // Counts paths and texts; every coordinate and width handed over is expected to be finite.
    int paths = 0, texts = 0;
    void Number(double v) { EXPECT_TRUE(std::isfinite(v)) << v; }
    void Rect(const PictureRect& r) override {
        for (double v : {r.x, r.y, r.width, r.height})
            Number(v);
    }
    void Path(const PicturePath& path, bool) override {
        ++paths;
        Number(path.width);
        for (const auto& piece : path.pieces)
            for (const PicturePoint& p : piece)
                Number(p.x), Number(p.y);
    }
    void Dot(const PictureDot& d) override { Number(d.centre.x), Number(d.centre.y); }
    void Text(const PictureText& t) override {
        ++texts;
        Number(t.x), Number(t.y);
    }
};

// Laps whose fitted scale is far out of the scale bar's lengths (found by a
// fuzzer under UndefinedBehaviorSanitizer): the map is drawn, without a bar.
TEST(RacingLinePicture, ExtremeScalesHaveNoScaleBar) {
    // 20 samples spread linearly in x from `from` to `to`, with y left at 0. For example,
    // across(0, 0.01L) steps by 0.01/19 m.
    auto across = [](Extended from, Extended to) {
        RacingLineLap lap = Straight("0001", 60, 0, 0, 40, 120, 20);
        for (std::size_t i = 0; i < lap.x.size(); ++i)
            lap.x[i] = from + (to - from) * static_cast<Extended>(i) / 19;
        return std::vector<RacingLineLap>{lap};
    };
    const struct {
        const char* what;
        std::vector<RacingLineLap> laps;
        const char* bar;  // its label, or nothing
    } cases[] = {
        {"1e309 m", across(0, 1e309L), nullptr},
        {"from -1e308 m to 1e308 m", across(-1e308L, 1e308L), nullptr},
        {"1e4000 m", across(-1e4000L, 1e4000L), nullptr},
        {"1e-323 m", across(0, 1e-323L), nullptr},
        {"1e-4000 m", across(1e-4000L, 3e-4000L), nullptr},
        {"1e-320 m, subnormal as a double", across(0, 1e-320L), nullptr},
        {"1 mm", across(0, 0.001L), nullptr},
        {"1 cm", across(0, 0.01L), "0.002 m"},
        {"10,000 km", across(0, 1e7L), "2000 km"},
        {"100,000 km", across(0, 1e8L), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Builds the Picture without rendering; if there are several ScaleBars, the last one is
        // kept.
        const Picture picture = RacingLinePicture(c.laps);
        const ScaleBar* bar = nullptr;
        for (const PictureElement& e : picture.elements)
            if (const auto* b = std::get_if<ScaleBar>(&e.item)) bar = b;
        if (c.bar) {
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->label.text, c.bar);
            // A bar that is drawn must be between 50 and 180 units long.
            EXPECT_GT(bar->length, 50);
            EXPECT_LE(bar->length, 180);
        } else {
            EXPECT_EQ(bar, nullptr);
        }
        FiniteCheck check;
        PaintPlain(picture, check);
        // At least two paths: the lap's halo and its coloured line.
        EXPECT_GE(check.paths, 2);  // the lap's halo and colour at least
        const std::string svg = PictureSvg(picture);
        for (const char* bad : {"nan", "inf", "NAN", "INF"})
            EXPECT_EQ(svg.find(bad), std::string::npos) << bad;
    }
}

}  // namespace

namespace {

// The caption texts of a picture, in order.
std::vector<std::string> Captions(const Picture& picture) {
    std::vector<std::string> texts;
    for (const PictureElement& e : picture.elements)
        if (const auto* text = std::get_if<PictureText>(&e.item))
            if (text->y >= 186) texts.push_back(text->text);
    return texts;
}

TEST(RacingLinePicture, TheFastestLapIsAlwaysNamed) {
    const struct {
        const char* what;
        // With 40 laps, 14 are captioned and a last line counts the remaining 26. When the fastest
        // is lap 39, it takes the fourteenth place so that it is still named.
        int laps, fastest;       // counted from 1
        std::vector<int> named;  // the laps captioned, in order
        const char* rest;        // the last line, or nothing
    } cases[] = {
        {"all have room", 3, 2, {1, 2, 3}, nullptr},
        {"the fastest among the first",
         40,
         3,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
         "ほか 26 周"},
        {"the fastest far down the list",
         40,
         39,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 39},
         "ほか 26 周"},
    };
    const auto dataNumber = [](int lap) {
        const std::string digits = std::to_string(lap);
        // Pads to four digits, for example 7 becomes "0007" and 39 becomes "0039"; this holds for
        // lap numbers of up to four digits.
        return std::string(4 - digits.size(), '0') + digits;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<RacingLineLap> laps;
        for (int lap = 1; lap <= c.laps; ++lap)
            laps.push_back(Straight(dataNumber(lap), lap == c.fastest ? 50 : 60, 10, 10, 1, 2, 3));
        std::vector<std::string> want;
        for (int lap : c.named) {
            // Every named lap gives two lines: number and lap time, marked if fastest, then date,
            // start time and top speed.
            want.push_back(dataNumber(lap) + "  1:00.000" + (lap == c.fastest ? "  最速" : ""));
            want.push_back("2012/05/03 12:00:00  最高 100.00 km/h");
        }
        if (c.rest) want.push_back(c.rest);
        EXPECT_EQ(Captions(RacingLinePicture(laps)), want);
    }
}

}  // namespace
