#include "scene/health_crossings.h"

#include "scene/big_arrays.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <embree3/rtcore.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_sort.h>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

namespace kelto {
namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;
using Triangle = std::array<Point, 3>;

// Facets per leaf of the hierarchy: a cluster of neighbours along the Morton curve.
constexpr std::size_t CLUSTER = 8;

int sign(CGAL::Orientation o) { return o == CGAL::POSITIVE ? 1 : o == CGAL::NEGATIVE ? -1 : 0; }

// The sign of the orientation of s against the plane p, q, r (as CGAL::orientation has it), in
// plain doubles, or 2 when the rounding could have turned it: the corners are floats, exact in
// double, and the bound is the one of Shewchuk's adaptive orientation test (its first stage),
// which holds for any double input under round-to-nearest.
struct QuickPoint {
    double x, y, z;
};
int quick_orientation(const QuickPoint& p, const QuickPoint& q, const QuickPoint& r, const QuickPoint& s) {
    constexpr double EPSILON = 0x1p-53;
    constexpr double BOUND = (7.0 + 56.0 * EPSILON) * EPSILON;
    const double ux = q.x - p.x, uy = q.y - p.y, uz = q.z - p.z;
    const double vx = r.x - p.x, vy = r.y - p.y, vz = r.z - p.z;
    const double wx = s.x - p.x, wy = s.y - p.y, wz = s.z - p.z;
    const double vywz = vy * wz, vzwy = vz * wy, vzwx = vz * wx, vxwz = vx * wz, vxwy = vx * wy, vywx = vy * wx;
    const double det = ux * (vywz - vzwy) + uy * (vzwx - vxwz) + uz * (vxwy - vywx);
    const double permanent = (std::abs(vywz) + std::abs(vzwy)) * std::abs(ux) +
                             (std::abs(vzwx) + std::abs(vxwz)) * std::abs(uy) +
                             (std::abs(vxwy) + std::abs(vywx)) * std::abs(uz);
    const double bound = BOUND * permanent;
    if (det > bound) return 1;
    if (-det > bound) return -1;
    return 2;
}

// Coplanar triangles: their interiors overlap unless an edge line of one has the other wholly on
// its far side (or on the line). Two convex figures with disjoint interiors always have such a
// separating line along an edge of one of them.
bool coplanar_interiors_overlap(const Triangle& t, const Triangle& u) {
    const auto separates = [](const Triangle& a, const Triangle& b) {
        for (int e = 0; e < 3; ++e) {
            const Point& p = a[e];
            const Point& q = a[(e + 1) % 3];
            const Point& r = a[(e + 2) % 3];
            bool all_outside = true;
            for (const Point& s : b) {
                if (CGAL::coplanar_orientation(p, q, r, s) == CGAL::POSITIVE) {
                    all_outside = false;
                    break;
                }
            }
            if (all_outside) return true;
        }
        return false;
    };
    return !separates(t, u) && !separates(u, t);
}

// Orders t so that t[0] is the corner alone on one side of the other plane (sides s) and returns
// whether that side is the negative one.
bool put_lone_corner_first(Triangle& t, std::array<int, 3>& s) {
    int positives = 0;
    for (int v : s) positives += v > 0;
    const int want = positives == 1 ? 1 : -1;
    int lone = 0;
    while (s[static_cast<std::size_t>(lone)] != want) ++lone;
    std::rotate(t.begin(), t.begin() + lone, t.end());
    std::rotate(s.begin(), s.begin() + lone, s.end());
    return want < 0;
}

bool interiors_cross(Triangle t, Triangle u) {
    std::array<int, 3> su{}, st{};
    for (int i = 0; i < 3; ++i) su[static_cast<std::size_t>(i)] = sign(CGAL::orientation(t[0], t[1], t[2], u[static_cast<std::size_t>(i)]));
    if (su[0] == 0 && su[1] == 0 && su[2] == 0) return coplanar_interiors_overlap(t, u);
    const auto straddles = [](const std::array<int, 3>& s) {
        const bool pos = s[0] > 0 || s[1] > 0 || s[2] > 0;
        const bool neg = s[0] < 0 || s[1] < 0 || s[2] < 0;
        return pos && neg;
    };
    // The interior of a triangle meets the other's plane only when corners lie strictly on both
    // sides of it; a corner or an edge lying in the plane is border, not interior.
    if (!straddles(su)) return false;
    for (int i = 0; i < 3; ++i) st[static_cast<std::size_t>(i)] = sign(CGAL::orientation(u[0], u[1], u[2], t[static_cast<std::size_t>(i)]));
    if (!straddles(st)) return false;
    // Both interiors meet the line where the planes cross in an open segment; they cross when the
    // two segments overlap by more than a point. With t[0] alone on the positive side of u's plane
    // and u[0] alone on the positive side of t's plane, the segments' ends compare by two
    // orientations.
    if (put_lone_corner_first(t, st)) std::swap(u[1], u[2]);
    for (int i = 0; i < 3; ++i) su[static_cast<std::size_t>(i)] = sign(CGAL::orientation(t[0], t[1], t[2], u[static_cast<std::size_t>(i)]));
    if (put_lone_corner_first(u, su)) std::swap(t[1], t[2]);
    return CGAL::orientation(t[0], t[1], u[0], u[1]) == CGAL::NEGATIVE &&
           CGAL::orientation(t[0], t[2], u[2], u[0]) == CGAL::NEGATIVE;
}

// 10 bits of x spread to every third bit.
std::uint32_t spread(std::uint32_t x) {
    x &= 0x3ffu;
    x = (x | (x << 16)) & 0x030000ffu;
    x = (x | (x << 8)) & 0x0300f00fu;
    x = (x | (x << 4)) & 0x030c30c3u;
    x = (x | (x << 2)) & 0x09249249u;
    return x;
}

// True when all of b's corners lie certainly on one side of a's plane, or all of a's on one
// side of b's: then the interiors cannot cross. False when that is not so or not certain.
bool planes_keep_apart(const QuickPoint* a, const QuickPoint* b) {
    const auto one_side = [](const QuickPoint* t, const QuickPoint* u) {
        const int s0 = quick_orientation(t[0], t[1], t[2], u[0]);
        if (s0 == 2) return false;
        const int s1 = quick_orientation(t[0], t[1], t[2], u[1]);
        if (s1 != s0) return false;
        return quick_orientation(t[0], t[1], t[2], u[2]) == s0;
    };
    return one_side(a, b) || one_side(b, a);
}

// One cluster's facets, one lane a facet: their boxes and their welded vertex numbers. Lanes
// past the last facet have NaN boxes, which overlap nothing.
struct ClusterBoxes {
    alignas(32) float lo[3][CLUSTER];
    alignas(32) float hi[3][CLUSTER];
};
struct ClusterVertices {
    std::uint32_t v[3][CLUSTER];
};

struct Search {
    const float* facets = nullptr;
    BigArray<std::uint32_t> order;         // kept facets along the Morton curve
    BigArray<ClusterBoxes> boxes;          // their boxes, CLUSTER to an entry
    BigArray<ClusterVertices> vertices;    // their vertex numbers, the same way
    const std::atomic<bool>* cancel = nullptr;
    tbb::enumerable_thread_specific<std::vector<std::array<std::int64_t, 2>>> found;

    bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }

    void corners_of(std::size_t i, QuickPoint* out) const {
        const float* p = facets + 18 * std::size_t{order[i]};
        for (int v = 0; v < 3; ++v) out[v] = {p[6 * v], p[6 * v + 1], p[6 * v + 2]};
    }

    // Positions i and j of the order, whose boxes overlap: no common vertex, interiors crossing.
    // Most such pairs are told apart by their planes in plain doubles; the rest by the exact test.
    void judge(std::size_t i, std::size_t j) {
        const ClusterVertices& a = vertices[i / CLUSTER];
        const ClusterVertices& b = vertices[j / CLUSTER];
        const std::size_t li = i % CLUSTER, lj = j % CLUSTER;
        for (int x = 0; x < 3; ++x) {
            const std::uint32_t v = a.v[x][li];
            if (v == b.v[0][lj] || v == b.v[1][lj] || v == b.v[2][lj]) return;
        }
        QuickPoint t[3], u[3];
        corners_of(i, t);
        corners_of(j, u);
        if (planes_keep_apart(t, u)) return;
        const auto exact = [](const QuickPoint* q) {
            return Triangle{Point(q[0].x, q[0].y, q[0].z), Point(q[1].x, q[1].y, q[1].z), Point(q[2].x, q[2].y, q[2].z)};
        };
        if (!interiors_cross(exact(t), exact(u))) return;
        const std::uint32_t f = order[i], g = order[j];
        found.local().push_back({std::min<std::int64_t>(f, g), std::max<std::int64_t>(f, g)});
    }

