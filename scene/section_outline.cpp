/*
 * Joins a file's cut segments into polylines in the plane and measures them. build_graph welds
 * segment ends through a grid hash, drops zero-length and repeated segments, and stores each
 * point's edges as compressed rows. join_segments walks from every point of a degree other than
 * two, then walks the edges still unused; these can only be loops, since every edge at such a
 * point has been walked by then. The `used` flags shared by join_segments and walk put each edge
 * in exactly one polyline. measure_outline sums the loops' perimeters and signs each loop's area
 * by how many other loops hold it.
 */
#include "scene/section_outline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>

namespace kelto {
namespace {

// A grid cell of the point hash; coordinates beyond ±2^40 cells share the border cells and NaN
// falls into cell 0 (a NaN point never matches another, it only costs a probe).
std::int64_t cell_of(double x, double cell) {
    // The clamp keeps the cast to int64 defined and leaves room for the ±1 neighbour offsets. -inf
    // maps to -2^40, and NaN (c != c) maps to 0.
    constexpr double LIMIT = 1099511627776.0;  // 2^40
    const double c = std::floor(x / cell);
    if (!(c > -LIMIT)) return c != c ? 0 : -static_cast<std::int64_t>(LIMIT);
    if (!(c < LIMIT)) return static_cast<std::int64_t>(LIMIT);
    return static_cast<std::int64_t>(c);
}

struct CellKey {
    std::int64_t u, v;
    bool operator==(const CellKey&) const = default;
};

struct CellHash {
    std::size_t operator()(const CellKey& k) const {
        // Multiplies both cell coordinates by odd constants and mixes them, so neighbouring cells
        // spread over the buckets.
        const auto a = static_cast<std::uint64_t>(k.u) * 0x9E3779B97F4A7C15ull;
        const auto b = static_cast<std::uint64_t>(k.v) * 0xC2B2AE3D27D4EB4Full;
        return static_cast<std::size_t>(a ^ (b >> 17) ^ (b << 31));
    }
};

// The welded points: each new point is matched against the points in its own and the eight
// neighbouring cells; the cells keep singly linked lists through `next`.
class PointWelder {
public:
    // The cell is as wide as the tolerance, so any point within the tolerance lies in the home
    // cell or one of its eight neighbours. A tolerance of zero or less matches only equal points
    // and uses cell size 1, which avoids dividing by zero.
    PointWelder(double tolerance, std::size_t expected)
        : tol_(tolerance > 0.0 ? tolerance : 0.0), cell_(tolerance > 0.0 ? tolerance : 1.0) {
        points_.reserve(expected);
        next_.reserve(expected);
        heads_.reserve(expected);
    }

    // Returns the first stored point within the tolerance, which is not always the nearest. A
    // match keeps its own coordinates. Without a match, p gets the next index.
    std::int32_t weld(PlanePoint p) {
        const CellKey home{cell_of(p.u, cell_), cell_of(p.v, cell_)};
        const double tol2 = tol_ * tol_;
        for (std::int64_t du = -1; du <= 1; ++du)
            for (std::int64_t dv = -1; dv <= 1; ++dv) {
                const auto it = heads_.find({home.u + du, home.v + dv});
                if (it == heads_.end()) continue;
                for (std::int32_t i = it->second; i >= 0; i = next_[static_cast<std::size_t>(i)]) {
                    const PlanePoint& q = points_[static_cast<std::size_t>(i)];
                    const double eu = q.u - p.u, ev = q.v - p.v;
                    if (eu * eu + ev * ev <= tol2) return i;
                }
            }
        const auto id = static_cast<std::int32_t>(points_.size());
        points_.push_back(p);
        // The new point becomes the head of its cell's list, and next_ links it to the old head,
        // or to -1 for a new cell.
        auto [it, inserted] = heads_.try_emplace(home, id);
        next_.push_back(inserted ? -1 : it->second);
        it->second = id;
        return id;
    }

    const std::vector<PlanePoint>& points() const { return points_; }

private:
    double tol_, cell_;
    std::vector<PlanePoint> points_;
    // For each point, the next older point in the same cell; -1 ends the list.
    std::vector<std::int32_t> next_;
    // Each occupied cell maps to its newest point.
    std::unordered_map<CellKey, std::int32_t, CellHash> heads_;
};

struct Edge {
    std::int32_t a, b;
};

// The segments as a graph over the welded points: per point its edges (compressed rows).
struct OutlineGraph {
    std::vector<PlanePoint> points;
    std::vector<Edge> edges;
    std::vector<std::int32_t> first;     // edges of point i: incident[first[i] .. first[i + 1])
    std::vector<std::int32_t> incident;

