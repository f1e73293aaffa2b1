// The comparison's picture: one style per lap in both panels and the
// table, the split table's bold bests and ideal lap, round ticks, and a
// well-formed picture for any comparison.
#include "export/comparepicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "tests/kit/files.h"
#include "tests/kit/laps.h"
#include "tests/sharekit.h"
#include "tools/samplesession.h"

namespace {

// The generated session's laps 1 to `count`; the laps differ in pace.
std::vector<LapToCompare> SessionLaps(int count, int hz = 5) {
    SessionOptions options;
    options.sampleHz = hz;
    std::vector<LapToCompare> laps;
    for (int i = 1; i <= count; ++i) {
        Lap lap = LapOf(MakeLapSamples(options, i));
        // Padded to four digits by keeping the last four characters: 3 gives "0003", and 10 gives
        // "00010", then "0010".
        lap.dataNumber = "000" + std::to_string(i);
        lap.dataNumber = lap.dataNumber.substr(lap.dataNumber.size() - 4);
        laps.push_back(LapToCompareOf(lap));
    }
    return laps;
}

// The laps' lines: the one group of paths with round ends.
const PictureGroup& LinesOf(const Picture& picture) {
    // The first group with round ends is returned; a picture without one throws, which fails the
    // calling test.
    for (const PictureElement& e : picture.elements)
        if (const auto* g = std::get_if<PictureGroup>(&e.item); g && g->roundEnds) return *g;
    throw std::runtime_error("no lines");
}

std::vector<PictureText> TextsOf(const Picture& picture) {
    std::vector<PictureText> texts;
    for (const PictureElement& e : picture.elements)
        if (const auto* t = std::get_if<PictureText>(&e.item)) texts.push_back(*t);
    return texts;
}

// The value axis labels left of the panels, top to bottom.
std::vector<PictureText> TickLabels(const Picture& picture) {
    std::vector<PictureText> ticks;
    // Labels are recognised by their end anchor at x 66, so a label moved anywhere else drops out
    // of every tick check.
    for (const PictureText& t : TextsOf(picture))
        if (t.anchor == TextAnchor::End && t.x == 66) ticks.push_back(t);
    return ticks;
}

// Every number a painter is handed is finite and near the picture.
struct BoundsCheck : PlainPainter {
    // Counts of painted paths and texts, read after painting to check that something was drawn.
    int paths = 0, texts = 0;
    void Near(double x, double y) {
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y)) << x << " " << y;
        EXPECT_LT(std::fabs(x), 5000) << x;
        EXPECT_LT(std::fabs(y), 5000) << y;
    }
    // Only the corner at x plus width and y plus height is checked.
    void Rect(const PictureRect& r) override { Near(r.x + r.width, r.y + r.height); }
    void Path(const PicturePath& path, bool) override {
        ++paths;
        for (const auto& piece : path.pieces)
            for (const PicturePoint& p : piece)
                Near(p.x, p.y);
    }
    void Dot(const PictureDot& d) override { Near(d.centre.x, d.centre.y); }
    void Text(const PictureText& t) override {
        ++texts;
        Near(t.x, t.y);
        // The text is also searched for the spellings that a printed NaN or infinity would take.
        for (const char* bad : {"nan", "inf", "NAN", "INF"})
            EXPECT_EQ(t.text.find(bad), std::string::npos) << t.text;
    }
};

