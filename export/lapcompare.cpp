#include "export/lapcompare.h"

#include <algorithm>
#include <cmath>

#include "lapdata/loadlap.h"
#include "lapdata/trackconst.h"
#include "lapdata/trig.h"
#include "laplist/laplist.h"

namespace {

constexpr double kSearchAheadM = 100;      // reference distance searched beyond the last match
constexpr double kOffPathM = 50;           // farther from the path, a sample is not matched
constexpr Extended kHoldM = 20;            // a lap's end values hold this far beyond its ends
constexpr Extended kMaxLengthM = 100'000;  // no circuit is longer

bool Finite(Extended v) {
    return std::isfinite(v);
}

// Metres east and north of the reference's first sample, one scale for all
// laps. The search runs in double: exact to far below a millimetre here,
// and the same bits on both builds.
struct Frame {
    Extended lat0 = 0, lon0 = 0, metresPerRadLon = 0;

    // False for a position that is no place on the earth.
    bool Project(const ComparePoint& p, double& x, double& y) const {
        if (!(std::fabs(p.lat) <= 90 && std::fabs(p.lon) <= 180)) return false;
        x = static_cast<double>(metresPerRadLon * ((p.lon - lon0) / 180 * kPi));
        y = static_cast<double>(kEarthRadius * ((p.lat - lat0) / 180 * kPi));
        return std::isfinite(x) && std::isfinite(y);
    }
};

// A lap's time and speed at the reference distances where it was placed,
// in order of distance.
struct Placed {
    std::vector<Extended> d, t, v;

    void Add(Extended dist, Extended time, Extended speed) {
        d.push_back(dist);
        t.push_back(time);
        v.push_back(speed);
    }

    // Time and speed at distance q: between the placed points on either side
    // (where several share a distance, the first to reach it), the end
    // values within kHoldM beyond the ends, else nothing.
    bool At(Extended q, Extended& time, Extended& speed) const {
        if (d.empty() || !Finite(q)) return false;
        const std::size_t j =
            static_cast<std::size_t>(std::lower_bound(d.begin(), d.end(), q) - d.begin());
        if (j == 0 || j == d.size()) {
            const std::size_t end = j == 0 ? 0 : d.size() - 1;
            if (!(std::fabs(q - d[end]) <= kHoldM)) return false;
            time = t[end];
            speed = v[end];
            return true;
        }
        const Extended f = (q - d[j - 1]) / (d[j] - d[j - 1]);
        time = t[j - 1] + f * (t[j] - t[j - 1]);
        speed = v[j - 1] + f * (v[j] - v[j - 1]);
        return true;
    }
};

// The reference's path: its usable samples in the frame, with their
// distances made non-decreasing.
struct Path {
    std::vector<double> x, y, distD;
    std::vector<double> along;  // metres along the path from its first point
    std::vector<Extended> dist;
    Placed own;  // the reference timed by its own samples
    Extended lengthM = 0;

