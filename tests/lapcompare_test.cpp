// The lap comparison on laps whose delta is known: one generated lap with
// its positions kept and its clock changed, and laps on drawn tracks.
#include "export/lapcompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "export/comparecsv.h"
#include "tests/kit/files.h"
#include "tests/kit/laps.h"
#include "text/error.h"
#include "tools/samplesession.h"

namespace {

// A generated lap of the circuit (a flying lap, cut at the start line).
std::vector<Sample> GeneratedLap(int index = 1, int hz = 20) {
    SessionOptions options;
    options.sampleHz = hz;
    return MakeLapSamples(options, index);
}

LapToCompare ToCompare(const std::vector<Sample>& samples, const std::string& dataNumber) {
    Lap lap = LapOf(samples);
    lap.dataNumber = dataNumber;
    return LapToCompareOf(lap);
}

// The same positions on another clock: `elapsed` gives sample i's new
// elapsed seconds from the old ones.
std::vector<Sample> Reclocked(std::vector<Sample> samples,
                              const std::function<Extended(std::size_t)>& elapsed) {
    const Extended start = samples.front().dateTime;
    std::vector<Extended> times(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        times[i] = elapsed(i);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i].elapsedSec = times[i];
        samples[i].elapsed = static_cast<double>(times[i] / 86400);
        samples[i].dateTime = static_cast<double>(start + times[i] / 86400);
    }
    return samples;
}

// The reference's own time at distance d: its elapsed seconds interpolated
// over its DistKm.
Extended OwnTimeAt(const std::vector<Sample>& lap, Extended d) {
    for (std::size_t i = 1; i < lap.size(); ++i) {
        const Extended d0 = lap[i - 1].distKm * 1000, d1 = lap[i].distKm * 1000;
        if (d <= d1 || i + 1 == lap.size()) {
            const Extended f = std::clamp<Extended>((d - d0) / (d1 - d0), 0, 1);
            return lap[i - 1].elapsedSec + f * (lap[i].elapsedSec - lap[i - 1].elapsedSec);
        }
    }
    return NAN;
}

Comparison Compare(const std::vector<LapToCompare>& laps, CompareOptions options = {}) {
    const auto c = CompareLaps(laps, options);
    if (!c) throw std::runtime_error("nothing compared");
    return *c;
}

