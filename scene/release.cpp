#include "scene/release.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <thread>

namespace kelto {
namespace {

// Runs fn(begin, end, part) over [0, count) in contiguous chunks, one per thread when the run is
// large enough to pay for them.
template <class Fn>
void for_each_chunk(std::int64_t count, std::int64_t min_chunk, Fn fn) {
    const unsigned hw = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    const auto parts = static_cast<unsigned>(std::min<std::int64_t>(hw, std::max<std::int64_t>(1, count / min_chunk)));
    if (parts <= 1) {
        fn(std::int64_t{0}, count, 0u);
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(parts - 1);
    const std::int64_t step = (count + parts - 1) / parts;
    for (unsigned k = 1; k < parts; ++k) {
        const std::int64_t begin = std::min<std::int64_t>(count, k * step);
        const std::int64_t end = std::min<std::int64_t>(count, begin + step);
        pool.emplace_back([=] { fn(begin, end, k); });
    }
    fn(std::int64_t{0}, std::min<std::int64_t>(count, step), 0u);
    for (std::thread& t : pool) t.join();
}

// The two maps: per cell centre the highest height along the pull (seen from +d) and the lowest
// (seen from -d); -inf and +inf where no facet covers the centre.
constexpr float EMPTY_HIGH = -std::numeric_limits<float>::infinity();
constexpr float EMPTY_LOW = std::numeric_limits<float>::infinity();

// The grid across the pull: axis `k` is the height, `a` and `b` the two axes across it. A point's
// map coordinates put the centre of cell (i, j) at (i, j).
struct Grid {
    int k = 2, a = 0, b = 1;
    float origin_a = 0.0f, origin_b = 0.0f;
    float cell = 1.0f, inv_cell = 1.0f;
    int na = 1, nb = 1;
    float model_size = 0.0f;
};

struct Bounds {
    float lo[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::max()};
    float hi[3] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                   std::numeric_limits<float>::lowest()};
    void add(const float* p) {
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], p[c]);
            hi[c] = std::max(hi[c], p[c]);
        }
    }
    void add(const Bounds& o) {
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], o.lo[c]);
            hi[c] = std::max(hi[c], o.hi[c]);
        }
    }
};

bool finite_facet(const float* f) {
    for (int v = 0; v < 3; ++v)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(f[6 * v + c])) return false;
    return true;
}

Bounds facet_bounds(const float* facets, std::int64_t count) {
    std::vector<Bounds> parts(8);
    for_each_chunk(count, 1 << 16, [&](std::int64_t begin, std::int64_t end, unsigned part) {
        Bounds& bounds = parts[part];
        for (std::int64_t i = begin; i < end; ++i) {
            const float* f = facets + i * FLOATS_PER_FACET;
            if (!finite_facet(f)) continue;
            for (int v = 0; v < 3; ++v) bounds.add(f + 6 * v);
        }
    });
    Bounds all;
    for (const Bounds& p : parts) all.add(p);
    return all;
}

Grid make_grid(const Bounds& all, std::int32_t axis, int resolution) {
    Grid g;
    g.k = axis == DRAFT_X ? 0 : (axis == DRAFT_Y ? 1 : 2);
    g.a = (g.k + 1) % 3;
    g.b = (g.k + 2) % 3;
    if (!(all.lo[0] <= all.hi[0])) return g;  // no finite facet
    for (int c = 0; c < 3; ++c) g.model_size = std::max(g.model_size, all.hi[c] - all.lo[c]);
    const float span_a = all.hi[g.a] - all.lo[g.a], span_b = all.hi[g.b] - all.lo[g.b];
    const float longer = std::max(span_a, span_b);
    const int n = std::clamp(resolution, 1, 16384);
    g.cell = longer > 0.0f && std::isfinite(longer) ? longer / static_cast<float>(n) : 1.0f;
    g.inv_cell = 1.0f / g.cell;
    g.origin_a = all.lo[g.a];
    g.origin_b = all.lo[g.b];
    g.na = std::clamp(static_cast<int>(span_a * g.inv_cell) + 1, 1, n + 1);
    g.nb = std::clamp(static_cast<int>(span_b * g.inv_cell) + 1, 1, n + 1);
    return g;
}

bool finite_bounds(const Bounds& b) {
    for (int c = 0; c < 3; ++c)
        if (!std::isfinite(b.lo[c]) || !std::isfinite(b.hi[c]) || !(b.lo[c] <= b.hi[c])) return false;
    return true;
}

