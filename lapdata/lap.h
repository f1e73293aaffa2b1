// One lap as a value: its samples, its summary and the track values derived
// from them. Whoever loads a lap owns it; loading again reuses its arrays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lapdata/lapfile.h"
#include "text/datetime.h"
#include "text/extended.h"

// Derived values of one sample.
struct TrackPoint {
    Extended speed = 0;            // km/h, copy of the sample's speed
    std::int32_t turnDir = 0;      // +1 left (heading did not grow), -1 right, 0 at the ends
    Extended x = 0;                // metres east of sample 0
    Extended y = 0;                // metres north of sample 0
    Extended radius = 0;           // metres: circle through it and its neighbours; 9999.9 straight
    Extended radiusMed = 0;        // metres: radius after the filter's median stage
    Extended radiusAvg = 0;        // metres: radiusMed averaged, the radius of lateralG
    Extended lateralG = 0;         // G across the path: speed² / radiusAvg, + left, - right
    Extended longitudinalG = 0;    // G along the path from the speed change; - when braking
    Extended radiusSm = 0;         // metres: radiusAvg smoothed; no output reads it
    Extended lateralGSm = 0;       // lateralG smoothed; the overlay's XG is its negative
    Extended longitudinalGSm = 0;  // longitudinalG smoothed; the overlay's YG
};

struct Lap {
    std::string dataNumber;
    std::vector<Sample> samples;    // with the headings recomputed from the positions
    std::vector<TrackPoint> track;  // one per sample
    DateTime lapTime = 0;           // duration in days: elapsed of the last sample
    Extended lapDistKm = 0;
    Extended maxSpeed = 0;
    Extended minSpeed = 0;
    Extended avgSpeed = 0;
    Extended minLat = 0;
    Extended maxLat = 0;
    Extended minLon = 0;
    Extended maxLon = 0;
    Extended minAlt = 0;
    Extended maxAlt = 0;
};