    // Lane i of boxes c against every lane of boxes d: a bit per overlapping pair.
    static unsigned overlaps(const ClusterBoxes& c, std::size_t i, const ClusterBoxes& d) {
        unsigned mask = 0;
#if defined(__SSE2__)
        static_assert(CLUSTER % 4 == 0);
        for (std::size_t h = 0; h < CLUSTER; h += 4) {
            __m128 o = _mm_castsi128_ps(_mm_set1_epi32(-1));  // every lane true so far
            for (int k = 0; k < 3; ++k) {
                o = _mm_and_ps(o, _mm_cmple_ps(_mm_load_ps(&d.lo[k][h]), _mm_set1_ps(c.hi[k][i])));
                o = _mm_and_ps(o, _mm_cmpge_ps(_mm_load_ps(&d.hi[k][h]), _mm_set1_ps(c.lo[k][i])));
            }
            mask |= static_cast<unsigned>(_mm_movemask_ps(o)) << h;
        }
#else
        for (std::size_t j = 0; j < CLUSTER; ++j) {
            bool o = true;
            for (int k = 0; k < 3; ++k) o = o && d.lo[k][j] <= c.hi[k][i] && d.hi[k][j] >= c.lo[k][i];
            mask |= unsigned(o) << j;
        }
#endif
        return mask;
    }

    // Every facet of cluster c against every facet of cluster d; within one cluster (c == d)
    // every pair once.
    void judge_clusters(std::size_t c, std::size_t d) {
        const ClusterBoxes& bc = boxes[c];
        const ClusterBoxes& bd = boxes[d];
        for (std::size_t i = 0; i < CLUSTER; ++i) {
            unsigned mask = overlaps(bc, i, bd);
            if (c == d) mask &= ~((2u << i) - 1);
            while (mask) {
                const auto j = static_cast<std::size_t>(__builtin_ctz(mask));
                mask &= mask - 1;
                judge(c * CLUSTER + i, d * CLUSTER + j);
            }
        }
    }
};

void cluster_bounds(const RTCBoundsFunctionArguments* args) {
    const auto* search = static_cast<const Search*>(args->geometryUserPtr);
    const ClusterBoxes& b = search->boxes[args->primID];
    // Lane 0 always holds a facet; std::min and std::max pass over the NaN of empty lanes.
    float lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = b.lo[k][0];
        hi[k] = b.hi[k][0];
        for (std::size_t lane = 1; lane < CLUSTER; ++lane) {
            lo[k] = std::min(lo[k], b.lo[k][lane]);
            hi[k] = std::max(hi[k], b.hi[k][lane]);
        }
    }
    RTCBounds* o = args->bounds_o;
    o->lower_x = lo[0], o->lower_y = lo[1], o->lower_z = lo[2];
    o->upper_x = hi[0], o->upper_y = hi[1], o->upper_z = hi[2];
}

void clusters_collide(void* user, RTCCollision* collisions, unsigned int count) {
    auto* search = static_cast<Search*>(user);
    if (search->cancelled()) return;
    for (unsigned int k = 0; k < count; ++k) {
        // The query of a scene against itself reports each pair both ways: judge it once.
        if (collisions[k].primID0 < collisions[k].primID1)
            search->judge_clusters(collisions[k].primID0, collisions[k].primID1);
    }
}

[[noreturn]] void embree_fault(RTCDevice device, const char* what) {
    std::fprintf(stderr, "kelto: internal fault: Embree %s failed (error %d)\n", what,
                 static_cast<int>(rtcGetDeviceError(device)));
    std::abort();
}

}  // namespace

bool facet_interiors_cross(const std::array<float, 9>& a, const std::array<float, 9>& b) {
    return interiors_cross({Point(a[0], a[1], a[2]), Point(a[3], a[4], a[5]), Point(a[6], a[7], a[8])},
                           {Point(b[0], b[1], b[2]), Point(b[3], b[4], b[5]), Point(b[6], b[7], b[8])});
}