// A facet as the maps see it, 64 bytes: corners in map coordinates, heights along the pull, the
// plane's rise per cell, the facet's index and what is to be done with it in a bin.
struct Flat {
    float x[3], y[3], h[3];
    float area2;       // twice the signed projected area, in cells
    float dhdx, dhdy;  // the plane's rise per cell along the map axes
    float t;  // n·d / |n| of the stored normal; not a number when it has no length
    std::uint32_t index;
    std::uint32_t flags;
    std::uint32_t pad;

    float plane(float px, float py) const { return h[0] + dhdx * (px - x[0]) + dhdy * (py - y[0]); }
    // Inside or on the edge, whatever the winding.
    bool covers(float px, float py) const {
        const float eps = -1e-5f * std::fabs(area2);
        const float w0 = (x[1] - x[0]) * (py - y[0]) - (y[1] - y[0]) * (px - x[0]);
        const float w1 = (x[2] - x[1]) * (py - y[1]) - (y[2] - y[1]) * (px - x[1]);
        const float w2 = (x[0] - x[2]) * (py - y[2]) - (y[0] - y[2]) * (px - x[2]);
        if (area2 > 0.0f) return w0 >= eps && w1 >= eps && w2 >= eps;
        return w0 <= -eps && w1 <= -eps && w2 <= -eps;
    }
};
static_assert(sizeof(Flat) == 64);

constexpr std::uint32_t FLAT_DRAW = 1;   // drawn into this bin's rows
constexpr std::uint32_t FLAT_JUDGE = 2;  // judged with this bin
constexpr std::uint32_t FLAT_HAS_AREA = 4;
constexpr std::uint32_t FLAT_FINITE = 8;

Flat flatten(const float* f, const Grid& g, std::uint32_t index) {
    Flat p{};
    p.index = index;
    const float* n = f + 3;
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    p.t = length > 0.0f && std::isfinite(length) ? n[g.k] / length : std::numeric_limits<float>::quiet_NaN();
    bool finite = true;
    for (int v = 0; v < 3; ++v) {
        const float* q = f + 6 * v;
        p.x[v] = (q[g.a] - g.origin_a) * g.inv_cell - 0.5f;
        p.y[v] = (q[g.b] - g.origin_b) * g.inv_cell - 0.5f;
        p.h[v] = q[g.k];
        finite = finite && std::isfinite(p.x[v]) && std::isfinite(p.y[v]) && std::isfinite(p.h[v]);
    }
    if (!finite) return p;
    p.flags |= FLAT_FINITE;
    const float ex1 = p.x[1] - p.x[0], ey1 = p.y[1] - p.y[0], ex2 = p.x[2] - p.x[0], ey2 = p.y[2] - p.y[0];
    p.area2 = ex1 * ey2 - ex2 * ey1;
    // A projection thinner than this (in cells squared) is a wall along the pull: not drawn.
    if (std::fabs(p.area2) > 1e-9f) {
        p.flags |= FLAT_HAS_AREA;
        const float dh1 = p.h[1] - p.h[0], dh2 = p.h[2] - p.h[0];
        p.dhdx = (dh1 * ey2 - dh2 * ey1) / p.area2;
        p.dhdy = (dh2 * ex1 - dh1 * ex2) / p.area2;
    }
    return p;
}

// Without branches: the comparisons are as likely true as false.
inline int floor_int(float x) {
    const int i = static_cast<int>(x);
    return i - static_cast<int>(x < static_cast<float>(i));
}
inline int ceil_int(float x) {
    const int i = static_cast<int>(x);
    return i + static_cast<int>(x > static_cast<float>(i));
}

