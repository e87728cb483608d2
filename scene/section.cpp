#include "scene/section.h"

#include "scene/section_cap.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kelto {
namespace {

// One point of a segment, always x, y, z.
struct Point {
    float v[3];
};

inline Point vertex_point(const float* vertex) { return {{vertex[0], vertex[1], vertex[2]}}; }

// The point where the plane crosses the edge from U to W: t in single precision, each
// in-plane coordinate as qU + (qW - qU) * t with the difference in single and the product and
// sum in double; the normal coordinate is the plane's exactly.
template <int C>
inline Point edge_point(const float* u, const float* w, float p) {
    const float t = (p - u[C]) / (w[C] - u[C]);
    Point q;
    for (int k = 0; k < 3; ++k) {
        if (k == C) {
            q.v[k] = p;
        } else {
            const float diff = w[k] - u[k];
            q.v[k] = static_cast<float>(static_cast<double>(u[k]) +
                                        static_cast<double>(diff) * static_cast<double>(t));
        }
    }
    return q;
}

inline void emit(std::vector<float>& out, const Point& first, const Point& second) {
    const float s[6] = {first.v[0], first.v[1], first.v[2], second.v[0], second.v[1], second.v[2]};
    out.insert(out.end(), s, s + 6);
}

// Where the plane crosses the edge between a vertex below it (`low`) and one on or above it
// (`high`): the upper vertex itself when it lies on the plane, else the point interpolated from
// the lower vertex (so both facets of a shared edge find the very same point).
template <int C>
inline Point crossing(const float* low, const float* high, float p, float eps) {
    if (std::fabs(high[C] - p) <= eps) return vertex_point(high);
    return edge_point<C>(low, high, p);
}

// The side rule: a vertex counts as below the plane when its coordinate is under p - eps, and as
// above it otherwise, so a vertex on the plane sides with the vertices above. The cut is the one
// just below p, which a facet crosses exactly when it has vertices on both sides: every piece of
// the outline comes from one facet, also where the plane runs through vertices and edges.
template <int C>
std::int32_t cut(const float* facets, std::int64_t count, float p, float eps, std::vector<float>& out) {
    std::int32_t segments = 0;
    const float below = p - eps;
    for (std::int64_t g = 0; g < count; ++g) {
        const float* v[3] = {facets + g * FLOATS_PER_FACET, facets + g * FLOATS_PER_FACET + 6,
                             facets + g * FLOATS_PER_FACET + 12};
        const float h[3] = {v[0][C], v[1][C], v[2][C]};
        if (h[0] != h[0] || h[1] != h[1] || h[2] != h[2]) continue;  // a vertex without a place
        const bool low[3] = {h[0] < below, h[1] < below, h[2] < below};
        const int lows = int(low[0]) + int(low[1]) + int(low[2]);
        if (lows == 0 || lows == 3) continue;
        // The two crossed edges, taken in the order AB, BC, CA.
        Point q[2];
        int k = 0;
        for (int e = 0; e < 3; ++e) {
            const int u = e, w = (e + 1) % 3;
            if (low[u] == low[w]) continue;
            q[k++] = low[u] ? crossing<C>(v[u], v[w], p, eps) : crossing<C>(v[w], v[u], p, eps);
        }
        // Both ends on one vertex: the facet only touches the plane there.
        if (q[0].v[0] == q[1].v[0] && q[0].v[1] == q[1].v[1] && q[0].v[2] == q[1].v[2]) continue;
        emit(out, q[0], q[1]);
        ++segments;
    }
    return segments;
}

std::int64_t first_facet_of(const ModelStore& store, int file) {
    std::int64_t first = 0;
    for (int i = 0; i < file; ++i) first += store.facet_counts[static_cast<std::size_t>(i)];
    return first;
}

void section_file(const ModelStore& store, SectionResult& section, int file, float position, int normal_axis) {
    const auto f = static_cast<std::size_t>(file);
    // 1e-5 of the models' extent along the normal, taken in double and rounded to float.
    const float eps = static_cast<float>(static_cast<double>(store.sel_size[normal_axis]) * 1e-5);
    const float* facets = store.facets.data() + first_facet_of(store, file) * FLOATS_PER_FACET;
    section.counts[f] = section_cut(facets, store.facet_counts[f], normal_axis, position, eps, section.segments[f]);
}

}  // namespace

