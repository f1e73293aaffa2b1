#include "lapdata/derive.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <utility>

#include "lapdata/derive_detail.h"
#include "lapdata/trackconst.h"
#include "lapdata/trig.h"

namespace derive_detail {

namespace {

Extended Rad(Extended degrees) {
    return degrees / 180 * kPi;
}

void ZeroFromRadius(TrackPoint& p) {
    p.radius = p.radiusMed = p.radiusAvg = 0;
    p.lateralG = p.longitudinalG = 0;
    p.radiusSm = p.lateralGSm = p.longitudinalGSm = 0;
}

// The values of a median window as unsigned integers in the same order, so
// that sorting needs neither the floating-point unit nor branches: the x87
// exponent word above the 64-bit significand, negative values mirrored
// below the positive ones. Equal values have equal keys, except that -0
// sorts below +0; the windows never hold NaN (the radius clamp replaces it).
__extension__ typedef unsigned __int128 OrderKey;
constexpr OrderKey kPositiveBit = OrderKey(1) << 79;

OrderKey OrderKeyOf(const Extended& value) {
    const ExtendedBits bits = BitsOf(value);
    const OrderKey magnitude = (OrderKey(bits.signExponent & 0x7FFFu) << 64) | bits.significand;
    return (bits.signExponent & 0x8000u) ? kPositiveBit - 1 - magnitude : kPositiveBit | magnitude;
}

// Writes the value of a key into `value`, bit for bit.
void StoreOrderKey(OrderKey key, Extended& value) {
    const bool negative = key < kPositiveBit;
    const OrderKey magnitude = negative ? kPositiveBit - 1 - key : key - kPositiveBit;
    StoreBits({static_cast<std::uint64_t>(magnitude),
               static_cast<std::uint16_t>(static_cast<unsigned>(magnitude >> 64) |
                                          (negative ? 0x8000u : 0u))},
              value);
}

Extended ClampRadius(Extended r) {
    return r <= kStraightRadius ? r : kStraightRadius;
}

// The middle one of five keys, by a selection network: the value a sort of
// the five would put in the middle.
OrderKey MedianOfFive(OrderKey a, OrderKey b, OrderKey c, OrderKey d, OrderKey e) {
    const OrderKey f = std::max(std::min(a, b), std::min(c, d));
    const OrderKey g = std::min(std::max(a, b), std::max(c, d));
    return std::max(std::min(e, f), std::min(std::max(e, f), g));
}

// The median windows of five consecutive radii as they slide along the lap:
// each radius is turned into its key once, not once per window.
struct MedianWindow {
    OrderKey key[5];

