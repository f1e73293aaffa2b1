// The lap comparison as a picture: speed over the reference's distance
// above, the time behind the reference below, the split points across both
// and a table of split times with the ideal lap. Each lap keeps one colour
// and dash in both panels and in the table, which is the legend.
#pragma once

#include <string>
#include <vector>

#include "export/comparecsv.h"
#include "export/lapcompare.h"
#include "export/picture.h"

// The picture's size in pixels.
constexpr int kComparisonWidth = 1200;
constexpr int kComparisonHeight = 900;

// Any comparison gives a well-formed picture; values that are not finite
// (or beyond any real speed or time) break a lap's line.
Picture ComparisonPicture(const Comparison& comparison);

// A split time as the table shows it: "28.123", "1:02.345"; with
// `minutes`, a lap time as the lap list shows it: "0:58.123". "-" when
// there is none.
std::string SplitTimeText(Extended seconds, bool minutes = false);

// The picture of the laps as SVG into `target`, in its place at once, when
// at least one lap can be compared.
ComparisonOutcome ExportComparisonSvg(const std::vector<LapSource>& laps, const std::string& target,
                                      const CompareOptions& options);