    // The count of the point's edges in the compressed rows.
    std::int32_t degree(std::int32_t p) const {
        return first[static_cast<std::size_t>(p) + 1] - first[static_cast<std::size_t>(p)];
    }
};

OutlineGraph build_graph(const float* segments, std::int32_t count, std::int32_t axis, double tolerance) {
    const auto [cu, cv] = plane_axes(axis);
    // A negative count is treated as zero segments.
    const auto n = static_cast<std::size_t>(std::max(count, 0));
    PointWelder welder(tolerance, n);
    OutlineGraph g;
    g.edges.reserve(n);
    std::unordered_set<std::uint64_t> seen;
    seen.reserve(n);
    for (std::size_t s = 0; s < n; ++s) {
        // Each segment is six floats (x, y, z for each end). cu and cv pick the plane's two
        // coordinates, and the third is ignored.
        const float* q = segments + 6 * s;
        const std::int32_t a = welder.weld({q[cu], q[cv]});
        const std::int32_t b = welder.weld({q[3 + cu], q[3 + cv]});
        // A segment whose two ends weld to one point is dropped.
        if (a == b) continue;
        const auto lo = static_cast<std::uint64_t>(std::min(a, b)), hi = static_cast<std::uint64_t>(std::max(a, b));
        // The key puts the lower index in the high half, so a→b and b→a match: (5, 3) gives 3 <<
        // 32 | 5.
        if (!seen.insert(lo << 32 | hi).second) continue;
        g.edges.push_back({a, b});
    }
    g.points = welder.points();
    const std::size_t np = g.points.size();
    // Counting sort: each point's edge count goes at i + 1, then prefix sums give the row starts.
    // Edges (0,1) and (1,2) give counts [0,1,2,1] and first [0,1,3,4].
    g.first.assign(np + 1, 0);
    for (const Edge& e : g.edges) {
        ++g.first[static_cast<std::size_t>(e.a) + 1];
        ++g.first[static_cast<std::size_t>(e.b) + 1];
    }
    for (std::size_t i = 0; i < np; ++i) g.first[i + 1] += g.first[i];
    g.incident.resize(2 * g.edges.size());
    // Holds the next free slot in each point's row while the edges are filed.
    std::vector<std::int32_t> fill(g.first.begin(), g.first.end() - 1);
    for (std::size_t e = 0; e < g.edges.size(); ++e) {
        g.incident[static_cast<std::size_t>(fill[static_cast<std::size_t>(g.edges[e].a)]++)] = static_cast<std::int32_t>(e);
        g.incident[static_cast<std::size_t>(fill[static_cast<std::size_t>(g.edges[e].b)]++)] = static_cast<std::int32_t>(e);
    }
    return g;
}

// Walks from `start` along edge `e` through points of degree two until a point of another
// degree, the start again, or a point with no unused edge left.
Polyline walk(const OutlineGraph& g, std::int32_t start, std::int32_t e, std::vector<bool>& used) {
    Polyline line;
    line.points.push_back(g.points[static_cast<std::size_t>(start)]);
    std::int32_t at = start;
    for (;;) {
        // The edge is marked before the move, so no later walk can take it.
        used[static_cast<std::size_t>(e)] = true;
        const Edge& edge = g.edges[static_cast<std::size_t>(e)];
        at = edge.a == at ? edge.b : edge.a;
        // Returning to the start closes the loop, and the start is not added a second time.
        if (at == start) {
            line.closed = true;
            return line;
        }
        line.points.push_back(g.points[static_cast<std::size_t>(at)]);
        // An end or branch point closes the chain here, and its other edges are left for their own
        // walks.
        if (g.degree(at) != 2) return line;
        std::int32_t next = -1;
        // At a degree-two point one edge is the one just used, so this finds the other one, if it
        // is still unused.
        for (std::int32_t k = g.first[static_cast<std::size_t>(at)]; k < g.first[static_cast<std::size_t>(at) + 1]; ++k)
            if (!used[static_cast<std::size_t>(g.incident[static_cast<std::size_t>(k)])]) next = g.incident[static_cast<std::size_t>(k)];
        if (next < 0) return line;
        e = next;
    }
}

double distance(const PlanePoint& a, const PlanePoint& b) { return std::hypot(b.u - a.u, b.v - a.v); }

// Even-odd test of q against the polygon.
bool inside(const PlanePoint& q, const std::vector<PlanePoint>& poly) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const PlanePoint& a = poly[i];
        const PlanePoint& b = poly[j];
        // A crossing counts when the edge spans q.v. The two compares exclude horizontal edges, so
        // b.v - a.v is never zero in the division.
        if ((a.v > q.v) != (b.v > q.v) && q.u < (b.u - a.u) * (q.v - a.v) / (b.v - a.v) + a.u) in = !in;
    }
    return in;
}

