// The racing line preview of 10 generated laps of 2,400 samples each: the
// picture built from the laps, and built and drawn by the Qt painter at the
// preview's first size (900 x 675), as a double click shows it.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <filesystem>

#include "export/mapexports.h"
#include "export/racingline.h"
#include "gui/qt/picturepainter.h"
#include "lapdata/loadlap.h"
#include "text/extended.h"
#include "tools/samplesession.h"

namespace {

std::vector<RacingLineLap> TenLaps() {
    const std::string folder =
        (std::filesystem::temp_directory_path() / "l2q-bench-preview").string();
    SessionOptions options;
    options.laps = 10;
    options.samplesPerLap = 2400;
    std::vector<RacingLineLap> lines;
    for (const std::string& path : WriteSession(folder, options)) {
        Lap lap;
        if (LoadLap(path, lap)) lines.push_back(RacingLineLapOf(lap));
    }
    std::filesystem::remove_all(folder);
    return lines;
}

void BM_RacingLinePicture(benchmark::State& state) {
    const auto laps = TenLaps();
    for (auto _ : state) {
        const Picture picture = RacingLinePicture(laps);
        benchmark::DoNotOptimize(picture.elements.data());
    }
}
BENCHMARK(BM_RacingLinePicture)->Unit(benchmark::kMillisecond);

void BM_RacingLinePreview(benchmark::State& state) {
    const auto laps = TenLaps();
    QImage window(900, 675, QImage::Format_RGB32);
    for (auto _ : state) {
        const Picture picture = RacingLinePicture(laps);
        QPainter painter(&window);
        PaintPicture(painter, picture, QRectF(0, 0, 900, 675));
    }
}
BENCHMARK(BM_RacingLinePreview)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    UseExtendedPrecision();
    // No screen needed: fonts and painting work on the offscreen platform.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
