// Small generated parts with known release answers, every facet tagged with the feature it
// belongs to: a cup, the same cup with an inward lip at its rim, a block with a square hole
// along x, and a T-shape whose stem stands along z. Normals point out of the material.
#pragma once

#include "model/model_store.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace kelto::test {

struct P3 {
    double x, y, z;
};

struct MouldPart {
    std::vector<float> facets;         // 18 floats per facet, as in the store
    std::vector<std::string> feature;  // one per facet

    std::size_t size() const { return feature.size(); }

    // One facet wound so that its normal points along `outward` (zero-area facets are dropped).
    void triangle(P3 a, P3 b, P3 c, P3 outward, const std::string& name) {
        const P3 u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
        P3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (length < 1e-12) return;
        n = {n.x / length, n.y / length, n.z / length};
        if (n.x * outward.x + n.y * outward.y + n.z * outward.z < 0.0) {
            std::swap(b, c);
            n = {-n.x, -n.y, -n.z};
        }
        for (const P3& p : {a, b, c})
            for (double value : {p.x, p.y, p.z, n.x, n.y, n.z}) facets.push_back(static_cast<float>(value));
        feature.push_back(name);
    }
    void quad(P3 a, P3 b, P3 c, P3 d, P3 outward, const std::string& name) {
        triangle(a, b, c, outward, name);
        triangle(a, c, d, outward, name);
    }
};

// The part turned upside down along `axis` (0, 1, 2): the same part pulled the other way.
inline MouldPart mirrored(const MouldPart& part, int axis) {
    MouldPart m = part;
    for (std::size_t f = 0; f < m.size(); ++f) {
        float* p = m.facets.data() + f * FLOATS_PER_FACET;
        for (int v = 0; v < 3; ++v) {
            p[6 * v + axis] = -p[6 * v + axis];
            p[6 * v + 3 + axis] = -p[6 * v + 3 + axis];
        }
        for (int k = 0; k < 6; ++k) std::swap(p[6 + k], p[12 + k]);  // keep the winding outward
    }
    return m;
}

// A solid of revolution about z from a profile of (radius, height) points, walked so that the
// material lies to the left: each segment's outward direction is (dz, -dr) in the profile plane.
inline MouldPart revolved(const std::vector<std::pair<P3, std::string>>& profile, int sectors = 48) {
    MouldPart part;
    const double tau = 2.0 * std::numbers::pi;
    for (std::size_t s = 0; s + 1 < profile.size(); ++s) {
        const P3 p = profile[s].first, q = profile[s + 1].first;  // x: radius, z: height
        for (int k = 0; k < sectors; ++k) {
            const double t0 = tau * k / sectors, t1 = tau * (k + 1) / sectors, tm = 0.5 * (t0 + t1);
            auto at = [](P3 rz, double t) { return P3{rz.x * std::cos(t), rz.x * std::sin(t), rz.z}; };
            const P3 out{(q.z - p.z) * std::cos(tm), (q.z - p.z) * std::sin(tm), -(q.x - p.x)};
            part.quad(at(p, t0), at(q, t0), at(q, t1), at(p, t1), out, profile[s + 1].second);
        }
    }
    return part;
}

// A cup open towards +z: outer wall widening upwards, inner wall narrowing downwards (both
// drafted about 1.5 degrees), a flat rim, a flat floor 3 above the bottom.
inline MouldPart cup() {
    return revolved({{{0, 0, 0}, ""},
                     {{20, 0, 0}, "bottom"},
                     {{21, 0, 40}, "outer wall"},
                     {{18.5, 0, 40}, "rim"},
                     {{17.5, 0, 3}, "inner wall"},
                     {{0, 0, 3}, "floor"}});
}

// The same cup with a lip at the rim reaching inwards to radius 14, 3 deep: the inner wall and
// the ring of floor beneath the lip cannot be reached from +z, the lip's underside not from -z.
inline MouldPart cup_with_lip() {
    const double wall_top = 17.5 + 1.0 * (37.0 - 3.0) / 37.0;  // the inner wall's radius at the lip
    return revolved({{{0, 0, 0}, ""},
                     {{20, 0, 0}, "bottom"},
                     {{21, 0, 40}, "outer wall"},
                     {{14, 0, 40}, "rim"},
                     {{14, 0, 37}, "lip edge"},
                     {{wall_top, 0, 37}, "lip underside"},
                     {{17.5, 0, 3}, "inner wall"},
                     {{14, 0, 3}, "floor under lip"},
                     {{0, 0, 3}, "floor"}});
}

