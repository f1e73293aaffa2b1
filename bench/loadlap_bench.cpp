// Loading and deriving a lap from a warm lap file, in samples per second.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "lapdata/loadlap.h"
#include "tools/samplesession.h"

namespace {

// Writes one lap of state.range(0) samples at 20 Hz, then reloads that same just-written file on
// every iteration, so it is read from a warm cache.
void BM_LoadLapWarm(benchmark::State& state) {
    const std::string folder =
        (std::filesystem::temp_directory_path() / "l2q-bench-loadlap").string();
    SessionOptions options;
    options.laps = 1;
    options.sampleHz = 20;
    options.samplesPerLap = static_cast<int>(state.range(0));
    const std::string path = WriteSession(folder, options).front();
    Lap lap;
    for (auto _ : state) {
        if (!LoadLap(path, lap)) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(lap.track.data());
    }
    // Items are samples, so the rate reads as samples per second: Arg(2400) over 500 iterations
    // counts 1,200,000.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadLapWarm)->Arg(2400)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {
// Encodes 1,024 records once from the generated lap, wrapping with k % recs.size() when the lap is
// shorter, so the loop times DecodeSample alone and overwrites the same rec on each call.
void BM_DecodeSample(benchmark::State& state) {
    std::vector<unsigned char> bytes(kLapRecordSize * 1024);
    SessionOptions options;
    const auto recs = MakeLapSamples(options, 0);
    for (std::size_t k = 0; k < 1024; ++k)
        EncodeSample(recs[k % recs.size()], bytes.data() + k * kLapRecordSize);
    Sample rec;
    for (auto _ : state) {
        for (std::size_t k = 0; k < 1024; ++k) {
            DecodeSample(bytes.data() + k * kLapRecordSize, rec);
            benchmark::DoNotOptimize(rec);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_DecodeSample);
}  // namespace