// Writes one facet into both maps at every cell centre it covers in rows [row_begin, row_end):
// a scanline walk with the corners sorted by row, the long edge on one side and the two short
// edges on the other. A centre on an edge (within a ten-thousandth of a cell) belongs to both
// facets of the edge.
void rasterise(const Flat& p, const Grid& g, int row_begin, int row_end, float* high, float* low) {
    constexpr float EDGE_SLACK = 1e-4f;
    int o[3] = {0, 1, 2};
    if (p.y[o[1]] < p.y[o[0]]) std::swap(o[0], o[1]);
    if (p.y[o[2]] < p.y[o[1]]) std::swap(o[1], o[2]);
    if (p.y[o[1]] < p.y[o[0]]) std::swap(o[0], o[1]);
    const float x0 = p.x[o[0]], y0 = p.y[o[0]], x1 = p.x[o[1]], y1 = p.y[o[1]], x2 = p.x[o[2]], y2 = p.y[o[2]];
    const int j0 = std::max(row_begin, ceil_int(y0 - EDGE_SLACK));
    const int j1 = std::min(row_end - 1, floor_int(y2 + EDGE_SLACK));
    if (j0 > j1) return;
    const float long_slope = y2 > y0 ? (x2 - x0) / (y2 - y0) : 0.0f;
    const float lower_slope = y1 > y0 ? (x1 - x0) / (y1 - y0) : 0.0f;
    const float upper_slope = y2 > y1 ? (x2 - x1) / (y2 - y1) : 0.0f;
    const int last = g.na - 1;
    // One span of cell centres: between the long edge and a short edge at row y.
    auto span = [&](int j, float x_long, float x_short) {
        const int i0 = std::max(0, ceil_int(std::min(x_long, x_short) - EDGE_SLACK));
        const int i1 = std::min(last, floor_int(std::max(x_long, x_short) + EDGE_SLACK));
        if (i0 > i1) return;
        float h = p.plane(static_cast<float>(i0), static_cast<float>(j));
        float* up = high + static_cast<std::size_t>(j) * static_cast<std::size_t>(g.na);
        float* down = low + static_cast<std::size_t>(j) * static_cast<std::size_t>(g.na);
        for (int i = i0; i <= i1; ++i, h += p.dhdx) {
            up[i] = std::max(up[i], h);
            down[i] = std::min(down[i], h);
        }
    };
    // Rows just outside the corners (within the slack) are held to the corner's row.
    const int split = std::clamp(ceil_int(y1), j0, j1 + 1);  // the first row on the upper short edge
    for (int j = j0; j < split; ++j) {
        const float dy = std::max(0.0f, static_cast<float>(j) - y0);
        span(j, x0 + dy * long_slope, x0 + dy * lower_slope);
    }
    for (int j = split; j <= j1; ++j) {
        const float y = std::min(static_cast<float>(j), y2);
        span(j, x0 + (y - y0) * long_slope, x1 + std::max(0.0f, y - y1) * upper_slope);
    }
}

ReleaseClass judge(const Flat& p, const Grid& g, const float* high, const float* low, float sin_vertical,
                   float tolerance) {
    const float t = p.t;
    if (std::isnan(t)) return ReleaseClass::no_normal;
    if (!(std::fabs(t) >= sin_vertical)) return ReleaseClass::vertical;
    if (!(p.flags & FLAT_FINITE)) return ReleaseClass::released;  // nothing to place on the maps
    const bool towards_plus = t > 0.0f;
    const float* map = towards_plus ? high : low;

    const bool plane_known = p.flags & FLAT_HAS_AREA;
    // The facet's rise over one cell: how far a neighbour that continues it may stand off.
    const float rise = std::fabs(p.dhdx) + std::fabs(p.dhdy);
    const float cx = (p.x[0] + p.x[1] + p.x[2]) / 3.0f, cy = (p.y[0] + p.y[1] + p.y[2]) / 3.0f;
    const float ch = (p.h[0] + p.h[1] + p.h[2]) / 3.0f;
    int covered = 0, open = 0;
    // The centroid, then halfway from it towards each corner; decided as soon as three are
    // covered (trapped) or two are open (released).
    for (int s = 0; s < 4 && covered < 3 && open < 2; ++s) {
        const float sx = s == 0 ? cx : 0.5f * (cx + p.x[s - 1]);
        const float sy = s == 0 ? cy : 0.5f * (cy + p.y[s - 1]);
        const float sh = s == 0 ? ch : 0.5f * (ch + p.h[s - 1]);
        // The nearest cell centre (samples lie at or above -0.5 in map coordinates).
        const int i = std::min(static_cast<int>(std::max(0.0f, sx + 0.5f)), g.na - 1);
        const int j = std::min(static_cast<int>(std::max(0.0f, sy + 0.5f)), g.nb - 1);
        const float seen = map[static_cast<std::size_t>(j) * static_cast<std::size_t>(g.na) + static_cast<std::size_t>(i)];
        const float px = static_cast<float>(i), py = static_cast<float>(j);
        const bool inside = plane_known && p.covers(px, py);
        const float own = plane_known ? p.plane(px, py) : sh;
        const float slack = inside ? tolerance : tolerance + (plane_known ? rise : 0.0f);
        if (towards_plus ? seen > own + slack : seen < own - slack) ++covered;
        else ++open;
    }
    return covered >= 3 ? ReleaseClass::trapped : ReleaseClass::released;
}

