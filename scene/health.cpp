/*
 * Builds the health report of a flat array of 18-float facets in a fixed order of stages. Facets
 * with a non-finite coordinate or zero area are marked degenerate, and the remaining corners are
 * welded into vertex numbers by exact float equality. Per-vertex facet lists (stars) then find
 * duplicate facets and give each side its class and the facet across it. From those classes come
 * the shells by union-find, the holes by walking open sides, and the flipped facets by a
 * breadth-first walk. The one `state` array is refined stage by stage and finally turned into the
 * skip flags of the crossing search. A shared `Stage` checks for cancellation between stages and
 * records progress in permille.
 */
#include "scene/health.h"

#include "scene/big_arrays.h"
#include "scene/health_crossings.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <utility>

namespace kelto {
namespace {

// Marks an empty slot in weld's table and a corner that has no vertex number.
constexpr std::uint32_t NONE = 0xFFFFFFFFu;
// Three vertices of six floats each (x, y, z, then three normal floats), so vertex v of a facet
// starts at offset 6 * v.
constexpr std::size_t FLOATS = 18;  // per facet

// What the analysis knows of a facet.
enum FacetState : std::uint8_t { KEPT = 0, DEGENERATE = 1, DUPLICATE = 2 };

// What a facet side is: the two facets of a manifold edge running it the opposite way
// (consistent) or the same way (inconsistent), a side alone on its edge, or one of three or more
// on a non-manifold edge (the side of the edge's first facet marked, so the edge counts once).
enum SideClass : std::uint8_t { CONSISTENT = 0, INCONSISTENT = 1, OPEN = 2, NON_MANIFOLD_FIRST = 3, NON_MANIFOLD = 4 };

// Both pointers may be null: `cancelled` is then false and `reached` does nothing.
struct Stage {
    const std::atomic<bool>* cancel;
    std::atomic<int>* done;
    bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
    void reached(int permille) const {
        if (done) done->store(permille, std::memory_order_relaxed);
    }
};

template <class Fn>
void parallel_range(std::size_t count, Fn fn) {
    // Each task takes at least 16384 indices, so short loops run as a single task.
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, 1 << 14),
                      [&](const tbb::blocked_range<std::size_t>& r) { fn(r.begin(), r.end()); });
}

// Corner c is vertex c % 3 of facet c / 3; for example, c = 7 is facet 2, vertex 1, at float
// offset 2 * 18 + 6 = 42.
const float* corner(const float* facets, std::size_t c) { return facets + (c / 3) * FLOATS + (c % 3) * 6; }

bool same_point(const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// Points that `same_point` calls equal get equal hashes, which the probing in weld relies on to
// meet in one chain.
std::uint64_t point_hash(const float* p) {
    // +0.0f turns -0 into +0, so the two zeros (equal as floats) hash alike.
    std::uint32_t bits[3];
    for (int k = 0; k < 3; ++k) {
        const float v = p[k] + 0.0f;
        std::memcpy(&bits[k], &v, sizeof v);
    }
    std::uint64_t h = bits[0] * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 29) ^ bits[1] * 0xC2B2AE3D27D4EB4Full;
    h ^= (h >> 31) ^ bits[2] * 0x165667B19E3779F9ull;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    return h ^ (h >> 32);
}

bool finite_facet(const float* f) {
    for (int v = 0; v < 3; ++v)
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(f[6 * v + k])) return false;
    return true;
}

// The area is taken as zero only when all three components of the cross product of the two edges
// from corner 0 come out exactly 0.0 in double arithmetic.
bool zero_area(const float* f) {
    double e1[3], e2[3];
    for (int k = 0; k < 3; ++k) {
        e1[k] = double(f[6 + k]) - f[k];
        e2[k] = double(f[12 + k]) - f[k];
    }
    return e1[1] * e2[2] - e1[2] * e2[1] == 0.0 && e1[2] * e2[0] - e1[0] * e2[2] == 0.0 &&
           e1[0] * e2[1] - e1[1] * e2[0] == 0.0;
}

