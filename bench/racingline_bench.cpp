// The racing line SVG and the GPX text of 10 generated laps of 2,400
// samples each; the counter "bytes" is the size of one document.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "export/gpx.h"
#include "export/mapexports.h"
#include "export/racingline.h"
#include "lapdata/loadlap.h"
#include "tools/samplesession.h"

namespace {

// The same loaded laps in both forms, index for index.
struct Laps {
    std::vector<RacingLineLap> lines;
    std::vector<GpxLap> tracks;
};

Laps TenLaps() {
    const std::string folder =
        (std::filesystem::temp_directory_path() / "l2q-bench-racingline").string();
    SessionOptions options;
    options.laps = 10;
    options.samplesPerLap = 2400;
    Laps laps;
    for (const std::string& path : WriteSession(folder, options)) {
        Lap lap;
        // A lap that fails to load is skipped for both vectors at once, so lines and tracks keep
        // the same length and order.
        if (!LoadLap(path, lap)) continue;
        RacingLineLap line = RacingLineLapOf(lap);
        GpxLap track = GpxLapOf(lap);
        laps.lines.push_back(std::move(line));
        laps.tracks.push_back(std::move(track));
    }
    // The files are removed before timing starts; the benchmarks use only the converted laps.
    std::filesystem::remove_all(folder);
    return laps;
}

void BM_RacingLineSvg(benchmark::State& state) {
    const Laps laps = TenLaps();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string svg = RacingLineSvg(laps.lines);
        // Each iteration builds the same document from the same laps, so the last size is the size
        // of any one.
        bytes = svg.size();
        benchmark::DoNotOptimize(svg.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RacingLineSvg)->Unit(benchmark::kMillisecond);

void BM_GpxText(benchmark::State& state) {
    const Laps laps = TenLaps();
    // The converter is built once outside the loop, so only GpxText is timed.
    const LocalToUtc toUtc = FixedUtcOffset(9 * 60);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string gpx = GpxText(laps.tracks, toUtc);
        bytes = gpx.size();
        benchmark::DoNotOptimize(gpx.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GpxText)->Unit(benchmark::kMillisecond);

}  // namespace