void paint(float* colours, std::int64_t facet) {
    float* out = colours + facet * COLOUR_FLOATS_PER_FACET;
    for (int v = 0; v < 3; ++v) {
        out[3 * v + 0] = RELEASE_TRAPPED_COLOUR.r;
        out[3 * v + 1] = RELEASE_TRAPPED_COLOUR.g;
        out[3 * v + 2] = RELEASE_TRAPPED_COLOUR.b;
    }
}

}  // namespace

std::vector<ReleaseClass> release_check(const float* facets, std::int64_t count, std::int32_t axis,
                                        const ReleaseOptions& options) {
    const Bounds b = facet_bounds(facets, std::max<std::int64_t>(0, count));
    return release_check(facets, count, axis, Vec3{b.lo[0], b.lo[1], b.lo[2]}, Vec3{b.hi[0], b.hi[1], b.hi[2]},
                         options);
}

std::vector<ReleaseClass> release_check(const float* facets, std::int64_t count, std::int32_t axis,
                                        const Vec3& lo, const Vec3& hi, const ReleaseOptions& options) {
    std::vector<ReleaseClass> classes(static_cast<std::size_t>(std::max<std::int64_t>(0, count)), ReleaseClass::released);
    if (count <= 0) return classes;
    Bounds bounds;
    for (int c = 0; c < 3; ++c) {
        bounds.lo[c] = lo[c];
        bounds.hi[c] = hi[c];
    }
    // Bounds that cannot place a grid (a corner at infinity) are found again from finite facets.
    if (!finite_bounds(bounds)) bounds = facet_bounds(facets, count);
    const Grid g = make_grid(bounds, axis, options.resolution);

    // The maps are worked on in bins of rows small enough to stay in a core's cache. Each facet
    // is flattened once into a 64-byte record put into every bin its rows reach (drawn there)
    // and marked in the bin of its centroid (judged there); every thread keeps its own list per
    // bin, and a bin's rows are drawn by one thread, so no cell is shared.
    int bin_shift = 0;
    while ((std::size_t{2} << bin_shift) * sizeof(float) * static_cast<std::size_t>(g.na) <= (std::size_t{192} << 10))
        ++bin_shift;
    const int rows_per_bin = 1 << bin_shift;
    const int bins = (g.nb + rows_per_bin - 1) >> bin_shift;
    const unsigned parts = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::vector<std::vector<Flat>>> lists(parts, std::vector<std::vector<Flat>>(static_cast<std::size_t>(bins)));
    const std::int64_t chunk = std::max<std::int64_t>(1 << 14, (count + parts - 1) / parts);
    for_each_chunk(count, chunk, [&](std::int64_t begin, std::int64_t end, unsigned part) {
        auto& mine = lists[part];
        for (auto& list : mine) list.reserve(static_cast<std::size_t>((end - begin) / bins + 16));
        for (std::int64_t i = begin; i < end; ++i) {
            Flat p = flatten(facets + i * FLOATS_PER_FACET, g, static_cast<std::uint32_t>(i));
            if (!(p.flags & FLAT_FINITE)) {
                p.flags |= FLAT_JUDGE;  // judged (released or not judged at all), never drawn
                mine[0].push_back(p);
                continue;
            }
            const float centre = (p.y[0] + p.y[1] + p.y[2]) / 3.0f;
            const int home = std::clamp(static_cast<int>(centre + 0.5f), 0, g.nb - 1) >> bin_shift;
            int first = 1, last = 0;
            if (p.flags & FLAT_HAS_AREA) {
                const int lo_row = std::max(0, ceil_int(std::min({p.y[0], p.y[1], p.y[2]}) - 1e-4f));
                const int hi_row = std::min(g.nb - 1, floor_int(std::max({p.y[0], p.y[1], p.y[2]}) + 1e-4f));
                if (lo_row <= hi_row) first = lo_row >> bin_shift, last = hi_row >> bin_shift;
            }
            for (int bin = first; bin <= last; ++bin) {
                p.flags = (p.flags & ~FLAT_JUDGE) | FLAT_DRAW | (bin == home ? FLAT_JUDGE : 0u);
                mine[static_cast<std::size_t>(bin)].push_back(p);
            }
            if (home < first || home > last) {
                p.flags = (p.flags & ~(FLAT_DRAW | FLAT_JUDGE)) | FLAT_JUDGE;
                mine[static_cast<std::size_t>(home)].push_back(p);
            }
        }
    });

    // Not value-initialised: every bin fills its own rows before drawing into them.
    const std::size_t cells = static_cast<std::size_t>(g.na) * static_cast<std::size_t>(g.nb);
    const std::unique_ptr<float[]> high(new float[cells]), low(new float[cells]);
    for_each_chunk(bins, 1, [&](std::int64_t bin_begin, std::int64_t bin_end, unsigned) {
        for (std::int64_t bin = bin_begin; bin < bin_end; ++bin) {
            const int row_begin = static_cast<int>(bin) << bin_shift;
            const int row_end = std::min(g.nb, row_begin + rows_per_bin);
            const std::size_t cell_begin = static_cast<std::size_t>(row_begin) * static_cast<std::size_t>(g.na);
            const std::size_t cell_end = static_cast<std::size_t>(row_end) * static_cast<std::size_t>(g.na);
            std::fill(high.get() + cell_begin, high.get() + cell_end, EMPTY_HIGH);
            std::fill(low.get() + cell_begin, low.get() + cell_end, EMPTY_LOW);
            for (const auto& mine : lists)
                for (const Flat& p : mine[static_cast<std::size_t>(bin)])
                    if (p.flags & FLAT_DRAW) rasterise(p, g, row_begin, row_end, high.get(), low.get());
        }
    });
    const float sin_vertical = std::sin(options.vertical_degrees * 3.14159265f / 180.0f);
    const float tolerance = options.model_tolerance * g.model_size + options.cell_tolerance * g.cell;
    for_each_chunk(bins, 1, [&](std::int64_t bin_begin, std::int64_t bin_end, unsigned) {
        for (std::int64_t bin = bin_begin; bin < bin_end; ++bin)
            for (const auto& mine : lists)
                for (const Flat& p : mine[static_cast<std::size_t>(bin)])
                    if (p.flags & FLAT_JUDGE) classes[p.index] = judge(p, g, high.get(), low.get(), sin_vertical, tolerance);
    });
    return classes;
}