TEST(ComparisonPicture, EachLapKeepsOneStyleInBothPanelsAndTheTable) {
    CompareOptions options;
    options.referenceNo = "0003";
    options.splits = 5;
    const auto c = CompareLaps(SessionLaps(10), options);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->laps.size(), 10u);
    // Data number 0003 is the third of the ten generated laps, so the reference index is 2.
    ASSERT_EQ(c->reference, 2u);
    const Picture picture = ComparisonPicture(*c);
    EXPECT_EQ(picture.width, 1200);
    EXPECT_EQ(picture.height, 900);

    // Two paths per lap (speed, delta), the reference last and thicker.
    const PictureGroup& lines = LinesOf(picture);
    // Ten laps with a speed path and a delta path each give twenty elements, with the pair for lap
    // k at 2k and 2k+1.
    ASSERT_EQ(lines.elements.size(), 20u);
    std::set<std::pair<std::string, std::vector<double>>> styles;
    for (std::size_t k = 0; k < 10; ++k) {
        const auto& speed = std::get<PicturePath>(lines.elements[2 * k].item);
        const auto& delta = std::get<PicturePath>(lines.elements[2 * k + 1].item);
        EXPECT_TRUE(*speed.stroke == *delta.stroke);
        EXPECT_EQ(speed.dash, delta.dash);
        EXPECT_EQ(speed.width, delta.width);
        // Only the last pair, the reference's, is wider than 2.
        EXPECT_EQ(speed.width > 2, k == 9) << k;
        const Colour s = *speed.stroke;
        // A style is the colour's three channels plus the dash pattern, so ten distinct entries
        // mean no two laps look alike.
        styles.insert({{char(s.r), char(s.g), char(s.b)}, speed.dash});
        // Every row of the lap is drawn: no piece breaks.
        EXPECT_EQ(speed.pieces.size(), 1u);
    }
    EXPECT_EQ(styles.size(), 10u);  // laps 1 and 9 share a colour, not a dash

    // The table's line samples repeat the styles, in the laps' order.
    const PictureGroup* samples = nullptr;
    // The loop keeps overwriting, so the last group without round ends is taken as the table's
    // samples.
    for (const PictureElement& e : picture.elements)
        if (const auto* g = std::get_if<PictureGroup>(&e.item); g && !g->roundEnds) samples = g;
    ASSERT_NE(samples, nullptr);
    ASSERT_EQ(samples->elements.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        const auto& sample = std::get<PicturePath>(samples->elements[i].item);
        const std::size_t drawn = i == 2 ? 9 : i < 2 ? i : i - 1;
        const auto& line = std::get<PicturePath>(lines.elements[2 * drawn].item);
        EXPECT_TRUE(*sample.stroke == *line.stroke) << i;
        EXPECT_EQ(sample.dash, line.dash) << i;
        EXPECT_EQ(sample.width, line.width) << i;
    }

    // The best of each split is bold, and only it; the ideal lap's row adds
    // them up.
    const std::vector<PictureText> texts = TextsOf(picture);
    for (std::size_t k = 0; k < 5; ++k) {
        const std::string best = SplitTimeText(c->bestSplitSec[k]);
        int bold = 0;
        for (std::size_t i = 0; i < 10; ++i) {
            const std::string shown = SplitTimeText(c->laps[i].splitSec[k]);
            // A time shared by several laps counts once for each lap that shows it; texts with y
            // of 890 or more are not counted.
            for (const PictureText& t : texts)
                if (t.text == shown && t.bold && t.y < 890) bold += 1;
        }
        EXPECT_GE(bold, 1) << "split " << k << " best " << best;
    }
    int boldSplits = 0;
    // Bold texts with a decimal point are taken as times; the bold column heading is excluded by
    // name.
    for (const PictureText& t : texts)
        if (t.bold && t.text.find('.') != std::string::npos && t.text != "データ番号") ++boldSplits;
    EXPECT_EQ(boldSplits, 5 + 1);  // one best per split, and the ideal lap
    const std::string ideal = SplitTimeText(c->idealLapSec, true);
    bool idealShown = false;
    // The ideal lap's value must be the text right after its label in element order.
    for (std::size_t i = 0; i + 1 < texts.size(); ++i)
        if (texts[i].text == "理想ラップ" && texts[i + 1].text == ideal) idealShown = true;
    EXPECT_TRUE(idealShown) << ideal;

    // Value ticks fall on round steps: 1, 2 or 5 times a power of ten. The
    // lower panel's title parts the speed ticks from the delta ticks.
    double deltaTitleY = 0;
    // If no title matches, deltaTitleY stays 0 and every label falls into the delta column.
    for (const PictureText& t : texts)
        if (t.text.starts_with("基準とのタイム差")) deltaTitleY = t.y;
    std::vector<std::vector<double>> columns(2);
    for (const PictureText& t : TickLabels(picture))
        columns[t.y < deltaTitleY ? 0 : 1].push_back(std::stod(t.text));
    for (auto& values : columns) {
        ASSERT_GE(values.size(), 3u);
        std::sort(values.begin(), values.end());
        // The step is taken from the two smallest values, and every other gap must match it within
        // 1e-9.
        const double step = values[1] - values[0];
        for (std::size_t i = 1; i < values.size(); ++i)
            EXPECT_NEAR(values[i] - values[i - 1], step, 1e-9);
        // The step divided by its power of ten: for 20, log10 gives 1.301, which floors to 1, so
        // 20 / 10 = 2. The 1e-9 keeps a step such as 100 from flooring one power too low when
        // log10 falls just short of 2.
        const double mantissa = step / std::pow(10, std::floor(std::log10(step) + 1e-9));
        EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
                    std::fabs(mantissa - 5) < 1e-9)
            << step;
    }
    EXPECT_GE(columns[0].back(), 100);  // km/h at the speed panel's top
    EXPECT_LE(columns[1].front(), 0);   // the delta axis holds zero
    EXPECT_GE(columns[1].back(), 0);

    BoundsCheck check;
    PaintPlain(picture, check);
}