    // Takes the radii of samples j - 2 to j + 1; Median5 of j adds j + 2.
    MedianWindow(const std::vector<TrackPoint>& track, std::size_t j) {
        for (int k = 1; k < 5; ++k)
            key[k] = OrderKeyOf(track[j - 3 + k].radius);
    }
    Extended Median5(const std::vector<TrackPoint>& track, std::size_t j) {
        for (int k = 0; k < 4; ++k)
            key[k] = key[k + 1];
        key[4] = OrderKeyOf(track[j + 2].radius);
        Extended median;
        StoreOrderKey(MedianOfFive(key[0], key[1], key[2], key[3], key[4]), median);
        return median;
    }
};

Extended Median3(Extended a, Extended b, Extended c) {
    Extended w[3] = {a, b, c};
    SortWindow(w, 3);
    return w[1];
}

// The centre of five radii strictly below the four others.
bool IsDip(const std::vector<TrackPoint>& track, std::size_t j) {
    const Extended r = track[j].radius;
    return r < track[j - 2].radius && r < track[j - 1].radius && r < track[j + 1].radius &&
           r < track[j + 2].radius;
}

// The final smoothing of one source field into its target at inner sample i.
template <class Field>
void SmoothAt(std::vector<TrackPoint>& track, std::size_t count, FilterMode mode, std::size_t i,
              Field source, Field target) {
    if (mode == FilterMode::Coarse)
        track[i].*target = track[i].*source;
    else if (i == 1)
        track[i].*target = (track[1].*source + track[2].*source) / 2;
    else if (i == count - 2)
        track[i].*target = (track[count - 2].*source + track[count - 3].*source) / 2;
    else
        track[i].*target = (track[i].*source + track[i - 1].*source + track[i + 1].*source) / 3;
}

}  // namespace

std::int32_t TurnDirOf(Extended previous, Extended current) {
    if (current > 270 && previous < 90) return 1;  // crossed north while falling
    if (previous > 270 && current < 90) return -1;
    return previous >= current ? 1 : -1;
}

PathStep StepOf(Extended x0, Extended y0, Extended x1, Extended y1) {
    PathStep step;
    const Extended dx = x1 - x0, dy = y1 - y0;
    step.none = dy == 0 && dx == 0;
    step.alongAxis = dy == 0 || dx == 0;
    step.m = step.alongAxis ? Extended(1) : -1 / (dy / dx);
    step.b = (y0 + dy / 2) - (x0 + dx / 2) * step.m;
    return step;
}

Extended RadiusOfSteps(const PathStep& first, const PathStep& second, Extended x1, Extended y1) {
    if (first.none || second.alongAxis) return kStraightRadius;
    const Extended m1 = first.m, b1 = first.b, m2 = second.m, b2 = second.b;
    if (m1 - m2 == 0) return kStraightRadius;
    const Extended cx = (b1 - b2) / ((m1 - m2) * -1);
    const Extended cy = m1 * cx + b1;
    return std::sqrt((cx - x1) * (cx - x1) + (cy - y1) * (cy - y1));
}

Extended PathRadius(Extended x0, Extended y0, Extended x1, Extended y1, Extended x2, Extended y2) {
    return RadiusOfSteps(StepOf(x0, y0, x1, y1), StepOf(x1, y1, x2, y2), x1, y1);
}

Extended CosOfLatitude(Extended latDegrees) {
    return Cos(Rad(latDegrees));
}

Extended MinSamplingStep(const std::vector<Sample>& samples) {
    const std::size_t count = samples.size();
    Extended minStep = 9.9L;
    for (std::size_t k = 1; k + 3 <= count; ++k) {
        const Extended step = samples[k + 1].elapsedSec - samples[k].elapsedSec;
        if (step < minStep) minStep = step;
    }
    return minStep;
}

void FilterRadius(std::vector<TrackPoint>& track, FilterMode mode) {
    const std::size_t count = track.size();
    if (mode == FilterMode::Coarse) {
        for (TrackPoint& p : track)
            p.radiusMed = p.radiusAvg = p.radius;
        return;
    }
    // The windows at both ends reach four points in.
    assert(count >= 4);
    auto radius = [&](std::size_t k) { return track[k].radius; };
    auto radiusMed = [&](std::size_t k) -> Extended& { return track[k].radiusMed; };
    auto radiusAvg = [&](std::size_t k) -> Extended& { return track[k].radiusAvg; };

    radiusMed(1) = (radius(1) + radius(2)) / 2;
    radiusMed(2) = Median3(radius(1), radius(2), radius(3));
    // The medium mode keeps a dip: a radius strictly below the four around it.
    if (count >= 7) {
        MedianWindow window(track, 3);
        for (std::size_t j = 3; j + 4 <= count; ++j) {
            const Extended median = window.Median5(track, j);
            radiusMed(j) = mode == FilterMode::Medium && IsDip(track, j) ? radius(j) : median;
        }
    }
    radiusMed(count - 3) = Median3(radius(count - 4), radius(count - 3), radius(count - 2));
    radiusMed(count - 2) = (radius(count - 3) + radius(count - 2)) / 2;

    if (mode == FilterMode::Fine) {
        radiusAvg(1) = (radiusMed(1) + radiusMed(2)) / 2;
        radiusAvg(2) = (radiusMed(1) + radiusMed(2) + radiusMed(3)) / 3;
        for (std::size_t j = 3; j + 4 <= count; ++j)
            radiusAvg(j) = (Extended(0.5L) * radiusMed(j - 2) + radiusMed(j - 1) + radiusMed(j) +
                            radiusMed(j + 1) + Extended(0.5L) * radiusMed(j + 2)) /
                           4;
        radiusAvg(count - 3) =
            (radiusMed(count - 4) + radiusMed(count - 3) + radiusMed(count - 2)) / 3;
        radiusAvg(count - 2) = (radiusMed(count - 3) + radiusMed(count - 2)) / 2;
    } else {
        radiusAvg(1) = (radiusMed(1) + radiusMed(2)) / 2;
        for (std::size_t j = 2; j + 3 <= count; ++j) {
            if (radiusMed(j - 1) > radiusMed(j) && radiusMed(j + 1) > radiusMed(j))
                radiusAvg(j) = (2 * radiusMed(j) + radiusMed(j - 1) + radiusMed(j + 1)) / 4;
            else
                radiusAvg(j) = (radiusMed(j - 1) + radiusMed(j) + radiusMed(j + 1)) / 3;
        }
        radiusAvg(count - 2) = (radiusMed(count - 3) + radiusMed(count - 2)) / 2;
    }
}

void SortWindow(Extended* window, int n) {
    OrderKey keys[5];
    for (int k = 0; k < n; ++k)
        keys[k] = OrderKeyOf(window[k]);
    for (int pass = 0; pass < n - 1; ++pass)
        for (int k = 0; k < n - 1; ++k) {
            // Swap the pair when its left value is greater: min and max of
            // integers need no branch, and radii swap unpredictably.
            const OrderKey left = keys[k], right = keys[k + 1];
            keys[k] = std::min(left, right);
            keys[k + 1] = std::max(left, right);
        }
    for (int k = 0; k < n; ++k)
        StoreOrderKey(keys[k], window[k]);
}

FilterMode FilterModeOf(Extended minStep) {
    if (minStep <= 0.1L) return FilterMode::Fine;
    if (minStep <= 0.2L) return FilterMode::Medium;
    return FilterMode::Coarse;
}

void Accelerate(const std::vector<Sample>& samples, std::vector<TrackPoint>& track) {
    const std::size_t count = track.size();
    assert(samples.size() == count);
    if (count < 3) return;
    Extended previousMps = track[0].speed / kKmhPerMps;  // V_(i−1) / 3.6, carried along
    for (std::size_t i = 1; i + 1 < count; ++i) {
        track[i].radiusAvg = ClampRadius(track[i].radiusAvg);
        const Extended mps = track[i].speed / kKmhPerMps;
        track[i].lateralG = track[i].radiusAvg > 0
                                ? (mps * mps / track[i].radiusAvg / kGravity) * track[i].turnDir
                                : 0;
        const Extended dt = samples[i].elapsedSec - samples[i - 1].elapsedSec;
        track[i].longitudinalG = dt > 0 ? (mps - previousMps) / dt / kGravity : 0;
        previousMps = mps;
    }
}

void SmoothTrack(std::vector<TrackPoint>& track, FilterMode mode) {
    const std::size_t count = track.size();
    // The three targets are read by none of the three, so one pass does all.
    for (std::size_t i = 1; i + 1 < count; ++i) {
        SmoothAt(track, count, mode, i, &TrackPoint::radiusAvg, &TrackPoint::radiusSm);
        SmoothAt(track, count, mode, i, &TrackPoint::lateralG, &TrackPoint::lateralGSm);
        SmoothAt(track, count, mode, i, &TrackPoint::longitudinalG, &TrackPoint::longitudinalGSm);
    }
}

}  // namespace derive_detail

