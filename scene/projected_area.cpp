// Projected area: the union of the facets' shadows along the pull axis, by Clipper over integers.
#include "scene/projected_area.h"

#include <clipper.hpp>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelto {
namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

constexpr int FLOATS_PER_FACET = 18;
constexpr int FLOATS_PER_CORNER = 6;
// The largest extent across the axis spans this many integer units; the points lie within
// ±SPAN / 2, inside the range Clipper computes in 64 bits.
constexpr double SPAN = double(1 << 30);
constexpr std::int64_t FACETS_PER_BATCH = 256;

std::array<int, 2> plane_axes_of(int axis) {
    switch (axis) {
    case 0: return {1, 2};
    case 1: return {2, 0};
    default: return {0, 1};
    }
}

// Maps model coordinates across the axis to Clipper's integers: (p - centre) * scale.
struct Grid {
    std::array<int, 2> axes{0, 1};
    double centre_u = 0.0, centre_v = 0.0;
    double scale = 0.0;  // 0: nothing with an extent to project
};

bool finite_corners(const float* f) {
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(f[c * FLOATS_PER_CORNER + k])) return false;
    return true;
}

Grid make_grid(const float* facets, std::int64_t count, int axis) {
    Grid grid;
    grid.axes = plane_axes_of(axis);
    double lo[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    double hi[2] = {-lo[0], -lo[1]};
    for (std::int64_t i = 0; i < count; ++i) {
        const float* f = facets + i * FLOATS_PER_FACET;
        if (!finite_corners(f)) continue;
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 2; ++k) {
                const double x = f[c * FLOATS_PER_CORNER + grid.axes[k]];
                lo[k] = std::min(lo[k], x);
                hi[k] = std::max(hi[k], x);
            }
    }
    if (!(lo[0] <= hi[0])) return grid;
    const double extent = std::max(hi[0] - lo[0], hi[1] - lo[1]);
    grid.centre_u = 0.5 * (lo[0] + hi[0]);
    grid.centre_v = 0.5 * (lo[1] + hi[1]);
    // The extent's span of a finite float range can be infinite in double only past 1e308: not here.
    grid.scale = extent > 0.0 ? SPAN / extent : 0.0;
    return grid;
}

// One batch's facets as counter-clockwise integer triangles; edge-on ones left out.
Paths batch_triangles(const float* facets, std::int64_t first, std::int64_t end, const Grid& grid) {
    Paths triangles;
    triangles.reserve(std::size_t(end - first));
    for (std::int64_t i = first; i < end; ++i) {
        const float* f = facets + i * FLOATS_PER_FACET;
        if (!finite_corners(f)) continue;
        Path t(3);
        for (int c = 0; c < 3; ++c) {
            const float* p = f + c * FLOATS_PER_CORNER;
            t[c].X = cInt(std::llround((p[grid.axes[0]] - grid.centre_u) * grid.scale));
            t[c].Y = cInt(std::llround((p[grid.axes[1]] - grid.centre_v) * grid.scale));
        }
        const cInt cross = (t[1].X - t[0].X) * (t[2].Y - t[0].Y) - (t[1].Y - t[0].Y) * (t[2].X - t[0].X);
        if (cross == 0) continue;
        if (cross < 0) std::swap(t[1], t[2]);
        triangles.push_back(std::move(t));
    }
    return triangles;
}

Paths unite(const Paths& a, const Paths& b = {}) {
    if (b.empty() && a.empty()) return {};
    ClipperLib::Clipper clipper;
    clipper.AddPaths(a, ClipperLib::ptSubject, true);
    clipper.AddPaths(b, ClipperLib::ptSubject, true);
    Paths out;
    clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
}

// Joins the pieces pairwise, level by level (the same pairs whatever the number of threads).
Paths unite_all(std::vector<Paths> pieces) {
    if (pieces.empty()) return {};
    while (pieces.size() > 1) {
        const std::size_t half = (pieces.size() + 1) / 2;
        std::vector<Paths> next(half);
        tbb::parallel_for(std::size_t(0), half, [&](std::size_t i) {
            next[i] = 2 * i + 1 < pieces.size() ? unite(pieces[2 * i], pieces[2 * i + 1]) : std::move(pieces[2 * i]);
        });
        pieces = std::move(next);
    }
    return std::move(pieces.front());
}

// One file's shadow: its batches united alone, then together.
Paths file_shadow(const float* facets, std::int64_t count, const Grid& grid) {
    if (count <= 0 || grid.scale <= 0.0) return {};
    const std::int64_t batches = (count + FACETS_PER_BATCH - 1) / FACETS_PER_BATCH;
    std::vector<Paths> pieces(static_cast<std::size_t>(batches));
    tbb::parallel_for(std::int64_t(0), batches, [&](std::int64_t b) {
        const std::int64_t first = b * FACETS_PER_BATCH;
        pieces[std::size_t(b)] = unite(batch_triangles(facets, first, std::min(count, first + FACETS_PER_BATCH), grid));
    });
    return unite_all(std::move(pieces));
}

double area_of(const Paths& paths, const Grid& grid) {
    if (grid.scale <= 0.0) return 0.0;
    double area = 0.0;
    for (const Path& p : paths) area += ClipperLib::Area(p);
    return area / (grid.scale * grid.scale);
}

}  // namespace

double projected_area(const float* facets, std::int64_t facet_count, int axis) {
    const std::int64_t counts[1] = {std::max<std::int64_t>(facet_count, 0)};
    return projected_areas(facets, counts, axis).total;
}

ProjectedAreas projected_areas(const float* facets, std::span<const std::int64_t> file_facet_counts, int axis) {
    ProjectedAreas result;
    std::int64_t total = 0;
    for (std::int64_t c : file_facet_counts) total += std::max<std::int64_t>(c, 0);
    const Grid grid = make_grid(facets, total, axis);

    std::vector<Paths> shadows;
    std::int64_t first = 0;
    for (std::int64_t c : file_facet_counts) {
        c = std::max<std::int64_t>(c, 0);
        shadows.push_back(file_shadow(facets + first * FLOATS_PER_FACET, c, grid));
        result.per_file.push_back(area_of(shadows.back(), grid));
        first += c;
    }
    const Paths all = shadows.size() == 1 ? std::move(shadows.front()) : unite_all(std::move(shadows));
    result.total = area_of(all, grid);
    result.outline.reserve(all.size());
    for (const Path& p : all) {
        std::vector<std::array<double, 2>> loop;
        loop.reserve(p.size());
        for (const IntPoint& q : p)
            loop.push_back({double(q.X) / grid.scale + grid.centre_u, double(q.Y) / grid.scale + grid.centre_v});
        result.outline.push_back(std::move(loop));
    }
    return result;
}

}  // namespace kelto
