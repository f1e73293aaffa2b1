// The lap comparison of 20 generated laps of 2,400 samples each: a whole
// lap of the circuit, cut at the start line, resampled to 2,400 samples.
// BM_CompareLaps/0 is the comparison alone; BM_ComparisonPicture/0 lays out
// its picture, /1 writes that as SVG too; BM_ExportComparisonCsv loads the
// lap files, compares them and writes the CSV.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "export/comparecsv.h"
#include "export/comparepicture.h"
#include "export/lapcompare.h"
#include "lapdata/lap.h"
#include "tools/samplesession.h"

namespace {

constexpr int kLaps = 20;
constexpr std::size_t kSamples = 2400;

// `lap` evenly resampled to kSamples samples, every field interpolated.
std::vector<Sample> Resampled(const std::vector<Sample>& lap) {
    std::vector<Sample> out(kSamples);
    for (std::size_t j = 0; j < kSamples; ++j) {
        const Extended at = static_cast<Extended>(j) * (lap.size() - 1) / (kSamples - 1);
        const std::size_t i = std::min(static_cast<std::size_t>(at), lap.size() - 2);
        const Extended f = at - i;
        const Sample &a = lap[i], &b = lap[i + 1];
        const auto mix = [f](Extended p, Extended q) { return p + (q - p) * f; };
        Sample& s = out[j];
        s = a;
        s.dateTime = static_cast<double>(mix(a.dateTime, b.dateTime));
        s.elapsed = static_cast<double>(mix(a.elapsed, b.elapsed));
        s.elapsedSec = mix(a.elapsedSec, b.elapsedSec);
        s.lat = mix(a.lat, b.lat);
        s.lon = mix(a.lon, b.lon);
        s.speed = mix(a.speed, b.speed);
        s.distKm = mix(a.distKm, b.distKm);
    }
    return out;
}

std::vector<std::vector<Sample>> GeneratedLaps() {
    SessionOptions options;
    options.laps = kLaps;
    std::vector<std::vector<Sample>> laps;
    for (int k = 0; k < kLaps; ++k)
        laps.push_back(Resampled(MakeLapSamples(options, k)));
    return laps;
}

// With state.range(0) 1, every lap but the first leaves the path after its
// first 100 samples and stays 2 km off it: the search's worst case.
void BM_CompareLaps(benchmark::State& state) {
    std::vector<LapToCompare> laps;
    for (std::vector<Sample>& samples : GeneratedLaps()) {
        if (state.range(0) == 1 && !laps.empty())
            for (std::size_t i = 100; i < samples.size(); ++i)
                samples[i].lat += 0.02L;
        Lap lap;
        lap.samples = std::move(samples);
        lap.dataNumber = std::to_string(1000 + laps.size());
        laps.push_back(LapToCompareOf(lap));
    }
    std::size_t placed = 0;
    for (auto _ : state) {
        const auto comparison = CompareLaps(laps, {});
        placed = comparison ? comparison->laps.size() : 0;
        benchmark::DoNotOptimize(comparison);
    }
    state.counters["laps"] = static_cast<double>(placed);
}
BENCHMARK(BM_CompareLaps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The picture of that comparison: its description, then its SVG.
void BM_ComparisonPicture(benchmark::State& state) {
    std::vector<LapToCompare> laps;
    for (std::vector<Sample>& samples : GeneratedLaps()) {
        Lap lap;
        lap.samples = std::move(samples);
        lap.dataNumber = std::to_string(1000 + laps.size());
        laps.push_back(LapToCompareOf(lap));
    }
    const auto comparison = CompareLaps(laps, {});
    if (!comparison) {
        state.SkipWithError("nothing compared");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        const Picture picture = ComparisonPicture(*comparison);
        if (state.range(0) == 1) bytes = PictureSvg(picture).size();
        benchmark::DoNotOptimize(picture);
    }
    state.counters["svg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ComparisonPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ExportComparisonCsv(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "l2q-bench-lapcompare";
    std::filesystem::create_directories(folder);
    std::vector<LapSource> sources;
    for (const std::vector<Sample>& samples : GeneratedLaps()) {
        const std::string no = std::to_string(1000 + sources.size());
        const std::string path = (folder / ("Temp" + no + ".dtb")).string();
        WriteLapFile(path, samples);
        sources.push_back({no, path});
    }
    const std::string target = (folder / "compare.csv").string();
    for (auto _ : state) {
        const ComparisonOutcome outcome = ExportComparisonCsv(sources, target, {});
        benchmark::DoNotOptimize(outcome);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ExportComparisonCsv)->Unit(benchmark::kMillisecond);

}  // namespace
