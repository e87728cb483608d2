// Small meshes for the health tests: boxes, spheres and their broken variants, as the model store
// keeps facets (18 floats each: per vertex x, y, z and a normal the analysis does not read).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kelto::test {

using Corner = std::array<float, 3>;
using Facet = std::array<Corner, 3>;
using Mesh = std::vector<Facet>;

// The box [lo, hi], two facets a side, every facet turned outwards (counter-clockwise seen from
// outside).
inline Mesh box(Corner lo, Corner hi) {
    auto p = [&](int i) { return Corner{(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]}; };
    // Each side as four corners counter-clockwise from outside.
    const int sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    Mesh m;
    for (const auto& s : sides) {
        m.push_back({p(s[0]), p(s[1]), p(s[2])});
        m.push_back({p(s[0]), p(s[2]), p(s[3])});
    }
    return m;
}

inline Mesh unit_box() { return box({0, 0, 0}, {1, 1, 1}); }

// A closed sphere of `slices` × `rings` bands, fans at the poles, turned outwards.
inline Mesh sphere(Corner centre, float radius, int slices, int rings) {
    auto at = [&](int ring, int slice) {
        const double pi = 3.14159265358979323846;
        const double theta = pi * ring / rings, phi = 2 * pi * (slice % slices) / slices;
        return Corner{centre[0] + static_cast<float>(radius * std::sin(theta) * std::cos(phi)),
                      centre[1] + static_cast<float>(radius * std::sin(theta) * std::sin(phi)),
                      centre[2] + static_cast<float>(radius * std::cos(theta))};
    };
    const Corner north{centre[0], centre[1], centre[2] + radius}, south{centre[0], centre[1], centre[2] - radius};
    Mesh m;
    for (int s = 0; s < slices; ++s) {
        m.push_back({north, at(1, s), at(1, s + 1)});
        for (int r = 1; r + 1 < rings; ++r) {
            m.push_back({at(r, s), at(r + 1, s), at(r + 1, s + 1)});
            m.push_back({at(r, s), at(r + 1, s + 1), at(r, s + 1)});
        }
        m.push_back({south, at(rings - 1, s + 1), at(rings - 1, s)});
    }
    return m;
}

inline Mesh joined(Mesh a, const Mesh& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Facet turned(Facet f) { return {f[0], f[2], f[1]}; }

inline std::vector<float> store_facets(const Mesh& m) {
    std::vector<float> out;
    out.reserve(m.size() * 18);
    for (const Facet& f : m)
        for (const Corner& c : f) out.insert(out.end(), {c[0], c[1], c[2], 0.0f, 0.0f, 1.0f});
    return out;
}

}  // namespace kelto::test
