// Laps compared with a reference lap over its distance: each lap's speed and
// the time it won or lost at every point of the reference's path, split
// times and the ideal lap of the best splits. The result is a plain value
// that the CSV and the picture are both made from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/overlay.h"
#include "lapdata/lap.h"
#include "text/extended.h"

inline constexpr std::size_t kMaxComparedLaps = 20;
inline constexpr int kDefaultSplits = 4;
inline constexpr int kMaxSplits = 10;

// Metres of reference distance between the rows of the series.
inline constexpr Extended kCompareStepM = 5;

// What the comparison takes of one sample.
struct ComparePoint {
    Extended lat = 0, lon = 0;  // degrees
    Extended elapsedSec = 0;    // since the start of the lap
    Extended speedKmh = 0;
    Extended distKm = 0;  // since the start of the lap
};

// One lap to compare: how the lap list shows it, and its samples.
struct LapToCompare {
    std::string dataNumber;
    std::string lapTime;      // the list's text, "1:52.345"
    std::int64_t lapMs = -1;  // the list's lap time in milliseconds; -1 when it has none
    std::vector<ComparePoint> points;
};

// A loaded lap in the comparison's terms.
LapToCompare LapToCompareOf(const Lap& lap);

// Loads each lap in turn; the labels of those that do not load go to
// `notLoaded`.
std::vector<LapToCompare> LoadLapsToCompare(const std::vector<LapSource>& sources,
                                            std::vector<std::string>& notLoaded);

struct CompareOptions {
    std::optional<std::string> referenceNo;  // the fastest lap when not given
    int splits = kDefaultSplits;             // 1 to kMaxSplits
};

enum class LeftOutReason {
    TooFewSamples,  // the reference without two usable samples or a length
    NotPlaced,      // no sample on the reference's path
};

// Why a lap was left out, for a message after its data number.
const char* LeftOutMessage(LeftOutReason reason);

struct LeftOutLap {
    std::string dataNumber;
    LeftOutReason reason;
};

// A lap as compared. Values are NaN where there is none: more than 20 m
// beyond the lap's first or last placed sample, a sample without a speed,
// or for the delta, no reference time there.
struct ComparedLap {
    std::string dataNumber;
    std::string lapTime;
    std::vector<Extended> speedKmh;  // at each row's distance
    std::vector<Extended> deltaSec;  // time behind the reference there (ahead: negative)
    std::vector<Extended> splitSec;  // one per split
};

struct Comparison {
    std::size_t reference = 0;           // index into laps
    Extended lengthM = 0;                // the reference's last DistKm in metres
    std::vector<Extended> distM;         // the rows: every kCompareStepM from 0, then lengthM
    std::vector<ComparedLap> laps;       // in the order given, those left out not among them
    std::vector<Extended> splitM;        // the split points, 0 to lengthM
    std::vector<Extended> bestSplitSec;  // per split; NaN when no lap has it
    Extended idealLapSec = 0;            // the best splits added; NaN when one is missing
    std::vector<LeftOutLap> leftOut;     // in the order given
};

// Compares `laps` with the one named in the options, or else with the
// fastest by the list's lap time (the first of equals). A reference that
// cannot serve is left out and the fastest of the rest serves. Nothing when
// no lap can be the reference. Callers refuse more than kMaxComparedLaps
// laps (CheckLapCountToCompare).
std::optional<Comparison> CompareLaps(const std::vector<LapToCompare>& laps,
                                      const CompareOptions& options);