// Rounding to milliseconds can carry into the minutes (59.9996 shows 1:00.000), a tiny negative
// shows no minus sign, and NaN, infinity and 1e30 each show a dash.
TEST(ComparisonPicture, SplitTimeTexts) {
    const struct {
        Extended seconds;
        const char* text;
    } cases[] = {
        {28.1234L, "28.123"}, {62.3456L, "1:02.346"}, {59.9996L, "1:00.000"}, {0, "0.000"},
        {-0.0004L, "0.000"},  {-1.5L, "-1.500"},      {600, "10:00.000"},     {NAN, "-"},
        {INFINITY, "-"},      {1e30L, "-"},
    };
    // With the second argument true, the minutes are shown even when they are zero.
    EXPECT_EQ(SplitTimeText(5.9L, true), "0:05.900");  // as the lap list shows lap times
    for (const auto& c : cases)
        EXPECT_EQ(SplitTimeText(c.seconds), c.text) << static_cast<double>(c.seconds);
}

// A comparison made by hand: `values` for every lap's speed and delta.
Comparison Handmade(std::size_t laps, std::vector<Extended> dist, std::vector<Extended> values,
                    Extended lengthM, int splits = 4) {
    Comparison c;
    c.lengthM = lengthM;
    c.distM = std::move(dist);
    // Split boundaries run from 0 to lengthM in equal steps: a length of 10 with 4 splits gives 0,
    // 2.5, 5, 7.5 and 10.
    for (int k = 0; k <= splits; ++k)
        c.splitM.push_back(lengthM * k / splits);
    for (std::size_t i = 0; i < laps; ++i) {
        ComparedLap& lap = c.laps.emplace_back();
        lap.dataNumber = std::to_string(1000 + i);
        lap.lapTime = "1:00.000";
        lap.speedKmh = values;
        lap.deltaSec = values;
        // Every lap's split, every best split and each of the ideal lap's splits use lengthM as
        // the time, so the ideal lap is lengthM times splits.
        lap.splitSec.assign(static_cast<std::size_t>(splits), lengthM);
    }
    c.bestSplitSec.assign(static_cast<std::size_t>(splits), lengthM);
    c.idealLapSec = lengthM * splits;
    return c;
}

TEST(ComparisonPicture, AnyComparisonGivesAWellFormedPicture) {
    // The readers where they are installed (not under Wine).
    const bool readers = !MissingProgram({"xmllint", "rsvg-convert"});
    const Extended nan = NAN, inf = INFINITY;
    const Extended huge = std::numeric_limits<Extended>::max();
    const Extended tiny = std::numeric_limits<Extended>::denorm_min();
    // The cases cover an empty comparison, a single row, NaN, infinite, extreme and denormal
    // values and lengths, and more laps and splits than the test above uses.
    std::vector<std::pair<std::string, Comparison>> cases = {
        {"nothing", Comparison{}},
        {"one row", Handmade(1, {0}, {50}, 0)},
        {"all NaN", Handmade(3, {0, 5, 10}, {nan, nan, nan}, 10)},
        {"infinities", Handmade(2, {0, 5, 10}, {inf, -inf, 3}, 10)},
        {"huge values", Handmade(2, {0, 5, 10}, {huge, -huge, 1e12L}, 10)},
        {"tiny range", Handmade(2, {0, 5, 10}, {1, 1 + 1e-15L, 1 + tiny}, 10)},
        {"tiny length", Handmade(2, {0, tiny}, {1, 2}, tiny)},
        {"huge length", Handmade(2, {0, 1e30L}, {1, 2}, 1e30L)},
        {"NaN length", Handmade(2, {0, nan}, {1, 2}, nan, 3)},
        {"twenty laps, ten splits", Handmade(20, {0, 5, 10}, {100, nan, 120}, 10, 10)},
    };
    // Here the sizes disagree: four distances against two values, a reference index of 7 with only
    // three laps, one lap without split times, and only one split boundary left.
    Comparison ragged = Handmade(3, {0, 5, 10, 15}, {1, 2}, 15);
    ragged.reference = 7;
    ragged.laps[1].splitSec.clear();
    ragged.bestSplitSec.resize(1);
    ragged.splitM.resize(1);
    ragged.leftOut = {{"0009", LeftOutReason::NotPlaced}};
    cases.push_back({"ragged", ragged});

    // Odd laps through the comparison itself: two of each, a hair apart.
    const auto odd = [](std::vector<ComparePoint> points) {
        // Both laps share the given points and differ only in data number and by 1 ms in lapMs.
        std::vector<LapToCompare> laps(2);
        for (std::size_t k = 0; k < 2; ++k) {
            laps[k].dataNumber = "000" + std::to_string(k + 1);
            laps[k].lapTime = "0:01.000";
            laps[k].lapMs = 1000 + static_cast<std::int64_t>(k);
            laps[k].points = points;
        }
        const auto c = CompareLaps(laps, {});
        // Each odd case must still be comparable; a failed comparison falls back to an empty one,
        // so the loop still runs.
        EXPECT_TRUE(c);
        return c ? *c : Comparison{};
    };
    const Extended lat = 35.37L, lon = 138.93L;
    // 1e-8 degrees of latitude is about 1.1 mm, at roughly 111 km per degree.
    cases.push_back(
        {"two samples 1 mm apart", odd({{lat, lon, 0, 50, 0}, {lat + 1e-8L, lon, 1, 60, 1e-6L}})});
    cases.push_back({"huge speeds and times", odd({{lat, lon, 0, huge, 0},
                                                   {lat + 1e-4L, lon, huge, -huge, 0.011L},
                                                   {lat + 2e-4L, lon, -huge, 1e30L, 0.022L}})});
    cases.push_back({"no speeds", odd({{lat, lon, 0, nan, 0},
                                       {lat + 1e-4L, lon, 1, nan, 0.011L},
                                       {lat + 2e-4L, lon, 2, nan, 0.022L}})});
    // 0.9 degrees of latitude is about 100 km.
    cases.push_back(
        {"100 km in one step", odd({{lat, lon, 0, 100, 0}, {lat + 0.9L, lon, 3600, 100, 100}})});

    ScratchDir dir;
    for (const auto& [what, c] : cases) {
        SCOPED_TRACE(what);
        const Picture picture = ComparisonPicture(c);
        BoundsCheck check;
        PaintPlain(picture, check);
        // More than five texts means titles and labels were painted, even for an empty comparison.
        EXPECT_GT(check.texts, 5);
        const std::string svg = PictureSvg(picture);
        for (const char* bad : {"nan", "inf", "NAN", "INF"})
            EXPECT_EQ(svg.find(bad), std::string::npos) << bad;
        // Without both tools, the SVG is still checked for bad numbers but is neither read nor
        // rendered.
        if (!readers) continue;
        WriteBytes(dir / "c.svg", svg);
        // xmllint exiting with 0 shows the SVG is well-formed XML, and rsvg-convert exiting with 0
        // shows it renders.
        EXPECT_EQ(RunTool("xmllint", {"--noout", dir / "c.svg"}).status, 0);
        EXPECT_EQ(RunTool("rsvg-convert", {"-o", dir / "c.png", dir / "c.svg"}).status, 0);
    }
}

