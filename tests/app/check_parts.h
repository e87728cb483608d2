// Parts for the `kelto check` tests, written as binary STL files: boxes, a box with one facet
// missing, a closed sphere, and a box whose side walls lean inwards by a draft angle. Every facet
// is wound counter-clockwise seen from outside, with its unit normal stored.
#pragma once

#include "tests/model/stl_fixtures.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace kelto::test {

using Point = std::array<float, 3>;

inline Facet facet_of(const Point& a, const Point& b, const Point& c) {
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return {{float(n[0] / length), float(n[1] / length), float(n[2] / length)},
            {{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]}}};
}

// A closed sphere of `rings` x 2 `rings` quads about the origin, the poles' rings as triangles.
inline std::vector<Facet> sphere(float r, int rings) {
    const int sectors = 2 * rings;
    auto at = [&](int i, int j) {
        if (i == 0) return Point{0, 0, r};
        if (i == rings) return Point{0, 0, -r};
        const double t = std::numbers::pi * i / rings, p = 2 * std::numbers::pi * (j % sectors) / sectors;
        return Point{float(r * std::sin(t) * std::cos(p)), float(r * std::sin(t) * std::sin(p)), float(r * std::cos(t))};
    };
    std::vector<Facet> out;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < sectors; ++j) {
            if (i > 0) out.push_back(facet_of(at(i, j), at(i + 1, j), at(i, j + 1)));
            if (i + 1 < rings) out.push_back(facet_of(at(i, j + 1), at(i + 1, j), at(i + 1, j + 1)));
        }
    return out;
}

// A w x d block of height h standing on z = 0 whose four side walls lean inwards by `draft`
// degrees (0: a box with vertical walls).
inline std::vector<Facet> tapered_block(float w, float d, float h, double draft) {
    const float in = float(h * std::tan(draft * std::numbers::pi / 180.0));
    const Point b[4] = {{0, 0, 0}, {w, 0, 0}, {w, d, 0}, {0, d, 0}};
    const Point t[4] = {{in, in, h}, {w - in, in, h}, {w - in, d - in, h}, {in, d - in, h}};
    std::vector<Facet> out{facet_of(b[0], b[2], b[1]), facet_of(b[0], b[3], b[2]), facet_of(t[0], t[1], t[2]),
                           facet_of(t[0], t[2], t[3])};
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        out.push_back(facet_of(b[k], b[n], t[n]));
        out.push_back(facet_of(b[k], t[n], t[k]));
    }
    return out;
}

// The closed box with its last facet taken away: a hole of three open edges.
inline std::vector<Facet> box_with_hole(std::array<float, 3> lo, std::array<float, 3> hi) {
    std::vector<Facet> f = box(lo, hi);
    f.pop_back();
    return f;
}

}  // namespace kelto::test