TEST(LapCompareTest, CopiesOnAnotherClockLoseExactlyTheTimeAdded) {
    const std::vector<Sample> ref = GeneratedLap();
    const Extended refEnd = ref.back().elapsedSec;
    const Extended lengthM = ref.back().distKm * 1000;
    // Where the clock runs 5 % slow: increments between samples inside 40 %
    // to 60 % of the distance.
    const auto inSlowPart = [&](std::size_t i) {
        return ref[i - 1].distKm * 1000 >= 0.4L * lengthM && ref[i].distKm * 1000 <= 0.6L * lengthM;
    };
    std::vector<Extended> slow(ref.size());
    for (std::size_t i = 1; i < ref.size(); ++i)
        slow[i] =
            slow[i - 1] + (ref[i].elapsedSec - ref[i - 1].elapsedSec) * (inSlowPart(i) ? 1.05L : 1);
    Extended slowFrom = NAN, slowTo = 0;
    for (std::size_t i = 1; i < ref.size(); ++i)
        if (inSlowPart(i)) {
            if (std::isnan(slowFrom)) slowFrom = ref[i - 1].distKm * 1000;
            slowTo = ref[i].distKm * 1000;
        }
    const Extended loss = slow.back() - refEnd;
    ASSERT_GT(loss, 0.5L);

    const Comparison c = Compare({
        ToCompare(ref, "0001"),
        ToCompare(ref, "0002"),
        ToCompare(Reclocked(ref, [&](std::size_t i) { return ref[i].elapsedSec * 1.01L; }), "0003"),
        ToCompare(Reclocked(ref, [&](std::size_t i) { return slow[i]; }), "0004"),
    });
    ASSERT_EQ(c.laps.size(), 4u);
    EXPECT_EQ(c.reference, 0u);  // the first of equal lap times
    EXPECT_EQ(c.lengthM, lengthM);
    ASSERT_GT(c.distM.size(), 800u);
    EXPECT_EQ(c.distM[1], 5);
    EXPECT_EQ(c.distM.back(), lengthM);
    for (std::size_t r = 0; r < c.distM.size(); ++r) {
        SCOPED_TRACE(static_cast<double>(c.distM[r]));
        const Extended d = c.distM[r], own = OwnTimeAt(ref, d);
        EXPECT_EQ(c.laps[0].deltaSec[r], 0);
        EXPECT_NEAR(c.laps[0].speedKmh[r], c.laps[1].speedKmh[r], 1e-9L);
        EXPECT_NEAR(c.laps[1].deltaSec[r], 0, 1e-9L);
        EXPECT_NEAR(c.laps[2].deltaSec[r], 0.01L * own, 1e-9L);
        const Extended delta = c.laps[3].deltaSec[r];
        if (d <= slowFrom)
            EXPECT_NEAR(delta, 0, 1e-9L);
        else if (d >= slowTo)
            EXPECT_NEAR(delta, loss, 1e-9L);
        else
            EXPECT_TRUE(delta >= -1e-9L && delta <= loss + 1e-9L) << delta;
    }
    EXPECT_NEAR(c.laps[2].deltaSec.back(), 0.01L * refEnd, 1e-9L);

    // Four splits: the copy's equal the reference's; the 5 % lies in the
    // second and third; the ideal lap is the reference's.
    ASSERT_EQ(c.splitM.size(), 5u);
    EXPECT_EQ(c.splitM[2], lengthM / 2);
    Extended refSum = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(c.laps[1].splitSec[k], c.laps[0].splitSec[k], 1e-9L);
        EXPECT_EQ(c.bestSplitSec[k], c.laps[0].splitSec[k]);
        refSum += c.laps[0].splitSec[k];
    }
    EXPECT_NEAR(c.laps[3].splitSec[0], c.laps[0].splitSec[0], 1e-9L);
    EXPECT_GT(c.laps[3].splitSec[1], c.laps[0].splitSec[1] + 0.1L);
    EXPECT_GT(c.laps[3].splitSec[2], c.laps[0].splitSec[2] + 0.1L);
    EXPECT_NEAR(c.laps[3].splitSec[3], c.laps[0].splitSec[3], 1e-9L);
    EXPECT_NEAR(c.idealLapSec, refSum, 1e-9L);
    EXPECT_NEAR(refSum, refEnd, 1e-9L);
}

TEST(LapCompareTest, OneHertzCopyStaysWithinAQuarterSecond) {
    const std::vector<Sample> ref = GeneratedLap();
    std::vector<Sample> sparse;
    for (std::size_t i = 0; i < ref.size(); i += 20)
        sparse.push_back(ref[i]);
    if ((ref.size() - 1) % 20 != 0) sparse.push_back(ref.back());  // the file ends at the line
    const Comparison c = Compare({ToCompare(ref, "0001"), ToCompare(sparse, "0002")});
    ASSERT_EQ(c.laps.size(), 2u);
    Extended worst = 0;
    for (const Extended delta : c.laps[1].deltaSec) {
        ASSERT_TRUE(std::isfinite(delta));
        worst = std::max(worst, std::fabs(delta));
    }
    EXPECT_LE(worst, 0.25L);
    EXPECT_GT(worst, 0.0005L);  // the chords do cut the corners
    EXPECT_NEAR(c.laps[1].deltaSec.back(), 0, 0.0005L);
}

TEST(LapCompareTest, TwoLapsDifferAtTheFinishByTheirLapTimes) {
    // Each lap file starts and ends at its own sample next to the line, so
    // the delta is known to one sample interval (0.05 s).
    const std::vector<Sample> a = GeneratedLap(1), b = GeneratedLap(2), d = GeneratedLap(3);
    const std::vector<LapToCompare> laps = {ToCompare(a, "0002"), ToCompare(b, "0003"),
                                            ToCompare(d, "0004")};
    ASSERT_NE(laps[0].lapMs, laps[1].lapMs);
    const std::size_t fastest = static_cast<std::size_t>(
        std::min_element(laps.begin(), laps.end(),
                         [](const auto& x, const auto& y) { return x.lapMs < y.lapMs; }) -
        laps.begin());
    for (std::size_t named = 0; named <= laps.size(); ++named) {
        CompareOptions options;
        if (named < laps.size()) options.referenceNo = laps[named].dataNumber;
        const Comparison c = Compare(laps, options);
        const std::size_t ref = named < laps.size() ? named : fastest;
        SCOPED_TRACE(ref);
        ASSERT_EQ(c.laps.size(), 3u);
        EXPECT_EQ(c.reference, ref);
        for (std::size_t k = 0; k < laps.size(); ++k) {
            const Extended expected = static_cast<Extended>(laps[k].lapMs - laps[ref].lapMs) / 1000;
            EXPECT_NEAR(c.laps[k].deltaSec.back(), expected, 0.05L) << k;
            EXPECT_EQ(c.laps[k].lapTime, laps[k].lapTime);
        }
        // Splits add up to the time from the start to the finish.
        for (const ComparedLap& lap : c.laps) {
            Extended sum = 0;
            for (std::size_t s = 0; s < lap.splitSec.size(); ++s) {
                sum += lap.splitSec[s];
                EXPECT_LE(c.bestSplitSec[s], lap.splitSec[s]);
            }
            EXPECT_GE(sum, c.idealLapSec);
        }
    }
}

