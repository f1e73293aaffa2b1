// The lap comparison as CSV for spreadsheets: one row every few metres of
// the reference's distance, each lap's speed and its time against the
// reference there.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "export/lapcompare.h"
#include "export/overlay.h"

// "Dist,Spd0003,Delta0003,Spd0005,Delta0005".
std::string ComparisonCsvHeader(const Comparison& comparison);
// Row `row` without its line end: metres, then km/h and seconds per lap;
// a lap without a value there leaves its cell empty.
void AppendComparisonCsvRow(std::string& out, const Comparison& comparison, std::size_t row);

// The header and every row into `target`, in its place at once.
void WriteComparisonCsv(const Comparison& comparison, const std::string& target);

struct ComparisonOutcome {
    ExportOutcome exported;           // skipped: the laps that did not load
    std::vector<LeftOutLap> leftOut;  // laps that loaded but could not be compared
};

// Refuses more than kMaxComparedLaps laps before loading any.
void CheckLapCountToCompare(std::size_t count);

// Loads the laps, compares them and hands the comparison to `use` when at
// least one lap can be compared.
ComparisonOutcome CompareLapSources(const std::vector<LapSource>& laps,
                                    const CompareOptions& options,
                                    const std::function<void(const Comparison&)>& use);

// Loads the laps, compares them and writes the CSV when at least one lap
// can be compared.
ComparisonOutcome ExportComparisonCsv(const std::vector<LapSource>& laps, const std::string& target,
                                      const CompareOptions& options);