// Vertex numbers for every corner (three per facet), in order of first appearance; NONE for the
// corners of facets with a coordinate that is not finite. Corners are put into one open-addressed
// table on several threads; each slot ends holding the smallest corner of its point, so the
// numbering does not depend on which thread came first.
BigArray<std::uint32_t> weld(const float* facets, std::size_t n, const BigVector<std::uint8_t>& state) {
    const std::size_t corners = 3 * n;
    // The table size is a power of two at least twice the corner count, so `& mask` wraps and the
    // table is at most half full; for example, 5 facets give 15 corners and a size of 32.
    std::size_t size = 16;
    while (size < 2 * corners) size *= 2;
    const std::size_t mask = size - 1;
    BigArray<std::uint32_t> slots(size);
    // Threads race on the same slots, so every access during insertion goes through an atomic view
    // of the plain array.
    const auto table = [&](std::size_t i) { return std::atomic_ref<std::uint32_t>(slots[i]); };
    parallel_range(size, [&](std::size_t b, std::size_t e) {
        for (std::size_t i = b; i < e; ++i) slots[i] = NONE;
    });
    BigArray<std::uint32_t> ids(corners);
    parallel_range(n, [&](std::size_t b, std::size_t e) {
        constexpr std::size_t AHEAD = 4;  // facets whose slots are fetched before they are needed
        for (std::size_t f = b; f < e; ++f) {
            // Only facets inside this task's block are prefetched, four ahead of the one being
            // inserted.
            if (f + AHEAD < e)
                for (std::size_t c = 3 * (f + AHEAD); c < 3 * (f + AHEAD) + 3; ++c)
                    __builtin_prefetch(&slots[point_hash(corner(facets, c)) & mask]);
            for (std::size_t c = 3 * f; c < 3 * f + 3; ++c) {
                // Corners of degenerate facets never enter the table.
                if (state[f] != KEPT) {
                    ids[c] = NONE;
                    continue;
                }
                const float* p = corner(facets, c);
                std::size_t slot = point_hash(p) & mask;
                const auto me = static_cast<std::uint32_t>(c);
                for (;;) {
                    // If the claim fails, `held` now holds the winner's corner, and the same pass
                    // checks whether it is the same point.
                    std::uint32_t held = table(slot).load(std::memory_order_relaxed);
                    if (held == NONE) {
                        if (table(slot).compare_exchange_strong(held, me, std::memory_order_relaxed)) break;
                    }
                    if (held != NONE && same_point(corner(facets, held), p)) {
                        // The slot's corner is lowered to `me` until the slot holds a corner no
                        // greater than `me`; a failed exchange reloads `held` for the next try.
                        while (me < held && !table(slot).compare_exchange_weak(held, me, std::memory_order_relaxed)) {
                        }
                        break;
                    }
                    // A different point sits here, so probing moves to the next slot linearly.
                    if (held != NONE) slot = (slot + 1) & mask;
                }
                // For now, ids holds the slot index, not the vertex number.
                ids[c] = static_cast<std::uint32_t>(slot);
            }
        }
    });
    // This runs only after all inserts have finished, so each slot already holds the smallest
    // corner of its point.
    parallel_range(corners, [&](std::size_t b, std::size_t e) {
        for (std::size_t c = b; c < e; ++c)
            if (ids[c] != NONE) ids[c] = slots[ids[c]];
    });
    slots.reset();
    // Every corner now names the first corner of its point; number those in order.
    std::uint32_t next = 0;
    for (std::size_t c = 0; c < corners; ++c) {
        if (ids[c] == NONE) continue;
        // A corner naming itself is a point's first corner and gets the next number. Any other
        // corner names a smaller corner that is already numbered. For example, if corner 3 equals
        // corner 1, the ids 0,1,2,1 become numbers 0,1,2 and then ids[1] = 1.
        ids[c] = ids[c] == c ? next++ : ids[ids[c]];
    }
    return ids;
}

// Per vertex the kept facets that have it (compressed rows).
struct Stars {
    BigVector<std::uint32_t> begin;  // vertex v's facets are facets[begin[v], begin[v + 1])
    BigArray<std::uint32_t> facets;
};

// Counting sort: each vertex's count goes at index v + 1, and the prefix sum turns the counts into
// row starts.
Stars build_stars(const BigArray<std::uint32_t>& ids, const BigVector<std::uint8_t>& state, std::uint32_t vertices) {
    Stars s;
    s.begin.assign(std::size_t{vertices} + 1, 0);
    const std::size_t n = state.size();
    for (std::size_t f = 0; f < n; ++f)
        if (state[f] == KEPT)
            for (int k = 0; k < 3; ++k) ++s.begin[ids[3 * f + static_cast<std::size_t>(k)] + 1];
    std::partial_sum(s.begin.begin(), s.begin.end(), s.begin.begin());
    s.facets = BigArray<std::uint32_t>(s.begin.back());
    // Facets are placed in ascending order, so each star lists its facets in ascending order; the
    // duplicate check stops early on that.
    BigVector<std::uint32_t> fill(s.begin.begin(), s.begin.end() - 1);
    for (std::size_t f = 0; f < n; ++f)
        if (state[f] == KEPT)
            for (int k = 0; k < 3; ++k) s.facets[fill[ids[3 * f + static_cast<std::size_t>(k)]]++] = static_cast<std::uint32_t>(f);
    return s;
}