using namespace derive_detail;

void DeriveTrack(Lap& lap) {
    const std::size_t count = lap.samples.size();
    std::vector<Extended> cosLat(count);
    for (std::size_t k = 1; k < count; ++k)
        cosLat[k] = CosOfLatitude(lap.samples[k].lat);
    DeriveTrack(lap, cosLat);
}

void DeriveTrack(Lap& lap, const std::vector<Extended>& cosLat) {
    const std::vector<Sample>& samples = lap.samples;
    const std::size_t count = samples.size();
    assert(cosLat.size() >= count);
    std::vector<TrackPoint>& track = lap.track;
    track.assign(count, TrackPoint{});
    if (count == 0) return;

    // Stage 1: speed, turn direction and flat position of every sample.
    const Extended lat0 = Rad(samples[0].lat), lon0 = Rad(samples[0].lon);
    for (std::size_t k = 0; k < count; ++k) {
        track[k].speed = samples[k].speed;
        if (k == 0) continue;  // at the origin, with nothing derived
        track[k].turnDir = TurnDirOf(samples[k - 1].heading, samples[k].heading);
        track[k].x = (kEarthRadius * cosLat[k]) * (Rad(samples[k].lon) - lon0);
        track[k].y = kEarthRadius * (Rad(samples[k].lat) - lat0);
        if (k == count - 1 && count >= 3) {
            track[k].turnDir = 0;
            ZeroFromRadius(track[k]);
        }
    }

    // Stage 2: radius of the path at every inner sample.
    // Each step between samples serves the radius before and after it.
    if (count >= 3) {
        PathStep before = StepOf(track[0].x, track[0].y, track[1].x, track[1].y);
        for (std::size_t i = 1; i + 1 < count; ++i) {
            const PathStep after = StepOf(track[i].x, track[i].y, track[i + 1].x, track[i + 1].y);
            track[i].radius = RadiusOfSteps(before, after, track[i].x, track[i].y);
            before = after;
        }
    }
    for (std::size_t i = 1; i + 1 < count; ++i)
        track[i].radius = ClampRadius(track[i].radius);

    // Stages 3 to 6: filter mode, radius filter, accelerations, smoothing.
    const FilterMode mode = FilterModeOf(MinSamplingStep(samples));
    FilterRadius(track, mode);
    Accelerate(samples, track);
    SmoothTrack(track, mode);
}