struct Box {
    double lo_u, lo_v, hi_u, hi_v;
};

Box box_of(const std::vector<PlanePoint>& poly) {
    // Reads poly[0], so the polygon must be non-empty. The loops from walk always have at least
    // three points.
    Box b{poly[0].u, poly[0].v, poly[0].u, poly[0].v};
    for (const PlanePoint& p : poly) {
        b.lo_u = std::min(b.lo_u, p.u);
        b.lo_v = std::min(b.lo_v, p.v);
        b.hi_u = std::max(b.hi_u, p.u);
        b.hi_v = std::max(b.hi_v, p.v);
    }
    return b;
}

}  // namespace

std::array<int, 2> plane_axes(std::int32_t axis) {
    switch (axis) {
        case SECTION_YZ: return {1, 2};
        case SECTION_ZX: return {2, 0};
        default: return {0, 1};
    }
}

// For a largest extent of 200, the tolerance is 0.002.
double outline_tolerance(const ModelStore& store) { return static_cast<double>(store.sel_max_size) * 1e-5; }

std::vector<Polyline> join_segments(const float* segments, std::int32_t count, std::int32_t axis, double tolerance) {
    const OutlineGraph g = build_graph(segments, count, axis, tolerance);
    std::vector<bool> used(g.edges.size(), false);
    std::vector<Polyline> out;
    const auto np = static_cast<std::int32_t>(g.points.size());
    // Points are visited in weld order, which is the order in which they were first seen.
    for (std::int32_t p = 0; p < np; ++p) {
        if (g.degree(p) == 2) continue;
        for (std::int32_t k = g.first[static_cast<std::size_t>(p)]; k < g.first[static_cast<std::size_t>(p) + 1]; ++k) {
            const std::int32_t e = g.incident[static_cast<std::size_t>(k)];
            if (!used[static_cast<std::size_t>(e)]) out.push_back(walk(g, p, e, used));
        }
    }
    for (std::size_t e = 0; e < g.edges.size(); ++e)
        if (!used[e]) out.push_back(walk(g, g.edges[e].a, static_cast<std::int32_t>(e), used));
    return out;
}

std::vector<Polyline> file_outline(const ModelStore& store, const SectionResult& section, int file, std::int32_t axis) {
    const auto f = static_cast<std::size_t>(file);
    return join_segments(section.segments[f].data(), section.counts[f], axis, outline_tolerance(store));
}

double signed_area(const std::vector<PlanePoint>& points) {
    double twice = 0.0;
    // Over the edges j→i. For the counter-clockwise unit square (0,0),(1,0),(1,1),(0,1) only the
    // side from (1,1) to (0,1) adds (1 − 0)·(1 + 1) = 2, giving area 1.
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
        twice += (points[j].u - points[i].u) * (points[j].v + points[i].v);
    return 0.5 * twice;
}

OutlineMeasures measure_outline(const std::vector<Polyline>& outline) {
    OutlineMeasures m;
    std::vector<const std::vector<PlanePoint>*> loops;
    for (const Polyline& line : outline) {
        if (!line.closed) {
            ++m.chains;
            continue;
        }
        ++m.loops;
        loops.push_back(&line.points);
        for (std::size_t i = 0; i < line.points.size(); ++i)
            m.perimeter += distance(line.points[i], line.points[(i + 1) % line.points.size()]);
    }
    std::vector<Box> boxes;
    boxes.reserve(loops.size());
    // The boxes quickly reject loops that cannot hold the probe before the even-odd test runs.
    for (const auto* l : loops) boxes.push_back(box_of(*l));
    for (std::size_t i = 0; i < loops.size(); ++i) {
        const auto& poly = *loops[i];
        // The middle of the first side stands for the loop: a corner may touch another loop.
        const PlanePoint probe{0.5 * (poly[0].u + poly[1].u), 0.5 * (poly[0].v + poly[1].v)};
        int depth = 0;
        for (std::size_t j = 0; j < loops.size(); ++j) {
            const Box& b = boxes[j];
            // A loop never counts as holding itself.
            if (j == i || probe.u < b.lo_u || probe.u > b.hi_u || probe.v < b.lo_v || probe.v > b.hi_v) continue;
            if (inside(probe, *loops[j])) ++depth;
        }
        const double a = std::fabs(signed_area(poly));
        // The orientation is ignored: even depth adds the area and odd depth subtracts it. A
        // 10-by-10 square holding a 4-by-4 loop gives 100 − 16 = 84.
        m.area += depth % 2 == 0 ? a : -a;
    }
    return m;
}

}  // namespace kelto