    std::size_t Segments() const { return x.size() - 1; }
};

bool MakePath(const LapToCompare& lap, Frame& frame, Path& path) {
    const auto origin = std::find_if(
        lap.points.begin(), lap.points.end(),
        [](const ComparePoint& p) { return std::fabs(p.lat) <= 90 && std::fabs(p.lon) <= 180; });
    if (origin == lap.points.end()) return false;
    frame.lat0 = origin->lat;
    frame.lon0 = origin->lon;
    frame.metresPerRadLon = kEarthRadius * Cos(origin->lat / 180 * kPi);
    Extended reached = -INFINITY;
    for (const ComparePoint& p : lap.points) {
        double x, y;
        if (!Finite(p.elapsedSec) || !Finite(p.distKm) || !frame.Project(p, x, y)) continue;
        reached = std::max(reached, p.distKm * 1000);
        path.x.push_back(x);
        path.y.push_back(y);
        path.dist.push_back(reached);
        path.distD.push_back(static_cast<double>(reached));
        if (path.along.empty()) {
            path.along.push_back(0);
        } else {
            const double dx = x - path.x[path.x.size() - 2], dy = y - path.y[path.y.size() - 2];
            path.along.push_back(path.along.back() + std::sqrt(dx * dx + dy * dy));
        }
        path.own.Add(reached, p.elapsedSec, p.speedKmh);
    }
    if (path.x.size() < 2) return false;
    const Extended last = lap.points.back().distKm * 1000;
    path.lengthM = Finite(last) ? last : path.dist.back();
    return path.lengthM > 0 && path.lengthM <= kMaxLengthM;
}

// Places each sample of `lap` on the path: the nearest point among the
// segments from the last match up to kSearchAheadM of distance beyond it
// (from the start for the first), never behind the last match. The first
// and last segment reach kHoldM beyond the path's ends, so that a lap cut a
// little before or after the reference is timed across its start and end.
// After samples that were not matched (a pit lane), the window grows by the
// way the lap went since its last match, so that it finds the path again.
Placed Place(const LapToCompare& lap, const Frame& frame, const Path& path) {
    Placed placed;
    const std::size_t segments = path.Segments();
    const auto segmentLength2 = [&path](std::size_t s) {
        const double dx = path.x[s + 1] - path.x[s], dy = path.y[s + 1] - path.y[s];
        return dx * dx + dy * dy;
    };
    const double firstLength2 = segmentLength2(0), lastLength2 = segmentLength2(segments - 1);
    const double before =
        firstLength2 > 0 ? -static_cast<double>(kHoldM) / std::sqrt(firstLength2) : 0;
    const double beyond =
        lastLength2 > 0 ? 1 + static_cast<double>(kHoldM) / std::sqrt(lastLength2) : 1;

    std::size_t seg = 0;
    double uLast = before, dLast = path.distD[0];
    bool any = false, lastMissed = false;
    double wentSinceMatch = 0, px0 = 0, py0 = 0;
    bool havePrevious = false;
    for (const ComparePoint& p : lap.points) {
        double px, py;
        if (!Finite(p.elapsedSec) || !frame.Project(p, px, py)) continue;
        if (havePrevious) {
            const double dx = px - px0, dy = py - py0;
            wentSinceMatch += std::sqrt(dx * dx + dy * dy);
        }
        px0 = px;
        py0 = py;
        havePrevious = true;
        const double windowEnd = dLast + kSearchAheadM + (lastMissed ? wentSinceMatch : 0);
        double best = kOffPathM * kOffPathM, bestU = 0;
        std::size_t bestSeg = segments;
        for (std::size_t s = seg; s < segments && path.distD[s] <= windowEnd; ++s) {
            const double x0 = path.x[s], y0 = path.y[s];
            const double dx = path.x[s + 1] - x0, dy = path.y[s + 1] - y0;
            const double length2 = dx * dx + dy * dy;
            double u = length2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / length2 : 0;
            const double lo = s == seg ? uLast : 0;
            const double hi = s + 1 == segments ? beyond : 1;
            u = std::clamp(u, lo, std::max(lo, hi));
            const double ex = x0 + u * dx - px, ey = y0 + u * dy - py;
            const double dist2 = ex * ex + ey * ey;
            if (dist2 < best) {
                best = dist2;
                bestU = u;
                bestSeg = s;
                continue;
            }
            // A segment whose far end is less far along the path than the
            // sample is from this one, less the best distance, cannot be
            // nearer: skip those at once (with room for the extended last
            // segment), so that samples far off the path cost little.
            const double gap = std::sqrt(dist2) - std::sqrt(best) - static_cast<double>(kHoldM);
            if (gap > 0) {
                const auto far =
                    std::upper_bound(path.along.begin() + static_cast<std::ptrdiff_t>(s) + 2,
                                     path.along.end(), path.along[s + 1] + gap);
                s = static_cast<std::size_t>(far - path.along.begin()) - 2;
            }
        }
        if (bestSeg == segments) {
            lastMissed = any;
            continue;
        }
        seg = bestSeg;
        uLast = bestU;
        const Extended d =
            path.dist[seg] + static_cast<Extended>(bestU) * (path.dist[seg + 1] - path.dist[seg]);
        dLast = static_cast<double>(d);
        placed.Add(d, p.elapsedSec, p.speedKmh);
        any = true;
        lastMissed = false;
        wentSinceMatch = 0;
    }
    return placed;
}

// The reference first: the one named, then by the list's lap time (laps
// without one last), the first of equals.
std::vector<std::size_t> ReferenceCandidates(const std::vector<LapToCompare>& laps,
                                             const CompareOptions& options) {
    std::vector<std::size_t> order(laps.size());
    for (std::size_t i = 0; i < laps.size(); ++i)
        order[i] = i;
    const auto key = [&laps](std::size_t i) {
        return laps[i].lapMs >= 0 ? laps[i].lapMs : INT64_MAX;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&key](std::size_t a, std::size_t b) { return key(a) < key(b); });
    if (options.referenceNo) {
        const auto named = std::find_if(order.begin(), order.end(), [&](std::size_t i) {
            return laps[i].dataNumber == *options.referenceNo;
        });
        if (named != order.end()) std::rotate(order.begin(), named, named + 1);
    }
    return order;
}

}  // namespace

const char* LeftOutMessage(LeftOutReason reason) {
    return reason == LeftOutReason::TooFewSamples
               ? "使えるサンプルが 2 つ未満のため基準にできず、比較から外しました"
               : "基準ラップのコースに重ならないため、比較から外しました";
}