// Union-find over facets, for the shells.
struct Groups {
    BigVector<std::uint32_t> parent;
    // Path halving points each visited node at its grandparent, which keeps the chains short.
    std::uint32_t find(std::uint32_t x) {
        while (parent[x] != x) {
            parent[x] = parent[parent[x]];
            x = parent[x];
        }
        return x;
    }
    void join(std::uint32_t a, std::uint32_t b) {
        a = find(a);
        b = find(b);
        // The larger root goes under the smaller, so each root is the smallest facet of its group;
        // the shell count depends on that.
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
    }
};

HealthPoint point_of(const float* facets, std::size_t f, int v) {
    const float* p = facets + f * FLOATS + 6 * static_cast<std::size_t>(v);
    return {p[0], p[1], p[2]};
}

HealthEdge edge_of(const float* facets, std::size_t f, int side) {
    // Side s runs from vertex s to vertex (s + 1) % 3 of the facet.
    return {point_of(facets, f, side), point_of(facets, f, (side + 1) % 3), static_cast<std::int64_t>(f)};
}

// The holes: loops walked along the open sides (facet, side), following each side's direction
// where the loop allows and against it where it must.
void find_holes(const float* facets, const BigArray<std::uint32_t>& ids,
                const std::vector<std::array<std::uint32_t, 2>>& open, HealthReport& report) {
    const std::size_t m = open.size();
    if (m == 0) return;
    // End 0 is the side's start vertex and end 1 its end vertex, in the facet's own order.
    const auto end_vertex = [&](std::size_t e, int end) {
        const std::size_t f = open[e][0];
        const std::uint32_t side = open[e][1];
        return ids[3 * f + (side + static_cast<std::uint32_t>(end)) % 3];
    };
    // Every side by both of its end vertices, sorted by vertex.
    std::vector<std::array<std::uint32_t, 2>> at;
    // Each side appears twice, once per end, so after sorting, `lower_bound` on (vertex, 0)
    // reaches every side that touches the vertex.
    at.reserve(2 * m);
    for (std::size_t e = 0; e < m; ++e) {
        at.push_back({end_vertex(e, 0), static_cast<std::uint32_t>(e)});
        at.push_back({end_vertex(e, 1), static_cast<std::uint32_t>(e)});
    }
    std::sort(at.begin(), at.end());
    std::vector<std::uint8_t> used(m, 0);
    for (std::size_t first = 0; first < m; ++first) {
        if (used[first]) continue;
        used[first] = 1;
        HealthHole hole;
        hole.first = static_cast<std::int64_t>(report.hole_points.size());
        // Each loop starts from the start vertex of the first unused side and ends when the walk
        // comes back to it.
        const std::uint32_t start = end_vertex(first, 0);
        std::uint32_t here = end_vertex(first, 1);
        report.hole_points.push_back(point_of(facets, open[first][0], static_cast<int>(open[first][1])));
        std::size_t last = first;
        int last_end = 1;  // which end of `last` is `here`
        while (here != start) {
            // Records the point `here`, taken from the end of `last` that reaches it.
            report.hole_points.push_back(point_of(facets, open[last][0], static_cast<int>((open[last][1] + static_cast<std::uint32_t>(last_end)) % 3)));
            auto it = std::lower_bound(at.begin(), at.end(), std::array<std::uint32_t, 2>{here, 0});
            std::size_t next = m;
            int next_end = 0;
            for (; it != at.end() && (*it)[0] == here; ++it) {
                const std::size_t e = (*it)[1];
                if (used[e]) continue;
                const int end = end_vertex(e, 0) == here ? 0 : 1;
                // An unused side that starts at `here` is preferred, so the walk follows the
                // sides' direction; otherwise the first unused side ending here is walked
                // backwards.
                if (next == m || (end == 0 && next_end != 0)) {
                    next = e;
                    next_end = end;
                }
            }
            if (next == m) break;  // the open sides end here: an open chain, counted as one hole
            used[next] = 1;
            last = next;
            // The walk leaves `next` by its other end. For example, with sides 1→2, 2→3 and 3→1,
            // the points 1, 2, 3 are recorded and the walk stops back at vertex 1.
            last_end = 1 - next_end;
            here = end_vertex(next, last_end);
        }
        hole.count = static_cast<std::int64_t>(report.hole_points.size()) - hole.first;
        // Bounding box over this loop's points only.
        hole.min = hole.max = report.hole_points[static_cast<std::size_t>(hole.first)];
        for (std::size_t i = static_cast<std::size_t>(hole.first); i < report.hole_points.size(); ++i)
            for (int k = 0; k < 3; ++k) {
                hole.min[static_cast<std::size_t>(k)] = std::min(hole.min[static_cast<std::size_t>(k)], report.hole_points[i][static_cast<std::size_t>(k)]);
                hole.max[static_cast<std::size_t>(k)] = std::max(hole.max[static_cast<std::size_t>(k)], report.hole_points[i][static_cast<std::size_t>(k)]);
            }
        report.hole_loops.push_back(hole);
    }
    report.holes = static_cast<std::int64_t>(report.hole_loops.size());
}

}  // namespace