std::array<std::int64_t, RELEASE_CLASS_COUNT> release_class_counts(const std::vector<ReleaseClass>& classes) {
    std::array<std::int64_t, RELEASE_CLASS_COUNT> counts{};
    for (const ReleaseClass c : classes) ++counts[static_cast<std::size_t>(c)];
    return counts;
}

void draft_release_pass(ModelStore& store, std::int32_t axis, bool release, const ReleaseOptions& options) {
    const bool axis_set = axis == DRAFT_X || axis == DRAFT_Y || axis == DRAFT_Z;
    // Painted facets carry magenta instead of their draft colour: colour every file again.
    if (release || !store.release_classes.empty())
        for (int i = 0; i < store.file_count; ++i) store.draft_done[static_cast<std::size_t>(i)] = false;
    store.release_classes.clear();
    if (!axis_set) return;
    draft_pass(store, axis);
    if (!release || store.file_count <= 0) return;
    const std::int64_t count = store.total_facets;
    const std::vector<ReleaseClass> classes =
        release_check(store.facets.data(), count, axis, store.all_min, store.all_max, options);
    store.release_classes.resize(classes.size());
    for (std::int64_t g = 0; g < count; ++g) {
        const ReleaseClass c = classes[static_cast<std::size_t>(g)];
        store.release_classes[static_cast<std::size_t>(g)] = static_cast<std::uint8_t>(c);
        if (c != ReleaseClass::trapped) continue;
        paint(store.draft_colours.data(), g);
        paint(store.draft_colours_inv.data(), g);
    }
}

bool facet_trapped(const ModelStore& store, int file, int facet) {
    if (store.release_classes.size() != static_cast<std::size_t>(store.total_facets)) return false;
    if (file < 0 || file >= store.file_count || facet < 0 || facet >= store.facet_counts[static_cast<std::size_t>(file)])
        return false;
    const std::int64_t g = store.first_facet(file) + facet;
    return store.release_classes[static_cast<std::size_t>(g)] == static_cast<std::uint8_t>(ReleaseClass::trapped);
}

}  // namespace kelto
