// The Linux side of the PNG comparison: the racing line of rows FIRST to
// LAST (counted from 1) of the lap list of DIR, drawn as the Qt window draws
// its PNG into OUT; with a PNG that another painter drew of the same laps,
// the colours of both at the pixels the picture decides are compared, and
// the figures printed. Exit status 1 when they differ beyond TOLERANCE.
// Usage: picturepng DIR FIRST LAST OUT.png [OTHER.png TOLERANCE]
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "export/mapexports.h"
#include "gui/qt/picturepainter.h"
#include "laplist/lapfiles.h"
#include "laplist/laplist.h"
#include "platform/files.h"
#include "tests/pictureprobes.h"
#include "text/extended.h"

namespace {

Colour At(const QImage& image, const PictureProbe& p) {
    const QColor c = image.pixelColor(p.x, p.y);
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 7) {
        std::fprintf(stderr, "usage: picturepng DIR FIRST LAST OUT.png [OTHER.png TOLERANCE]\n");
        return 2;
    }
    UseExtendedPrecision();
    QGuiApplication application(argc, argv);
    const std::string folder = argv[1];
    std::vector<LapRow> rows;
    ListLaps(folder, FindLapFileNames(folder), rows);
    const auto first = std::strtoul(argv[2], nullptr, 10),
               last = std::strtoul(argv[3], nullptr, 10);
    if (first < 1 || last < first || last > rows.size()) {
        std::fprintf(stderr, "picturepng: no rows %s-%s\n", argv[2], argv[3]);
        return 2;
    }
    std::vector<std::string> skipped;
    const auto picture =
        RacingLineOf(SelectedLapSources(folder, rows, first - 1, last - 1), skipped);
    if (!picture) return 1;
    const std::string png = PicturePng(*picture);
    WriteFileAtomically(argv[4], png);
    if (argc == 5) return 0;

    const QImage ours = QImage::fromData(QByteArray::fromStdString(png), "PNG");
    const QImage other(QString::fromLocal8Bit(argv[5]));
    const int tolerance = std::atoi(argv[6]);
    std::printf("size: this %dx%d, other %dx%d\n", ours.width(), ours.height(), other.width(),
                other.height());
    if (other.size() != ours.size()) return 1;
    // The largest difference from the picture's own colour, by kind of pixel.
    std::map<std::string, std::pair<int, int>> worst;  // this, other
    std::map<std::string, int> count;
    for (const PictureProbe& p : ProbesOf(*picture, 40)) {
        const std::string kind = p.what.substr(0, p.what.find(" bin"));
        auto& [mine, theirs] = worst[kind];
        const int ourDistance = ColourDistance(At(ours, p), p.colour);
        const int otherDistance = ColourDistance(At(other, p), p.colour);
        if (std::max(ourDistance, otherDistance) > tolerance)
            std::printf("%s at %d,%d: this %d, other %d\n", p.what.c_str(), p.x, p.y, ourDistance,
                        otherDistance);
        mine = std::max(mine, ourDistance);
        theirs = std::max(theirs, otherDistance);
        ++count[kind];
    }
    bool same = true;
    for (const auto& [kind, w] : worst) {
        std::printf("%s: %d pixels, largest channel difference this %d, other %d\n", kind.c_str(),
                    count[kind], w.first, w.second);
        same = same && w.first <= tolerance && w.second <= tolerance;
    }
    return same && count["fastest lap"] >= 10 ? 0 : 1;
}
