// Boxes, plates and spheres as facets for the thickness and projected-area tests, built on the
// mould parts' winding helper (normals out of the material). A box's faces can be cut into a
// grid of square cells, so that a wall's edges fall on facet edges.
#pragma once

#include "tests/scene/mould_parts.h"

#include <cmath>
#include <numbers>

namespace kelto::test {

// The six faces of the box [lo, hi], each cut into cells of about `cell` (0: one quad a face).
// `cavity`: the faces look into the box (the inside of a hollow part's wall).
inline void add_box(MouldPart& part, P3 lo, P3 hi, double cell = 0.0, bool cavity = false,
                    const std::string& name = "box") {
    const double l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const int nu = cell > 0.0 ? std::max(1, int(std::lround((h[u] - l[u]) / cell))) : 1;
            const int nv = cell > 0.0 ? std::max(1, int(std::lround((h[v] - l[v]) / cell))) : 1;
            double out[3] = {0.0, 0.0, 0.0};
            out[axis] = (side == 0 ? -1.0 : 1.0) * (cavity ? -1.0 : 1.0);
            auto at = [&](double a, double b) {
                double p[3];
                p[axis] = side == 0 ? l[axis] : h[axis];
                p[u] = l[u] + (h[u] - l[u]) * a;
                p[v] = l[v] + (h[v] - l[v]) * b;
                return P3{p[0], p[1], p[2]};
            };
            for (int i = 0; i < nu; ++i)
                for (int j = 0; j < nv; ++j)
                    part.quad(at(double(i) / nu, double(j) / nv), at(double(i + 1) / nu, double(j) / nv),
                              at(double(i + 1) / nu, double(j + 1) / nv), at(double(i) / nu, double(j + 1) / nv),
                              {out[0], out[1], out[2]}, name);
        }
}

inline MouldPart box(P3 lo, P3 hi, double cell = 0.0) {
    MouldPart part;
    add_box(part, lo, hi, cell);
    return part;
}

// A sphere of `slices` sectors around z and `rings` bands from pole to pole (an even number of
// rings puts a ring of points on the equator).
inline MouldPart uv_sphere(double radius, int slices, int rings) {
    MouldPart part;
    const double pi = std::numbers::pi;
    auto at = [&](int i, int j) {
        const double theta = pi * j / rings, phi = 2.0 * pi * i / slices;
        return P3{radius * std::sin(theta) * std::cos(phi), radius * std::sin(theta) * std::sin(phi),
                  radius * std::cos(theta)};
    };
    for (int i = 0; i < slices; ++i)
        for (int j = 0; j < rings; ++j) {
            const P3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            const P3 m{(a.x + b.x + c.x + d.x) / 4, (a.y + b.y + c.y + d.y) / 4, (a.z + b.z + c.z + d.z) / 4};
            part.quad(a, b, c, d, m, "sphere");  // zero-area facets at the poles are dropped
        }
    return part;
}

// The area of a regular polygon of `n` corners on a circle of `radius`.
inline double regular_polygon_area(int n, double radius) {
    return 0.5 * n * radius * radius * std::sin(2.0 * std::numbers::pi / n);
}

}  // namespace kelto::test
