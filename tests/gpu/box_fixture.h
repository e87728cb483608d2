// A small scene for the mouse tests: two closed boxes in two files, seen from the front in a
// 200 x 150 view.
//
//   file a: [0, 10] x [0, 20] x [0, 8]     file b: [12, 18] x [2, 9] x [-3, 5]
//
// The fit centres (9, 10, 2.5) at 1.4 * 20 / 150 units a pixel, so a world point (x, y) on a
// front face lands on pixel (100 + (x - 9) / s, 75 - (y - 10) / s) with s = 0.18667.
#pragma once

#include "tests/model/stl_fixtures.h"

#include <QPointF>

#include <array>
#include <string>
#include <vector>

namespace kelto::test {

// The closed box [lo, hi]: two facets per side, outward normals, sides in the order
// -X, +X, -Y, +Y, -Z, +Z (so facets 10 and 11 face +Z).
inline std::vector<Facet> box(std::array<float, 3> lo, std::array<float, 3> hi) {
    auto corner = [&](int bits) {
        return std::array<float, 3>{bits & 1 ? hi[0] : lo[0], bits & 2 ? hi[1] : lo[1], bits & 4 ? hi[2] : lo[2]};
    };
    struct Side { int c[4]; float n[3]; };
    const Side sides[] = {
        {{0, 4, 6, 2}, {-1, 0, 0}}, {{1, 3, 7, 5}, {1, 0, 0}}, {{0, 1, 5, 4}, {0, -1, 0}},
        {{2, 6, 7, 3}, {0, 1, 0}},  {{0, 2, 3, 1}, {0, 0, -1}}, {{4, 5, 7, 6}, {0, 0, 1}},
    };
    std::vector<Facet> out;
    for (const Side& s : sides) {
        const std::array<int, 3> halves[] = {{s.c[0], s.c[1], s.c[2]}, {s.c[0], s.c[2], s.c[3]}};
        for (const auto& tri : halves) {
            Facet f{};
            for (int k = 0; k < 3; ++k) {
                f.normal[k] = s.n[k];
                const auto p = corner(tri[static_cast<std::size_t>(k)]);
                for (int j = 0; j < 3; ++j) f.v[k][j] = p[static_cast<std::size_t>(j)];
            }
            out.push_back(f);
        }
    }
    return out;
}

struct TwoBoxFiles {
    TempDir dir;
    std::vector<std::string> files{dir.write("a.stl", binary_stl(box({0, 0, 0}, {10, 20, 8}))),
                                   dir.write("b.stl", binary_stl(box({12, 2, -3}, {18, 9, 5})))};
};

// Pixels of the 200 x 150 view (logical = device pixels under Xvfb).
inline constexpr int VIEW_W = 200, VIEW_H = 150;
// On file a's front face (z = 8) at about (7, 5): below its diagonal, in facet 10.
inline constexpr QPointF ON_A{89, 101};
// On file b's front face (z = 5) at about (15, 5.5).
inline constexpr QPointF ON_B{132, 99};
// No model.
inline constexpr QPointF BACKGROUND{6, 6};
inline constexpr QPointF CENTRE{100, 75};

}  // namespace kelto::test