LapToCompare LapToCompareOf(const Lap& lap) {
    LapToCompare out;
    out.dataNumber = lap.dataNumber;
    if (!lap.samples.empty()) {
        out.lapTime = RowOfLap(lap.samples, {}).cells[3];
        // As the list rounds it for its text.
        const auto span =
            static_cast<DateTime>(static_cast<Extended>(lap.samples.back().dateTime) -
                                  static_cast<Extended>(lap.samples.front().dateTime));
        std::int64_t ms = 0;
        if (RoundToMilliseconds(span, ms) && ms >= 0) out.lapMs = ms;
    }
    out.points.reserve(lap.samples.size());
    for (const Sample& s : lap.samples)
        out.points.push_back({s.lat, s.lon, s.elapsedSec, s.speed, s.distKm});
    return out;
}

std::vector<LapToCompare> LoadLapsToCompare(const std::vector<LapSource>& sources,
                                            std::vector<std::string>& notLoaded) {
    std::vector<LapToCompare> laps;
    Lap lap;
    for (const LapSource& source : sources) {
        if (!LoadLap(source.path, lap)) {
            notLoaded.push_back(source.label);
            continue;
        }
        laps.push_back(LapToCompareOf(lap));
    }
    return laps;
}

std::optional<Comparison> CompareLaps(const std::vector<LapToCompare>& laps,
                                      const CompareOptions& options) {
    std::vector<std::pair<std::size_t, LeftOutLap>> leftOut;
    Frame frame;
    Path path;
    std::size_t ref = laps.size();
    for (const std::size_t i : ReferenceCandidates(laps, options)) {
        frame = {};
        path = {};
        if (MakePath(laps[i], frame, path)) {
            ref = i;
            break;
        }
        leftOut.push_back({i, {laps[i].dataNumber, LeftOutReason::TooFewSamples}});
    }
    if (ref == laps.size()) return std::nullopt;

    Comparison c;
    c.lengthM = path.lengthM;
    for (Extended d = 0; d < path.lengthM; d += kCompareStepM)
        c.distM.push_back(d);
    c.distM.push_back(path.lengthM);
    const int splits = std::clamp(options.splits, 1, kMaxSplits);
    for (int k = 0; k < splits; ++k)
        c.splitM.push_back(path.lengthM * k / splits);
    c.splitM.push_back(path.lengthM);

    const Extended none = NAN;
    std::vector<Extended> refTime(c.distM.size(), none);
    for (std::size_t r = 0; r < c.distM.size(); ++r) {
        Extended speed;
        path.own.At(c.distM[r], refTime[r], speed);
    }

    for (std::size_t i = 0; i < laps.size(); ++i) {
        const bool isRef = i == ref;
        if (!isRef && std::any_of(leftOut.begin(), leftOut.end(),
                                  [i](const auto& out) { return out.first == i; }))
            continue;
        Placed placedHere;
        if (!isRef) placedHere = Place(laps[i], frame, path);
        const Placed& placed = isRef ? path.own : placedHere;
        if (placed.d.empty()) {
            leftOut.push_back({i, {laps[i].dataNumber, LeftOutReason::NotPlaced}});
            continue;
        }
        if (isRef) c.reference = c.laps.size();
        ComparedLap& lap = c.laps.emplace_back();
        lap.dataNumber = laps[i].dataNumber;
        lap.lapTime = laps[i].lapTime;
        lap.speedKmh.assign(c.distM.size(), none);
        lap.deltaSec.assign(c.distM.size(), none);
        for (std::size_t r = 0; r < c.distM.size(); ++r) {
            Extended time, speed;
            if (!placed.At(c.distM[r], time, speed)) continue;
            if (Finite(speed)) lap.speedKmh[r] = speed;
            if (Finite(refTime[r])) lap.deltaSec[r] = isRef ? Extended(0) : time - refTime[r];
        }
        Extended previous = none;
        for (std::size_t k = 0; k < c.splitM.size(); ++k) {
            Extended time = none, speed;
            if (!placed.At(c.splitM[k], time, speed)) time = none;
            if (k > 0) lap.splitSec.push_back(time - previous);
            previous = time;
        }
    }

    c.bestSplitSec.assign(static_cast<std::size_t>(splits), none);
    for (const ComparedLap& lap : c.laps)
        for (std::size_t k = 0; k < lap.splitSec.size(); ++k)
            if (Finite(lap.splitSec[k]) &&
                !(c.bestSplitSec[k] <= lap.splitSec[k]))  // NaN: none yet
                c.bestSplitSec[k] = lap.splitSec[k];
    c.idealLapSec = 0;
    for (const Extended best : c.bestSplitSec)
        c.idealLapSec += best;

    std::stable_sort(leftOut.begin(), leftOut.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& out : leftOut)
        c.leftOut.push_back(std::move(out.second));
    return c;
}
