// The racing line of chosen laps as a picture: the paths on one map,
// north up, coloured by speed, with a speed legend, a scale bar and a caption
// per lap.
#pragma once

#include <string>
#include <vector>

#include "export/picture.h"
#include "text/extended.h"

struct RacingLineLap {
    // The lap list's texts, shown as they are: "0003", "2024/05/03",
    // "14:07:09", "1:52.345", "187.52".
    std::string dataNumber, date, startTime, lapTime, topSpeed;
    double lapSeconds = 0;       // the smallest finite one is the fastest lap
    std::vector<Extended> x, y;  // metres east / north of the lap's first sample
    std::vector<Extended> speedKmh;
};

// The picture's size in pixels.
constexpr int kRacingLineWidth = 1200;
constexpr int kRacingLineHeight = 900;

// The picture of the laps. Samples without a finite position are left out
// (the path breaks there); samples without a finite speed are drawn grey.
// Any input gives a well-formed picture, also none or empty laps.
Picture RacingLinePicture(const std::vector<RacingLineLap>& laps);
// The picture as an SVG document.
std::string RacingLineSvg(const std::vector<RacingLineLap>& laps);