TEST(LapCompareTest, IdealLapTakesTheBestSplitOfEachLap) {
    const std::vector<Sample> ref = GeneratedLap();
    const Extended half = ref.back().distKm / 2;
    // Faster in the first half, slower in the second, and the other way round.
    const auto twoPace = [&](Extended first, Extended second) {
        std::vector<Extended> t(ref.size());
        for (std::size_t i = 1; i < ref.size(); ++i)
            t[i] = t[i - 1] + (ref[i].elapsedSec - ref[i - 1].elapsedSec) *
                                  (ref[i].distKm <= half ? first : second);
        return Reclocked(ref, [t](std::size_t i) { return t[i]; });
    };
    CompareOptions options;
    options.splits = 2;
    const Comparison c = Compare(
        {ToCompare(twoPace(0.99L, 1.01L), "0001"), ToCompare(twoPace(1.01L, 0.99L), "0002")},
        options);
    ASSERT_EQ(c.bestSplitSec.size(), 2u);
    EXPECT_EQ(c.bestSplitSec[0], c.laps[0].splitSec[0]);
    EXPECT_EQ(c.bestSplitSec[1], c.laps[1].splitSec[1]);
    EXPECT_EQ(c.idealLapSec, c.laps[0].splitSec[0] + c.laps[1].splitSec[1]);
    EXPECT_LT(c.idealLapSec, c.laps[0].splitSec[0] + c.laps[0].splitSec[1] - 0.5L);
    EXPECT_LT(c.idealLapSec, c.laps[1].splitSec[0] + c.laps[1].splitSec[1] - 0.5L);
}

// Drawn tracks: metres east and north of a point, driven at constant speed.
constexpr double kLat0 = 35.3702, kLon0 = 138.927;
constexpr double kEarthRadius = 6367444.5;
constexpr double kPi = 3.14159265358979323846;

struct Xy {
    double x, y;
};

// Out along y = 0, a hairpin of radius 10 m, back along y = 20.
constexpr double kStraight = 300, kHairpinRadius = 10;
const double kTrackLength = 2 * kStraight + kPi * kHairpinRadius;

Xy OnParallelStraights(double s) {
    if (s <= kStraight) return {s, 0};
    const double turn = (s - kStraight) / kHairpinRadius;
    if (turn <= kPi)
        return {kStraight + kHairpinRadius * std::sin(turn),
                kHairpinRadius - kHairpinRadius * std::cos(turn)};
    return {kStraight - (s - kStraight - kPi * kHairpinRadius), 2 * kHairpinRadius};
}

// A lap of the track at `speed` m/s sampled at `hz`, its positions moved by
// `shift` (metres, by distance along the track).
std::vector<Sample> TrackLap(double speed, int hz, const std::function<Xy(double)>& shift,
                             double length = kTrackLength, double clock = 1) {
    std::vector<Sample> lap;
    const DateTime start = At(2024, 5, 3, 14, 0, 0);
    const double cosLat = std::cos(kLat0 / 180 * kPi);
    for (int i = 0;; ++i) {
        const double s = std::min(length, speed * i / hz);
        const Xy p = OnParallelStraights(s), q = shift(s);
        const double t = s / speed * clock;
        Sample sample =
            MakeSample(start + t / 86400, kLat0 + (p.y + q.y) / kEarthRadius * 180 / kPi,
                       kLon0 + (p.x + q.x) / (kEarthRadius * cosLat) * 180 / kPi, speed * 3.6, t);
        sample.distKm = s / 1000;
        lap.push_back(sample);
        if (s == length) return lap;
    }
}