TEST(ComparisonPicture, SvgOfLapFilesIsReadAndRendered) {
    // The test is skipped, naming a missing tool, when xmllint or rsvg-convert is not installed.
    if (const auto missing = MissingProgram({"xmllint", "rsvg-convert"}))
        GTEST_SKIP() << *missing << " is not installed (scripts/install-deps.sh)";
    ScratchDir dir;
    SessionOptions options;
    options.sampleHz = 5;
    std::vector<LapSource> sources;
    for (int i = 1; i <= 3; ++i) {
        const std::string name = "Temp000" + std::to_string(i) + ".dtb";
        // Each lap file holds a generated lap's bytes under a Temp000N.dtb name that matches its
        // data number.
        WriteBytes(dir / name, LapBytes(MakeLapSamples(options, i)));
        sources.push_back({"000" + std::to_string(i), dir / name});
    }
    // No file is written for 0009, so it must appear as the only skipped lap.
    sources.push_back({"0009", dir / "Temp0009.dtb"});  // missing
    const ComparisonOutcome outcome = ExportComparisonSvg(sources, dir / "cmp.svg", {});
    EXPECT_EQ(outcome.exported.status, ExportStatus::Written);
    EXPECT_EQ(outcome.exported.skipped, std::vector<std::string>{"0009"});
    EXPECT_EQ(RunTool("xmllint", {"--noout", dir / "cmp.svg"}).status, 0);
    // An XPath count of the path elements whose stroke width is 3.2, printed by xmllint with a
    // trailing newline.
    const ProgramRun count = RunTool(
        "xmllint",
        {"--xpath", "count(//*[local-name()='path'][@stroke-width='3.2'])", dir / "cmp.svg"});
    EXPECT_EQ(count.out, "3\n");  // the reference's two lines and its table sample
    EXPECT_EQ(RunTool("rsvg-convert", {"-o", dir / "cmp.png", dir / "cmp.svg"}).status, 0);
    EXPECT_GT(ReadBytes(dir / "cmp.png").size(), 10'000u);

    // Nothing to compare: nothing written.
    const ComparisonOutcome none = ExportComparisonSvg({sources[3]}, dir / "none.svg", {});
    EXPECT_EQ(none.exported.status, ExportStatus::NoLapLoaded);
    // The exact listing shows that none.svg was never created and that nothing else was added.
    EXPECT_EQ(FolderEntries(dir.Path()),
              (std::vector<std::string>{"Temp0001.dtb", "Temp0002.dtb", "Temp0003.dtb", "cmp.png",
                                        "cmp.svg"}));
}

}  // namespace