HealthReport analyse_health(const float* facets, std::int64_t facet_count) {
    // Same analysis, with no cancel flag, no progress counter and no orientation groups.
    return analyse_health(facets, facet_count, nullptr, nullptr);
}

HealthReport analyse_health(const float* facets, std::int64_t facet_count, const std::atomic<bool>* cancel,
                            std::atomic<int>* done) {
    return analyse_health(facets, facet_count, cancel, done, nullptr);
}

HealthReport analyse_health(const float* facets, std::int64_t facet_count, const std::atomic<bool>* cancel,
                            std::atomic<int>* done, std::vector<std::int32_t>* orientation_groups) {
    const Stage stage{cancel, done};
    HealthReport report;
    // A negative count is treated as zero facets.
    report.facets = std::max<std::int64_t>(0, facet_count);
    const auto n = static_cast<std::size_t>(report.facets);
    if (n == 0) {
        stage.reached(1000);
        return report;
    }

    // Facets with a coordinate that is not finite, or of zero area: degenerate.
    BigVector<std::uint8_t> state(n, KEPT);
    // Each facet writes only its own state entry, so the threads need no locking.
    parallel_range(n, [&](std::size_t b, std::size_t e) {
        for (std::size_t f = b; f < e; ++f) {
            const float* p = facets + f * FLOATS;
            if (!finite_facet(p) || zero_area(p)) state[f] = DEGENERATE;
        }
    });
    // On an early return the count fields are still zero, because they are filled at the end.
    if (stage.cancelled()) return report;
    stage.reached(50);

    BigArray<std::uint32_t> ids = weld(facets, n, state);
    std::uint32_t vertices = 0;
    for (std::size_t f = 0; f < n; ++f) {
        if (state[f] != KEPT) continue;
        const std::uint32_t* v = &ids[3 * f];
        // A facet whose corners weld to a repeated vertex is degenerate too; `vertices` becomes
        // one more than the highest number used by these facets.
        if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) state[f] = DEGENERATE;
        vertices = std::max({vertices, v[0] + 1, v[1] + 1, v[2] + 1});
    }
    if (stage.cancelled()) return report;
    stage.reached(250);

    // Side classes and the facet across each manifold side, found through the vertex stars.
    // Written for every side of every kept facet, and read for no other: left uninitialised.
    BigArray<std::uint8_t> sides(3 * n);
    BigArray<std::uint32_t> across(3 * n);
    {
        const Stars stars = build_stars(ids, state, vertices);
        // Whether facet g has vertex v among its three corners.
        const auto has = [&](std::size_t g, std::uint32_t v) {
            return ids[3 * g] == v || ids[3 * g + 1] == v || ids[3 * g + 2] == v;
        };
        // Duplicates: a kept facet with the same three vertices as an earlier kept facet. Facets
        // are judged against earlier ones only, so the first copy stays.
        parallel_range(n, [&](std::size_t b, std::size_t e) {
            for (std::size_t f = b; f < e; ++f) {
                if (state[f] != KEPT) continue;
                const std::uint32_t* v = &ids[3 * f];
                // A facet with all three vertices of f must appear in the star of f's lowest
                // vertex, so only that shortest-known row needs scanning.
                const std::uint32_t lowest = std::min({v[0], v[1], v[2]});
                for (std::uint32_t i = stars.begin[lowest]; i < stars.begin[lowest + 1]; ++i) {
                    const std::uint32_t g = stars.facets[i];
                    if (g >= f) break;  // a star lists its facets in ascending order
                    if (has(g, v[0]) && has(g, v[1]) && has(g, v[2])) {
                        state[f] = DUPLICATE;
                        break;
                    }
                }
            }
        });
        if (stage.cancelled()) return report;
        stage.reached(350);
        parallel_range(n, [&](std::size_t b, std::size_t e) {
            for (std::size_t f = b; f < e; ++f) {
                if (state[f] != KEPT) continue;
                for (int side = 0; side < 3; ++side) {
                    const std::uint32_t u = ids[3 * f + static_cast<std::size_t>(side)];
                    const std::uint32_t w = ids[3 * f + static_cast<std::size_t>((side + 1) % 3)];
                    // Every other kept facet in u's star that also has w shares the edge u–w;
                    // `lowest` tracks the smallest facet on that edge, f included.
                    std::uint32_t others = 0, other = NONE, lowest = static_cast<std::uint32_t>(f);
                    for (std::uint32_t i = stars.begin[u]; i < stars.begin[u + 1]; ++i) {
                        const std::uint32_t g = stars.facets[i];
                        if (g == f || state[g] != KEPT || !has(g, w)) continue;
                        ++others;
                        other = g;
                        lowest = std::min(lowest, g);
                    }
                    std::uint8_t cls = OPEN;
                    if (others == 1) {
                        // g runs u -> w too when w follows u among its corners.
                        const std::uint32_t* gv = &ids[3 * std::size_t{other}];
                        const int gu = gv[0] == u ? 0 : gv[1] == u ? 1 : 2;
                        // For example, if f runs u→w and g's corners are (u, w, x), g runs the
                        // same way and the side is inconsistent; with (w, u, x) it is consistent.
                        cls = gv[(gu + 1) % 3] == w ? INCONSISTENT : CONSISTENT;
                        // `across` is written only for sides with exactly one neighbour, and it is
                        // read only for those.
                        across[3 * f + static_cast<std::size_t>(side)] = other;
                    } else if (others > 1) {
                        // Only the edge's lowest facet marks its side as first, so the edge is
                        // reported and joined once.
                        cls = lowest == f ? NON_MANIFOLD_FIRST : NON_MANIFOLD;
                    }
                    sides[3 * f + static_cast<std::size_t>(side)] = cls;
                }
            }
        });
        if (stage.cancelled()) return report;
        stage.reached(500);

        // Shells: facets joined through any shared edge.
        Groups groups;
        groups.parent.resize(n);
        // Each facet starts as its own group.
        std::iota(groups.parent.begin(), groups.parent.end(), 0u);
        std::vector<std::array<std::uint32_t, 2>> open;
        for (std::size_t f = 0; f < n; ++f) {
            // Degenerate and duplicate lists come out ascending because f runs upward.
            if (state[f] == DEGENERATE) {
                report.degenerate.push_back(static_cast<std::int64_t>(f));
                continue;
            }
            if (state[f] == DUPLICATE) {
                report.duplicate.push_back(static_cast<std::int64_t>(f));
                continue;
            }
            for (int side = 0; side < 3; ++side) {
                const std::size_t s = 3 * f + static_cast<std::size_t>(side);
                switch (sides[s]) {
                case CONSISTENT:
                    // Consistent and inconsistent sides both join shells, since shells ignore
                    // orientation.
                    groups.join(static_cast<std::uint32_t>(f), across[s]);
                    break;
                case INCONSISTENT:
                    groups.join(static_cast<std::uint32_t>(f), across[s]);
                    // Both facets of an inconsistent edge see it; it is reported only from the
                    // lower one.
                    if (across[s] > f) report.inconsistent.push_back(edge_of(facets, f, side));
                    break;
                case OPEN:
                    report.open.push_back(edge_of(facets, f, side));
                    open.push_back({static_cast<std::uint32_t>(f), static_cast<std::uint32_t>(side)});
                    break;
                case NON_MANIFOLD_FIRST: {
                    report.non_manifold.push_back(edge_of(facets, f, side));
                    const std::uint32_t u = ids[s], w = ids[3 * f + static_cast<std::size_t>((side + 1) % 3)];
                    // Joins every kept facet on this non-manifold edge to f.
                    for (std::uint32_t i = stars.begin[u]; i < stars.begin[u + 1]; ++i) {
                        const std::uint32_t g = stars.facets[i];
                        if (state[g] == KEPT && has(g, w)) groups.join(static_cast<std::uint32_t>(f), g);
                    }
                    break;
                }
                default:
                    break;
                }
            }
        }
        for (std::size_t f = 0; f < n; ++f)
            if (state[f] == KEPT && groups.find(static_cast<std::uint32_t>(f)) == f) ++report.shells;
        // Open sides arrive in facet order, which fixes the order of the holes.
        find_holes(facets, ids, open, report);
    }
    if (stage.cancelled()) return report;
    stage.reached(600);

    // Orientation: the facets joined through manifold edges, walked breadth first from the
    // lowest; a facet across an inconsistent edge lies on the other side of the split.
    {
        // 0 or 1 marks which orientation side a reached facet is on.
        BigVector<std::uint8_t> side_of(n, 2);  // 2: not reached yet
        std::vector<std::uint32_t> queue;
        std::vector<std::int64_t> flipped_here;
        if (orientation_groups) orientation_groups->assign(n, -1);
        std::int32_t group = 0;
        for (std::size_t start = 0; start < n; ++start) {
            if (state[start] != KEPT || side_of[start] != 2) continue;
            queue.clear();
            queue.push_back(static_cast<std::uint32_t>(start));
            side_of[start] = 0;
            std::int64_t counts[2] = {1, 0};
            // The queue is the walk itself: it grows while it is read, and it crosses only
            // manifold sides.
            for (std::size_t head = 0; head < queue.size(); ++head) {
                const std::size_t f = queue[head];
                for (std::size_t s = 3 * f; s < 3 * f + 3; ++s) {
                    if (sides[s] != CONSISTENT && sides[s] != INCONSISTENT) continue;
                    const std::uint32_t g = across[s];
                    if (side_of[g] != 2) continue;
                    // Crossing an inconsistent side moves the neighbour to the other side of the
                    // split.
                    side_of[g] = static_cast<std::uint8_t>(side_of[f] ^ (sides[s] == INCONSISTENT ? 1 : 0));
                    ++counts[side_of[g]];
                    queue.push_back(g);
                }
            }
            if (orientation_groups)
                for (const std::uint32_t f : queue) (*orientation_groups)[f] = group;
            ++group;
            // On a tie, side 1 is taken as flipped, which is the side without `start`, the group's
            // first facet; for example, counts {3, 3} give smaller = 1.
            const std::uint8_t smaller = counts[1] <= counts[0] ? 1 : 0;
            // A group whose facets all agree adds no flipped entry.
            if (counts[smaller] == 0) continue;
            flipped_here.clear();
            for (const std::uint32_t f : queue)
                if (side_of[f] == smaller) flipped_here.push_back(f);
            // The breadth-first order is not ascending, so the facets are sorted here.
            std::sort(flipped_here.begin(), flipped_here.end());
            report.flipped_groups.push_back({static_cast<std::int64_t>(report.flipped.size()),
                                             static_cast<std::int64_t>(flipped_here.size())});
            report.flipped.insert(report.flipped.end(), flipped_here.begin(), flipped_here.end());
        }
    }
    // Freed before the crossing search.
    sides.reset();
    across.reset();
    if (stage.cancelled()) return report;
    stage.reached(650);

    // Crossings, among the kept facets.
    for (std::uint8_t& s : state) s = s == KEPT ? 0 : 1;
    // `ids` is passed by reference, and the crossing search releases it once it has copied the
    // vertex numbers.
    report.intersecting = crossing_facet_pairs(facets, report.facets, state.data(), ids, cancel);

    // The totals are the sizes of the lists built above; shells and holes were already set during
    // the shell stage.
    report.open_edges = static_cast<std::int64_t>(report.open.size());
    report.non_manifold_edges = static_cast<std::int64_t>(report.non_manifold.size());
    report.inconsistent_edges = static_cast<std::int64_t>(report.inconsistent.size());
    report.flipped_facets = static_cast<std::int64_t>(report.flipped.size());
    report.degenerate_facets = static_cast<std::int64_t>(report.degenerate.size());
    report.duplicate_facets = static_cast<std::int64_t>(report.duplicate.size());
    report.intersecting_pairs = static_cast<std::int64_t>(report.intersecting.size());
    stage.reached(1000);
    return report;
}

}  // namespace kelto