Xy NoShift(double) {
    return {0, 0};
}

TEST(LapCompareTest, LapsStayOnTheirOwnPartOfTheTrack) {
    // Back along the second straight 12 m off the line, nearer the first
    // straight than its own: only the forward search keeps it there.
    const double back = kStraight + kPi * kHairpinRadius;
    const auto offLine = [back](double s) -> Xy {
        if (s <= back + 5) return {0, 0};
        return {0, -12 * std::min(1.0, (s - back - 5) / 30)};
    };
    // A pit lane 80 m off the first straight for 150 m: interpolated across.
    const auto pitLane = [](double s) -> Xy { return {0, s > 100 && s < 250 ? -80.0 : 0.0}; };
    const Comparison c = Compare({ToCompare(TrackLap(40, 20, NoShift), "0001"),
                                  ToCompare(TrackLap(40, 10, offLine, kTrackLength, 1.01), "0002"),
                                  ToCompare(TrackLap(40, 20, pitLane), "0003")});
    ASSERT_EQ(c.laps.size(), 3u);
    ASSERT_TRUE(c.leftOut.empty());
    for (std::size_t r = 0; r < c.distM.size(); ++r) {
        SCOPED_TRACE(static_cast<double>(c.distM[r]));
        EXPECT_NEAR(c.laps[1].deltaSec[r], 0.01L * c.distM[r] / 40, 1e-6L);
        EXPECT_NEAR(c.laps[2].deltaSec[r], 0, 1e-6L);
        EXPECT_NEAR(c.laps[2].speedKmh[r], 144, 1e-6L);
    }
}

TEST(LapCompareTest, LapsEndingEarlyHoldTwentyMetres) {
    // From 32 m to 588 m: held for 20 m beyond, then no values.
    std::vector<Sample> part;
    for (const Sample& s : TrackLap(40, 20, NoShift))
        if (s.distKm * 1000 >= 31 && s.distKm * 1000 <= 589) part.push_back(s);
    const Comparison c =
        Compare({ToCompare(TrackLap(40, 20, NoShift), "0001"), ToCompare(part, "0002")});
    for (std::size_t r = 0; r < c.distM.size(); ++r) {
        const Extended d = c.distM[r];
        const bool held = d >= 32 - 20 && d <= 588 + 20;
        EXPECT_EQ(std::isfinite(c.laps[1].deltaSec[r]), held) << static_cast<double>(d);
        EXPECT_EQ(std::isfinite(c.laps[1].speedKmh[r]), held) << static_cast<double>(d);
    }
}

