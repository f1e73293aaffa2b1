/*
 * Turns a lap comparison into CSV and drives the load, compare and hand-off path behind it.
 * CompareLapSources checks the lap count, loads the sources, compares them and passes the
 * comparison to a callback, which ExportComparisonCsv turns into a CSV write. The text is a header
 * with two columns per compared lap, then one row per entry of distM, all sent through a CsvWriter
 * that is committed after the last line.
 */
#include "export/comparecsv.h"

#include <cmath>

#include "export/csvwriter.h"
#include "text/error.h"
#include "text/numtext.h"

namespace {

// A value, or an empty cell where the lap has none.
void AppendCell(std::string& out, Extended value, int decimals) {
    // The comma is written even for a missing value, so later cells keep their columns: a NaN
    // speed followed by a delta of -0.041 gives ",,-0.041".
    out += ',';
    if (std::isfinite(value)) AppendFixed(out, value, decimals);
}

}  // namespace

std::string ComparisonCsvHeader(const Comparison& comparison) {
    std::string header = "Dist";
    for (const ComparedLap& lap : comparison.laps)
        header += ",Spd" + lap.dataNumber + ",Delta" + lap.dataNumber;
    return header;
}

void AppendComparisonCsvRow(std::string& out, const Comparison& comparison, std::size_t row) {
    AppendFixed(out, comparison.distM[row], 1);
    for (const ComparedLap& lap : comparison.laps) {
        // Indexes each lap's series by row, so every series needs at least distM.size() entries.
        AppendCell(out, lap.speedKmh[row], 2);
        AppendCell(out, lap.deltaSec[row], 3);
    }
}

void WriteComparisonCsv(const Comparison& comparison, const std::string& target) {
    CsvWriter out(target);
    out.AddLine(ComparisonCsvHeader(comparison));
    std::string line;
    for (std::size_t row = 0; row < comparison.distM.size(); ++row) {
        line.clear();
        AppendComparisonCsvRow(line, comparison, row);
        out.AddLine(line);
    }
    out.Commit();
}

void CheckLapCountToCompare(std::size_t count) {
    // Exactly kMaxComparedLaps laps pass; only a larger count throws.
    if (count <= kMaxComparedLaps) return;
    std::string message = "比較できるのは ";
    AppendInt(message, static_cast<std::int32_t>(kMaxComparedLaps));
    message += " 周までです。選んだラップは ";
    AppendInt(message, static_cast<std::int32_t>(count));
    message += " 周です。";
    throw Error(message);
}

ComparisonOutcome CompareLapSources(const std::vector<LapSource>& laps,
                                    const CompareOptions& options,
                                    const std::function<void(const Comparison&)>& use) {
    CheckLapCountToCompare(laps.size());
    ComparisonOutcome outcome;
    const std::vector<LapToCompare> loaded = LoadLapsToCompare(laps, outcome.exported.skipped);
    const std::optional<Comparison> comparison = CompareLaps(loaded, options);
    if (comparison) {
        use(*comparison);
        outcome.leftOut = comparison->leftOut;
    } else {
        // Without a comparison `use` is never called, and every loaded lap is reported as left out
        // for too few samples.
        for (const LapToCompare& lap : loaded)
            outcome.leftOut.push_back({lap.dataNumber, LeftOutReason::TooFewSamples});
    }
    // Checked in order: no sources at all, then a comparison made, else NoLapLoaded.
    outcome.exported.status = laps.empty() ? ExportStatus::NothingToExport
                              : comparison ? ExportStatus::Written
                                           : ExportStatus::NoLapLoaded;
    return outcome;
}

ComparisonOutcome ExportComparisonCsv(const std::vector<LapSource>& laps, const std::string& target,
                                      const CompareOptions& options) {
    return CompareLapSources(laps, options, [&target](const Comparison& comparison) {
        WriteComparisonCsv(comparison, target);
    });
}