// A 40 x 20 x 20 block with a 6 x 6 square hole through it along x (y and z from 7 to 13).
inline MouldPart block_with_side_hole() {
    MouldPart part;
    const double X = 40, Y = 20, Z = 20, lo = 7, hi = 13;
    part.quad({0, 0, 0}, {X, 0, 0}, {X, Y, 0}, {0, Y, 0}, {0, 0, -1}, "bottom");
    part.quad({0, 0, Z}, {X, 0, Z}, {X, Y, Z}, {0, Y, Z}, {0, 0, 1}, "top");
    part.quad({0, 0, 0}, {X, 0, 0}, {X, 0, Z}, {0, 0, Z}, {0, -1, 0}, "front");
    part.quad({0, Y, 0}, {X, Y, 0}, {X, Y, Z}, {0, Y, Z}, {0, 1, 0}, "back");
    for (const double x : {0.0, X}) {
        const P3 out{x == 0.0 ? -1.0 : 1.0, 0, 0};
        const std::string name = x == 0.0 ? "left end" : "right end";
        // The end face is a frame around the hole: four trapezoids.
        part.quad({x, 0, 0}, {x, Y, 0}, {x, hi, lo}, {x, lo, lo}, out, name);
        part.quad({x, Y, 0}, {x, Y, Z}, {x, hi, hi}, {x, hi, lo}, out, name);
        part.quad({x, Y, Z}, {x, 0, Z}, {x, lo, hi}, {x, hi, hi}, out, name);
        part.quad({x, 0, Z}, {x, 0, 0}, {x, lo, lo}, {x, lo, hi}, out, name);
    }
    // The hole's faces look into the hole.
    part.quad({0, lo, lo}, {X, lo, lo}, {X, hi, lo}, {0, hi, lo}, {0, 0, 1}, "hole floor");
    part.quad({0, lo, hi}, {X, lo, hi}, {X, hi, hi}, {0, hi, hi}, {0, 0, -1}, "hole ceiling");
    part.quad({0, lo, lo}, {X, lo, lo}, {X, lo, hi}, {0, lo, hi}, {0, 1, 0}, "hole near side");
    part.quad({0, hi, lo}, {X, hi, lo}, {X, hi, hi}, {0, hi, hi}, {0, -1, 0}, "hole far side");
    return part;
}

// A T standing on its stem: stem 10 wide and 20 high, bar 40 wide and 10 high on top, 10 deep
// along y. Pulled along its stem (z) the bar's undersides face down yet nothing lies below them.
inline MouldPart t_shape() {
    MouldPart part;
    const double D = 10;
    for (const double y : {0.0, D}) {
        const P3 out{0, y == 0.0 ? -1.0 : 1.0, 0};
        const std::string name = y == 0.0 ? "front" : "back";
        part.quad({-5, y, 0}, {5, y, 0}, {5, y, 20}, {-5, y, 20}, out, name);
        part.quad({-20, y, 20}, {20, y, 20}, {20, y, 30}, {-20, y, 30}, out, name);
    }
    part.quad({-5, 0, 0}, {5, 0, 0}, {5, D, 0}, {-5, D, 0}, {0, 0, -1}, "stem foot");
    part.quad({-5, 0, 0}, {-5, D, 0}, {-5, D, 20}, {-5, 0, 20}, {-1, 0, 0}, "stem side");
    part.quad({5, 0, 0}, {5, D, 0}, {5, D, 20}, {5, 0, 20}, {1, 0, 0}, "stem side");
    part.quad({-20, 0, 20}, {-5, 0, 20}, {-5, D, 20}, {-20, D, 20}, {0, 0, -1}, "bar underside");
    part.quad({5, 0, 20}, {20, 0, 20}, {20, D, 20}, {5, D, 20}, {0, 0, -1}, "bar underside");
    part.quad({-20, 0, 20}, {-20, D, 20}, {-20, D, 30}, {-20, 0, 30}, {-1, 0, 0}, "bar end");
    part.quad({20, 0, 20}, {20, D, 20}, {20, D, 30}, {20, 0, 30}, {1, 0, 0}, "bar end");
    part.quad({-20, 0, 30}, {20, 0, 30}, {20, D, 30}, {-20, D, 30}, {0, 0, 1}, "bar top");
    return part;
}

}  // namespace kelto::test
