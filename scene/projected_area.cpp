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
constexpr std::int64_t FACETS_PER_BATCH = 1 << 14;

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

// A directed edge between two grid points, each packed into 64 bits (x high, y low, both
// offset to be non-negative), stored from the lower to the higher point with the direction's sign.
struct Edge {
    std::uint64_t lo = 0, hi = 0;
    int sign = 0;  // +1: runs lo → hi, -1: hi → lo
};

std::uint64_t pack(const IntPoint& p) {
    return (std::uint64_t(p.X + cInt(SPAN)) << 32) | std::uint64_t(p.Y + cInt(SPAN));
}
IntPoint unpack(std::uint64_t k) {
    return IntPoint(cInt(k >> 32) - cInt(SPAN), cInt(k & 0xFFFFFFFFu) - cInt(SPAN));
}

// One batch's shadow as closed cycles whose winding number is the number of the batch's facets
// over each point. Every facet is a counter-clockwise triangle on the grid (edge-on ones left
// out); an edge two facets share in opposite directions cancels, so only the outline of each
// patch of neighbouring facets is left, and the cycles are walked from what is left (every point
// has as many edges leaving as arriving, and any walk into cycles keeps the winding numbers).
Paths batch_cycles(const float* facets, std::int64_t first, std::int64_t end, const Grid& grid) {
    std::vector<Edge> edges;
    edges.reserve(std::size_t(end - first) * 3);
    for (std::int64_t i = first; i < end; ++i) {
        const float* f = facets + i * FLOATS_PER_FACET;
        if (!finite_corners(f)) continue;
        IntPoint t[3];
        for (int c = 0; c < 3; ++c) {
            const float* p = f + c * FLOATS_PER_CORNER;
            t[c].X = cInt(std::llround((p[grid.axes[0]] - grid.centre_u) * grid.scale));
            t[c].Y = cInt(std::llround((p[grid.axes[1]] - grid.centre_v) * grid.scale));
        }
        const cInt cross = (t[1].X - t[0].X) * (t[2].Y - t[0].Y) - (t[1].Y - t[0].Y) * (t[2].X - t[0].X);
        if (cross == 0) continue;
        if (cross < 0) std::swap(t[1], t[2]);
        for (int c = 0; c < 3; ++c) {
            const std::uint64_t a = pack(t[c]), b = pack(t[(c + 1) % 3]);
            edges.push_back(a < b ? Edge{a, b, 1} : Edge{b, a, -1});
        }
    }
    // Each edge's net count, by an open-addressed table of the edges' end points.
    struct Slot {
        std::uint64_t lo = 0, hi = 0;
        int net = 0;
        bool used = false;
    };
    std::size_t size = 64;
    while (size < 2 * edges.size()) size *= 2;
    std::vector<Slot> table(size);
    const std::size_t mask = size - 1;
    for (const Edge& e : edges) {
        std::uint64_t h = (e.lo * 0x9E3779B97F4A7C15ull) ^ (e.hi + 0x632BE59BD9B4E019ull + (e.lo << 6));
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        std::size_t i = static_cast<std::size_t>(h) & mask;
        while (table[i].used && (table[i].lo != e.lo || table[i].hi != e.hi)) i = (i + 1) & mask;
        Slot& slot = table[i];
        slot.used = true;
        slot.lo = e.lo;
        slot.hi = e.hi;
        slot.net += e.sign;
    }
    // What is left of each edge, as directed edges from → to.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> left;
    for (const Slot& slot : table) {
        if (!slot.used) continue;
        for (int k = 0; k < std::abs(slot.net); ++k)
            left.push_back(slot.net > 0 ? std::pair{slot.lo, slot.hi} : std::pair{slot.hi, slot.lo});
    }
    table = {};
    edges = {};
    // Walk the cycles: edges by their start, each point's next unused edge kept in `cursor`.
    std::sort(left.begin(), left.end());
    std::vector<bool> used(left.size(), false);
    std::vector<std::size_t> cursor(left.size());
    for (std::size_t i = 0; i < left.size(); ++i) cursor[i] = i;  // read only at the first edge of each point
    auto next_from = [&](std::uint64_t point) -> std::size_t {
        auto it = std::lower_bound(left.begin(), left.end(), std::pair{point, std::uint64_t(0)});
        if (it == left.end() || it->first != point) return left.size();
        std::size_t& c = cursor[std::size_t(it - left.begin())];
        while (c < left.size() && left[c].first == point && used[c]) ++c;
        return c < left.size() && left[c].first == point ? c : left.size();
    };
    Paths cycles;
    for (std::size_t start = 0; start < left.size(); ++start) {
        if (used[start]) continue;
        Path cycle;
        std::size_t e = start;
        while (e < left.size() && !used[e]) {
            used[e] = true;
            cycle.push_back(unpack(left[e].first));
            if (left[e].second == left[start].first) break;
            e = next_from(left[e].second);
        }
        if (cycle.size() >= 3) cycles.push_back(std::move(cycle));
    }
    return cycles;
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
        pieces[std::size_t(b)] = unite(batch_cycles(facets, first, std::min(count, first + FACETS_PER_BATCH), grid));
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
