// Wall thickness: samples over every facet, one Embree ray each along the inward normal.
#include "scene/thickness.h"

#include "scene/big_arrays.h"

#include <embree3/rtcore.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace kelto {
namespace {

constexpr int FLOATS_PER_FACET = 18;
constexpr int FLOATS_PER_CORNER = 6;
constexpr double DEFAULT_SAMPLES_ACROSS_PART = 256.0;
// Hits nearer than this share of the part's largest extent are the sample's own facet.
constexpr double SELF_HIT_SHARE = 1e-5;
constexpr float NOT_MEASURED = std::numeric_limits<float>::quiet_NaN();
// Embree leaves out facets with a coordinate beyond about 1.8e18.
constexpr double RAY_CASTER_REACH = 1e18;

using Vec = std::array<double, 3>;

Vec corner(const float* facet, int c) {
    const float* p = facet + c * FLOATS_PER_CORNER;
    return {p[0], p[1], p[2]};
}
Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double length(const Vec& a) { return std::sqrt(dot(a, a)); }

// What one facet contributes: its area, outward unit normal (by its corners' order), and how
// finely it is cut. A facet with no area or a corner that is not finite has no samples.
// Plain (no member defaults) so that large arrays of them are left for the loop to fill.
struct FacetShape {
    double area;
    Vec normal;
    double longest_edge;
    bool sampled;
};

FacetShape facet_shape(const float* f) {
    FacetShape s{};
    const Vec a = corner(f, 0), b = corner(f, 1), c = corner(f, 2);
    for (const Vec& p : {a, b, c})
        for (double x : p)
            if (!std::isfinite(x)) return s;
    const Vec n = cross(sub(b, a), sub(c, a));
    const double twice = length(n);
    if (!(twice > 0.0) || !std::isfinite(twice)) return s;
    s.area = 0.5 * twice;
    s.normal = {n[0] / twice, n[1] / twice, n[2] / twice};
    s.longest_edge = std::max({length(sub(b, a)), length(sub(c, b)), length(sub(a, c))});
    // Beyond RAY_CASTER_REACH the ray caster takes no facet: such a facet's area is unmeasured.
    bool within = true;
    for (const Vec& p : {a, b, c})
        for (double x : p) within = within && std::abs(x) <= RAY_CASTER_REACH;
    s.sampled = within && std::isfinite(s.longest_edge);
    return s;
}

int pieces_along_edge(const FacetShape& s, double spacing, int max_subdivision) {
    if (!s.sampled) return 0;
    // Along the longest edge, but no finer than the area asks: a sliver keeps its centroid alone.
    const double n = std::min(std::ceil(s.longest_edge / spacing), std::ceil(std::sqrt(2.0 * s.area) / spacing));
    return int(std::clamp(n, 1.0, double(std::max(1, max_subdivision))));
}

struct EmbreeScene {
    RTCDevice device = nullptr;
    RTCScene scene = nullptr;
    EmbreeScene() = default;
    EmbreeScene(const EmbreeScene&) = delete;
    EmbreeScene& operator=(const EmbreeScene&) = delete;
    ~EmbreeScene() {
        if (scene) rtcReleaseScene(scene);
        if (device) rtcReleaseDevice(device);
    }
};

// The facets as one Embree triangle mesh over the store's own array (the corners' positions,
// 24 bytes apart). False when Embree cannot build it (no device, no memory).
bool build_scene(EmbreeScene& e, const float* facets, std::int64_t count) {
    if (count <= 0 || count > std::int64_t(std::numeric_limits<unsigned>::max() / 3)) return false;
    e.device = rtcNewDevice("hugepages=1");
    if (!e.device) return false;
    e.scene = rtcNewScene(e.device);
    rtcSetSceneFlags(e.scene, RTC_SCENE_FLAG_ROBUST);
    rtcSetSceneBuildQuality(e.scene, RTC_BUILD_QUALITY_MEDIUM);
    RTCGeometry mesh = rtcNewGeometry(e.device, RTC_GEOMETRY_TYPE_TRIANGLE);
    if (!mesh) return false;
    rtcSetSharedGeometryBuffer(mesh, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, facets, 0,
                               FLOATS_PER_CORNER * sizeof(float), std::size_t(count) * 3);
    auto* index = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
        mesh, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), std::size_t(count)));
    if (!index) {
        rtcReleaseGeometry(mesh);
        return false;
    }
    tbb::parallel_for(tbb::blocked_range<std::int64_t>(0, 3 * count), [&](const tbb::blocked_range<std::int64_t>& r) {
        for (std::int64_t i = r.begin(); i < r.end(); ++i) index[i] = unsigned(i);
    });
    rtcCommitGeometry(mesh);
    rtcAttachGeometry(e.scene, mesh);
    rtcReleaseGeometry(mesh);
    rtcCommitScene(e.scene);
    return rtcGetDeviceError(e.device) == RTC_ERROR_NONE;
}

// A run of rays cast together: Embree traces neighbouring facets' rays as packets.
constexpr std::size_t RAYS_PER_STREAM = 256;