std::array<float, 18> section_rect(const std::vector<float>& segments, std::int32_t count, std::int32_t axis) {
    std::array<float, 18> r{};
    if (count <= 0) return r;
    float mn[3] = {segments[0], segments[1], segments[2]};
    float mx[3] = {segments[0], segments[1], segments[2]};
    const std::size_t n = static_cast<std::size_t>(count) * 6;
    for (std::size_t i = 0; i < n; i += 3) {
        for (int k = 0; k < 3; ++k) {
            mn[k] = std::min(mn[k], segments[i + static_cast<std::size_t>(k)]);
            mx[k] = std::max(mx[k], segments[i + static_cast<std::size_t>(k)]);
        }
    }
    const float x0 = mn[0], y0 = mn[1], z0 = mn[2], x1 = mx[0], y1 = mx[1], z1 = mx[2];
    std::array<Point, 6> pts;
    switch (axis) {
        case SECTION_XY:
            pts = {{{{x0, y0, z0}}, {{x1, y0, z0}}, {{x1, y1, z0}}, {{x0, y0, z0}}, {{x1, y1, z0}}, {{x0, y1, z0}}}};
            break;
        case SECTION_YZ:
            pts = {{{{x0, y0, z0}}, {{x0, y1, z0}}, {{x0, y1, z1}}, {{x0, y0, z0}}, {{x0, y1, z1}}, {{x0, y0, z1}}}};
            break;
        default:  // SECTION_ZX
            pts = {{{{x0, y0, z0}}, {{x1, y0, z0}}, {{x1, y0, z1}}, {{x0, y0, z0}}, {{x1, y0, z1}}, {{x0, y0, z1}}}};
            break;
    }
    for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t k = 0; k < 3; ++k) r[3 * i + k] = pts[i].v[k];
    return r;
}

std::int32_t section_cut(const float* facets, std::int64_t count, int normal_axis, float p, float eps,
                         std::vector<float>& segments) {
    // Room for one segment per facet is reserved once; later runs reuse the capacity.
    segments.clear();
    segments.reserve(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)) * 6);
    switch (normal_axis) {
        case 0: return cut<0>(facets, count, p, eps, segments);
        case 1: return cut<1>(facets, count, p, eps, segments);
        default: return cut<2>(facets, count, p, eps, segments);
    }
}

void section_file_xy(const ModelStore& store, SectionResult& section, int file, float position) {
    section_file(store, section, file, position, 2);
}
void section_file_yz(const ModelStore& store, SectionResult& section, int file, float position) {
    section_file(store, section, file, position, 0);
}
void section_file_zx(const ModelStore& store, SectionResult& section, int file, float position) {
    section_file(store, section, file, position, 1);
}

void compute_section(const ModelStore& store, SectionResult& section, std::int32_t axis, float position) {
    if (store.file_count <= 0) return;
    section.total = 0;
    section.cap.clear();
    if (axis != SECTION_XY && axis != SECTION_YZ && axis != SECTION_ZX) return;
    for (int i = 0; i < store.file_count; ++i) {
        switch (axis) {
            case SECTION_XY: section_file_xy(store, section, i, position); break;
            case SECTION_YZ: section_file_yz(store, section, i, position); break;
            default: section_file_zx(store, section, i, position); break;
        }
        section.total += section.counts[static_cast<std::size_t>(i)];
    }
    for (int i = 0; i < store.file_count; ++i) {
        const auto f = static_cast<std::size_t>(i);
        section.rects[f] = section_rect(section.segments[f], section.counts[f], axis);
    }
    section.cap = section_cap_vertices(store, section, axis, position);
}

std::vector<float> section_vertices(const ModelStore& store, const SectionResult& section) {
    std::vector<float> v;
    v.reserve(static_cast<std::size_t>(std::max(section.total, 0)) * 6);
    for (int i = 0; i < store.file_count; ++i) {
        const auto f = static_cast<std::size_t>(i);
        const auto n = static_cast<std::size_t>(section.counts[f]) * 6;
        v.insert(v.end(), section.segments[f].begin(), section.segments[f].begin() + static_cast<std::ptrdiff_t>(n));
    }
    return v;
}

std::vector<float> section_picsurface_vertices(const ModelStore& store, const SectionResult& section) {
    std::vector<float> v;
    v.reserve(static_cast<std::size_t>(std::max(store.file_count, 0)) * 18);
    for (int i = 0; i < store.file_count; ++i) {
        const auto& r = section.rects[static_cast<std::size_t>(i)];
        v.insert(v.end(), r.begin(), r.end());
    }
    return v;
}

}  // namespace kelto
