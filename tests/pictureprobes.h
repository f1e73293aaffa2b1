// Pixels of a drawn picture whose colour the picture itself decides: the
// background, the legend's bins and the middle of the fastest lap's
// coloured segments. Painters of the same picture agree there, whatever
// their anti-aliasing does at the edges.
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "export/picture.h"

struct PictureProbe {
    int x = 0, y = 0;
    Colour colour;
    std::string what;
};

inline std::vector<PictureProbe> ProbesOf(const Picture& picture, std::size_t pathProbes = 12) {
    std::vector<PictureProbe> probes{{3, 3, picture.background, "background"}};
    const PictureGroup* lastLap = nullptr;
    for (const PictureElement& e : picture.elements) {
        if (const auto* legend = std::get_if<ColourLegend>(&e.item)) {
            const std::size_t n = legend->bins.size();
            for (std::size_t b : {std::size_t{0}, n / 2, n - 1})
                probes.push_back({static_cast<int>(legend->x + legend->width * (b + 0.5) / n),
                                  static_cast<int>(legend->y + legend->height / 2), legend->bins[b],
                                  "legend bin " + std::to_string(b)});
        }
        if (const auto* lines = std::get_if<PictureGroup>(&e.item))
            for (const PictureElement& lap : lines->elements)
                if (const auto* group = std::get_if<PictureGroup>(&lap.item)) lastLap = group;
    }
    if (lastLap == nullptr) return probes;
    // The fastest lap is drawn last. Its coloured paths (the halo is the
    // first) cover the pixel of each of their points, unless a point of
    // another of them is close: those are left out.
    struct Point {
        PicturePoint at;
        Colour colour;
        bool inside;  // not a piece's end
    };
    std::vector<Point> points;
    const auto& elements = lastLap->elements;
    for (std::size_t i = 1; i < elements.size(); ++i) {
        const auto* path = std::get_if<PicturePath>(&elements[i].item);
        if (path == nullptr || !path->stroke) continue;
        for (const auto& piece : path->pieces)
            for (std::size_t k = 0; k < piece.size(); ++k)
                points.push_back({piece[k], *path->stroke, k > 0 && k + 1 < piece.size()});
    }
    std::vector<PictureProbe> along;
    for (std::size_t i = 0; i < points.size(); i += 7) {
        const Point& p = points[i];
        if (!p.inside) continue;
        bool alone = true;
        for (const Point& q : points)
            if (!(q.colour == p.colour) && std::hypot(q.at.x - p.at.x, q.at.y - p.at.y) < 4)
                alone = false;
        if (alone)
            along.push_back({static_cast<int>(std::floor(p.at.x)),
                             static_cast<int>(std::floor(p.at.y)), p.colour, "fastest lap"});
    }
    for (std::size_t i = 0; i < pathProbes && !along.empty(); ++i)
        probes.push_back(along[i * along.size() / pathProbes]);
    return probes;
}

// The largest difference of one channel.
inline int ColourDistance(Colour a, Colour b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}