struct RayStream {
    alignas(64) std::array<RTCRayHit, RAYS_PER_STREAM> rays{};
    std::size_t size = 0;

    void add(const Vec& origin, const Vec& dir, float near) {
        RTCRayHit& rh = rays[size++];
        rh.ray.org_x = float(origin[0]);
        rh.ray.org_y = float(origin[1]);
        rh.ray.org_z = float(origin[2]);
        rh.ray.dir_x = float(dir[0]);
        rh.ray.dir_y = float(dir[1]);
        rh.ray.dir_z = float(dir[2]);
        rh.ray.tnear = near;
        rh.ray.tfar = std::numeric_limits<float>::infinity();
        rh.ray.mask = ~0u;
        rh.ray.flags = 0;
        rh.ray.time = 0.0f;
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    }
    // Casts the rays; each one's thickness goes to `out` in order: the distance to the first
    // facet when that facet is met from the inside of the part (its outward normal, by the
    // corners' order, along the ray), NaN otherwise.
    void cast(RTCScene scene, float* out) {
        if (size == 0) return;
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        context.flags = RTC_INTERSECT_CONTEXT_FLAG_COHERENT;
        rtcIntersect1M(scene, &context, rays.data(), unsigned(size), sizeof(RTCRayHit));
        for (std::size_t k = 0; k < size; ++k) {
            const RTCRayHit& rh = rays[k];
            // Embree's geometric normal is the corners' counter-clockwise normal (not of unit length).
            const double along = double(rh.hit.Ng_x) * rh.ray.dir_x + double(rh.hit.Ng_y) * rh.ray.dir_y +
                                 double(rh.hit.Ng_z) * rh.ray.dir_z;
            out[k] = rh.hit.geomID != RTC_INVALID_GEOMETRY_ID && along > 0.0 ? rh.ray.tfar : NOT_MEASURED;
        }
        size = 0;
    }
};

struct Sample {
    float thickness;
    float area;
};

// Sorts measured samples by thickness: a radix sort over the float's bits, which order as
// unsigned integers do for the positive numbers every measured thickness is.
void sort_by_thickness(BigVector<Sample>& samples) {
    constexpr int BITS = 11, PASSES = 3;
    constexpr std::uint32_t MASK = (1u << BITS) - 1;
    BigVector<Sample> other(samples.size());
    for (int pass = 0; pass < PASSES; ++pass) {
        const int shift = pass * BITS;
        std::vector<std::size_t> start(std::size_t(MASK) + 2, 0);
        auto digit = [&](const Sample& s) {
            std::uint32_t bits;
            std::memcpy(&bits, &s.thickness, sizeof bits);
            return (bits >> shift) & MASK;
        };
        for (const Sample& s : samples) ++start[digit(s) + 1];
        for (std::size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
        for (const Sample& s : samples) other[start[digit(s)]++] = s;
        samples.swap(other);
    }
}

}  // namespace

double ThicknessReport::area_thinner_than(double limit) const {
    const auto k = std::lower_bound(sample_thickness.begin(), sample_thickness.end(), limit,
                                    [](float t, double l) { return double(t) < l; }) -
                   sample_thickness.begin();
    return k > 0 ? cumulative_area[std::size_t(k - 1)] : 0.0;
}