std::vector<std::array<std::int64_t, 2>> crossing_facet_pairs(const float* facets, std::int64_t facet_count,
                                                              const std::uint8_t* skip,
                                                              BigArray<std::uint32_t>& vertex_ids,
                                                              const std::atomic<bool>* cancel) {
    Search search;
    search.cancel = cancel;
    search.facets = facets;
    const auto n = static_cast<std::size_t>(std::max<std::int64_t>(0, facet_count));

    // The scene's box, over the kept facets' corners.
    float lo[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    float hi[3] = {-lo[0], -lo[1], -lo[2]};
    std::size_t kept = 0;
    for (std::size_t f = 0; f < n; ++f) {
        if (skip[f]) continue;
        ++kept;
        for (int v = 0; v < 3; ++v)
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], facets[18 * f + 6 * static_cast<std::size_t>(v) + static_cast<std::size_t>(k)]);
                hi[k] = std::max(hi[k], facets[18 * f + 6 * static_cast<std::size_t>(v) + static_cast<std::size_t>(k)]);
            }
    }
    if (kept < 2) return {};

    // Kept facets sorted along the Morton curve of their centres.
    {
        BigVector<std::uint64_t> keys;
        keys.reserve(kept);
        double scale[3];
        for (int k = 0; k < 3; ++k) scale[k] = hi[k] > lo[k] ? 1023.0 / (double(hi[k]) - lo[k]) : 0.0;
        for (std::size_t f = 0; f < n; ++f) {
            if (skip[f]) continue;
            const float* p = facets + 18 * f;
            std::uint32_t code = 0;
            for (int k = 0; k < 3; ++k) {
                const double centre = (double(p[k]) + p[6 + k] + p[12 + k]) / 3.0;
                const auto cell = static_cast<std::uint32_t>(std::clamp((centre - lo[k]) * scale[k], 0.0, 1023.0));
                code |= spread(cell) << k;
            }
            keys.push_back(std::uint64_t{code} << 32 | f);
        }
        tbb::parallel_sort(keys.begin(), keys.end());
        search.order = BigArray<std::uint32_t>(kept);
        for (std::size_t i = 0; i < kept; ++i) search.order[i] = static_cast<std::uint32_t>(keys[i]);
    }
    const std::size_t clusters = (kept + CLUSTER - 1) / CLUSTER;
    search.boxes = BigArray<ClusterBoxes>(clusters);
    search.vertices = BigArray<ClusterVertices>(clusters);
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, clusters), [&](const tbb::blocked_range<std::size_t>& r) {
        for (std::size_t c = r.begin(); c < r.end(); ++c) {
            ClusterBoxes& b = search.boxes[c];
            ClusterVertices& w = search.vertices[c];
            for (std::size_t lane = 0; lane < CLUSTER; ++lane) {
                const std::size_t i = c * CLUSTER + lane;
                if (i >= kept) {
                    for (int k = 0; k < 3; ++k) {
                        b.lo[k][lane] = b.hi[k][lane] = std::numeric_limits<float>::quiet_NaN();
                        w.v[k][lane] = std::numeric_limits<std::uint32_t>::max();
                    }
                    continue;
                }
                const std::size_t f = search.order[i];
                const float* p = facets + 18 * f;
                for (int k = 0; k < 3; ++k) {
                    b.lo[k][lane] = std::min({p[k], p[6 + k], p[12 + k]});
                    b.hi[k][lane] = std::max({p[k], p[6 + k], p[12 + k]});
                    w.v[k][lane] = vertex_ids[3 * f + static_cast<std::size_t>(k)];
                }
            }
        }
    });
    vertex_ids.reset();
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, clusters), [&](const tbb::blocked_range<std::size_t>& r) {
        for (std::size_t c = r.begin(); c < r.end() && !search.cancelled(); ++c) search.judge_clusters(c, c);
    });

    RTCDevice device = rtcNewDevice("hugepages=1");
    if (!device) embree_fault(device, "device");
    RTCScene scene = rtcNewScene(device);
    rtcSetSceneBuildQuality(scene, RTC_BUILD_QUALITY_LOW);
    rtcSetSceneFlags(scene, RTC_SCENE_FLAG_COMPACT);
    RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_USER);
    rtcSetGeometryUserPrimitiveCount(geometry, static_cast<unsigned int>(clusters));
    rtcSetGeometryUserData(geometry, &search);
    rtcSetGeometryBoundsFunction(geometry, cluster_bounds, nullptr);
    rtcCommitGeometry(geometry);
    rtcAttachGeometry(scene, geometry);
    rtcReleaseGeometry(geometry);
    rtcCommitScene(scene);
    if (rtcGetDeviceError(device) != RTC_ERROR_NONE) embree_fault(device, "hierarchy");
    if (!search.cancelled()) rtcCollide(scene, scene, clusters_collide, &search);
    rtcReleaseScene(scene);
    rtcReleaseDevice(device);

    std::vector<std::array<std::int64_t, 2>> pairs;
    for (auto& part : search.found) pairs.insert(pairs.end(), part.begin(), part.end());
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

}  // namespace kelto