TEST(LapCompareTest, BadLapsAreNamedAndLeftOut) {
    const std::vector<Sample> good = TrackLap(40, 20, NoShift);
    const std::vector<Sample> slower = TrackLap(40, 20, NoShift, kTrackLength, 1.02);
    const std::vector<Sample> hairSlower = TrackLap(40, 20, NoShift, kTrackLength, 1.000005);
    const std::vector<Sample> oneSample = {good[5]};  // lap time 0: the fastest
    const std::vector<Sample> elsewhere = TrackLap(
        40, 20,
        [](double) {
            return Xy{0, 5000};
        },
        kTrackLength, 1.05);              // another track
    std::vector<Sample> broken = slower;  // positions that are no numbers
    for (std::size_t i = 0; i < broken.size(); i += 3) {
        broken[i].lat = i % 2 ? NAN : INFINITY;
        broken[i].lon = i % 2 ? -INFINITY : NAN;
    }
    broken[1].elapsedSec = NAN;
    broken[2].speed = NAN;
    std::vector<Sample> brokenStart = good;  // the reference's first position unknown
    brokenStart[0].lat = NAN;
    brokenStart[1].lon = 1e4000L;

    const struct {
        const char* what;
        std::vector<std::vector<Sample>> laps;
        std::optional<std::string> named;
        std::size_t reference;  // index into the laps compared
        std::vector<std::pair<std::string, LeftOutReason>> leftOut;
    } cases[] = {
        {"one sample, fastest",
         {slower, oneSample, good},
         {},
         1,
         {{"0002", LeftOutReason::TooFewSamples}}},
        {"one sample, named",
         {slower, oneSample, good},
         "0002",
         1,
         {{"0002", LeftOutReason::TooFewSamples}}},
        {"named unknown", {slower, good}, "0009", 1, {}},
        // 0.08 ms slower shows the same lap time: the first of equals serves.
        {"same lap time shown", {hairSlower, good}, {}, 0, {}},
        {"named", {slower, good}, "0001", 0, {}},
        {"another track", {elsewhere, slower, good}, {}, 1, {{"0001", LeftOutReason::NotPlaced}}},
        {"positions no numbers", {broken, good}, {}, 1, {}},
        {"reference without a first position", {slower, brokenStart}, {}, 1, {}},
        {"no samples", {{}, good}, {}, 0, {{"0001", LeftOutReason::NotPlaced}}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        std::vector<LapToCompare> laps;
        for (std::size_t k = 0; k < t.laps.size(); ++k)
            laps.push_back(ToCompare(t.laps[k], "000" + std::to_string(k + 1)));
        CompareOptions options;
        options.referenceNo = t.named;
        const Comparison c = Compare(laps, options);
        std::vector<std::pair<std::string, LeftOutReason>> leftOut;
        for (const LeftOutLap& lap : c.leftOut)
            leftOut.push_back({lap.dataNumber, lap.reason});
        EXPECT_EQ(leftOut, t.leftOut);
        ASSERT_EQ(c.laps.size() + c.leftOut.size(), laps.size());
        EXPECT_EQ(c.reference, t.reference);
        for (const ComparedLap& lap : c.laps) {
            // Never a value that is no number; every row of the good laps has one.
            std::string line;
            for (std::size_t r = 0; r < c.distM.size(); ++r) {
                line.clear();
                AppendComparisonCsvRow(line, c, r);
                ASSERT_EQ(line.find_first_not_of("0123456789.,-"), std::string::npos) << line;
                EXPECT_TRUE(std::isfinite(lap.deltaSec[r])) << lap.dataNumber << " " << line;
            }
        }
    }
    EXPECT_FALSE(CompareLaps({}, {}));
    // Positions beyond the poles or the date line are no places.
    std::vector<Sample> offEarth = good;
    for (Sample& s : offEarth)
        s.lat += 100;
    EXPECT_FALSE(CompareLaps({ToCompare(offEarth, "0001")}, {}));
    EXPECT_FALSE(CompareLaps({ToCompare(oneSample, "0001"), ToCompare({}, "0002")}, {}));
}

TEST(LapCompareTest, CsvBytes) {
    // 47.3 m: rows every 5 m, then the last at the length. 0005 is a hair
    // ahead (its cells show 0.000, never -0.000) and 0007 stops after 20 m.
    ScratchDir dir;
    const auto write = [&dir](const std::string& no, const std::vector<Sample>& lap) {
        WriteBytes(dir / ("Temp" + no + ".dtb"), LapBytes(lap));
        return LapSource{no, dir / ("Temp" + no + ".dtb")};
    };
    std::vector<Sample> part = TrackLap(9, 5, NoShift, 47.3, 1.0);
    part.resize(11);
    const std::vector<LapSource> laps = {
        write("0003", TrackLap(10, 5, NoShift, 47.3)),
        write("0005", TrackLap(10, 5, NoShift, 47.3, 0.99999)),
        write("0007", part),
        {"0009", dir / "Temp0009.dtb"},  // missing
    };
    CompareOptions options;
    options.referenceNo = "0003";
    const ComparisonOutcome outcome = ExportComparisonCsv(laps, dir / "cmp.csv", options);
    EXPECT_EQ(outcome.exported.status, ExportStatus::Written);
    EXPECT_EQ(outcome.exported.skipped, std::vector<std::string>{"0009"});
    EXPECT_TRUE(outcome.leftOut.empty());
    EXPECT_EQ(ReadBytes(dir / "cmp.csv"),
              ReadBytes(std::string(TEST_DATA_DIR) + "/expected-compare.csv"));

    // More than twenty laps are refused before any is loaded.
    EXPECT_THROW(
        ExportComparisonCsv(std::vector<LapSource>(21, laps[0]), dir / "many.csv", options), Error);
    std::vector<LapSource> none = {laps[3]};
    EXPECT_EQ(ExportComparisonCsv(none, dir / "none.csv", options).exported.status,
              ExportStatus::NoLapLoaded);
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"Temp0003.dtb", "Temp0005.dtb",
                                                                   "Temp0007.dtb", "cmp.csv"}));
}

}  // namespace