ThicknessReport measure_thickness(const float* facets, std::int64_t facet_count, const ThicknessOptions& options) {
    ThicknessReport report;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    report.min = report.median = report.max = nan;
    const std::int64_t count = std::max<std::int64_t>(facet_count, 0);
    report.per_facet.assign(std::size_t(count), NOT_MEASURED);
    if (count == 0) return report;

    BigArray<FacetShape> shapes(static_cast<std::size_t>(count));
    tbb::parallel_for(tbb::blocked_range<std::int64_t>(0, count), [&](const tbb::blocked_range<std::int64_t>& r) {
        for (std::int64_t i = r.begin(); i < r.end(); ++i) shapes[std::size_t(i)] = facet_shape(facets + i * FLOATS_PER_FACET);
    });
    Vec lo{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
           std::numeric_limits<double>::infinity()};
    Vec hi{-lo[0], -lo[1], -lo[2]};
    double not_sampled = 0.0;
    for (std::int64_t i = 0; i < count; ++i) {
        report.total_area += shapes[std::size_t(i)].area;
        if (!shapes[std::size_t(i)].sampled) {
            not_sampled += shapes[std::size_t(i)].area;
            continue;
        }
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) {
                const double x = facets[i * FLOATS_PER_FACET + c * FLOATS_PER_CORNER + k];
                lo[k] = std::min(lo[k], x);
                hi[k] = std::max(hi[k], x);
            }
    }
    const double extent = lo[0] <= hi[0] ? std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]}) : 0.0;
    if (!(extent > 0.0) || !std::isfinite(extent)) {
        report.unmeasured_area = report.total_area;
        return report;
    }

    // The pieces along each facet's edges, the spacing grown until the samples fit the budget.
    double spacing = options.spacing > 0.0 ? options.spacing : extent / DEFAULT_SAMPLES_ACROSS_PART;
    BigArray<std::int64_t> first_sample(std::size_t(count) + 1);
    for (;;) {
        std::int64_t total = 0;
        for (std::int64_t i = 0; i < count; ++i) {
            first_sample[std::size_t(i)] = total;
            const std::int64_t n = pieces_along_edge(shapes[std::size_t(i)], spacing, options.max_subdivision);
            total += n * n;
        }
        first_sample[std::size_t(count)] = total;
        if (total <= std::max(options.max_samples, count)) break;
        spacing *= 2.0;
    }

    EmbreeScene embree;
    if (!build_scene(embree, facets, count)) {
        report.unmeasured_area = report.total_area;
        return report;
    }
    const float near = float(extent * SELF_HIT_SHARE);
    BigArray<Sample> samples(static_cast<std::size_t>(first_sample[std::size_t(count)]));
    BigVector<double> unmeasured(static_cast<std::size_t>(count), 0.0);
    tbb::parallel_for(tbb::blocked_range<std::int64_t>(0, count, 64), [&](const tbb::blocked_range<std::int64_t>& r) {
        RayStream stream;
        std::array<float, RAYS_PER_STREAM> thickness{};
        std::int64_t cast_from = first_sample[std::size_t(r.begin())];  // the first sample of the stream
        auto flush = [&] {
            const std::size_t cast = stream.size;
            stream.cast(embree.scene, thickness.data());
            for (std::size_t k = 0; k < cast; ++k) samples[std::size_t(cast_from + std::int64_t(k))].thickness = thickness[k];
            cast_from += std::int64_t(cast);
        };
        for (std::int64_t i = r.begin(); i < r.end(); ++i) {
            const FacetShape& s = shapes[std::size_t(i)];
            const std::int64_t first = first_sample[std::size_t(i)];
            const std::int64_t n2 = first_sample[std::size_t(i) + 1] - first;
            if (n2 == 0) continue;
            const int n = int(std::lround(std::sqrt(double(n2))));
            const float* f = facets + i * FLOATS_PER_FACET;
            const Vec a = corner(f, 0), ab = sub(corner(f, 1), a), ac = sub(corner(f, 2), a);
            const Vec inward{-s.normal[0], -s.normal[1], -s.normal[2]};
            const float share = float(s.area / double(n2));
            std::int64_t k = first;
            // The centroids of the n × n pieces: the upright ones, then the ones upside down.
            for (int upside = 0; upside < 2; ++upside) {
                const double offset = upside == 0 ? 1.0 / 3.0 : 2.0 / 3.0;
                for (int u = 0; u < n; ++u)
                    for (int v = 0; u + v < n - upside; ++v) {
                        const double su = (u + offset) / n, sv = (v + offset) / n;
                        samples[std::size_t(k++)].area = share;
                        if (stream.size == RAYS_PER_STREAM) flush();
                        stream.add({a[0] + su * ab[0] + sv * ac[0], a[1] + su * ab[1] + sv * ac[1],
                                    a[2] + su * ab[2] + sv * ac[2]},
                                   inward, near);
                    }
            }
        }
        flush();
        // Each facet's value: the mean of its measured samples; its unmeasured area in double.
        for (std::int64_t i = r.begin(); i < r.end(); ++i) {
            double sum = 0.0, measured = 0.0;
            const std::int64_t first = first_sample[std::size_t(i)], end = first_sample[std::size_t(i) + 1];
            for (std::int64_t k = first; k < end; ++k) {
                const float t = samples[std::size_t(k)].thickness;
                if (std::isnan(t)) continue;
                sum += double(t);
                measured += 1.0;
            }
            if (measured > 0.0) report.per_facet[std::size_t(i)] = float(sum / measured);
            if (end > first) unmeasured[std::size_t(i)] = shapes[std::size_t(i)].area * (1.0 - measured / double(end - first));
        }
    });

    report.unmeasured_area = not_sampled;
    for (double a : unmeasured) report.unmeasured_area += a;
    BigVector<Sample> kept;
    kept.reserve(samples.size());
    for (std::size_t k = 0; k < samples.size(); ++k)
        if (!std::isnan(samples[k].thickness)) kept.push_back(samples[k]);
    samples.reset();
    sort_by_thickness(kept);
    report.sample_thickness.resize(kept.size());
    report.cumulative_area.resize(kept.size());
    double running = 0.0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        running += double(kept[i].area);
        report.sample_thickness[i] = kept[i].thickness;
        report.cumulative_area[i] = running;
    }
    if (!kept.empty()) {
        report.min = kept.front().thickness;
        report.max = kept.back().thickness;
        const auto half = std::lower_bound(report.cumulative_area.begin(), report.cumulative_area.end(), 0.5 * running);
        report.median = report.sample_thickness[std::size_t(std::min<std::ptrdiff_t>(
            half - report.cumulative_area.begin(), std::ptrdiff_t(kept.size()) - 1))];
    }
    return report;
}

}  // namespace kelto
