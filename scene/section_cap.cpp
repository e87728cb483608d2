/*
 * Fills the inside of a section outline with triangles. fill_loops keeps the closed loops' sides
 * that rise in v and sweeps bands between successive corner heights, pairing the sides crossing
 * each band by even-odd. section_cap_vertices runs it per file with a cut, puts each fill back
 * into 3-D at the plane and tints it from the file's palette colour. One triangle budget is shared
 * across the files.
 */
#include "scene/section_cap.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kelto {
namespace {

// One side of a loop with v_lo < v_hi (a side along u spans no band and is left out).
struct Side {
    double u_lo, v_lo, u_hi, v_hi;
    // Linear in v along the side, for example a side from (0, 0) to (4, 2) gives u_at(1) = 2;
    // never called on a flat side, whose v_hi - v_lo would be zero.
    double u_at(double v) const { return u_lo + (u_hi - u_lo) * ((v - v_lo) / (v_hi - v_lo)); }
};

bool finite(const PlanePoint& p) { return std::isfinite(p.u) && std::isfinite(p.v); }

}  // namespace

std::vector<PlanePoint> fill_loops(const std::vector<Polyline>& outline, std::size_t max_triangles) {
    std::vector<Side> sides;
    for (const Polyline& line : outline) {
        if (!line.closed || line.points.size() < 3) continue;
        if (!std::all_of(line.points.begin(), line.points.end(), finite)) continue;
        for (std::size_t i = 0; i < line.points.size(); ++i) {
            const PlanePoint& a = line.points[i];
            const PlanePoint& b = line.points[(i + 1) % line.points.size()];
            // A flat side spans no band; its two ends are still corners of the neighbouring sides.
            if (a.v == b.v) continue;
            sides.push_back(a.v < b.v ? Side{a.u, a.v, b.u, b.v} : Side{b.u, b.v, a.u, a.v});
        }
    }
    std::vector<PlanePoint> triangles;
    if (sides.empty()) return triangles;
    // The bands run between successive distinct corner heights.
    std::vector<double> heights;
    heights.reserve(2 * sides.size());
    for (const Side& s : sides) heights.insert(heights.end(), {s.v_lo, s.v_hi});
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    // Sorted by v_lo so that `next` only moves forward, adding sides as the bands rise.
    std::sort(sides.begin(), sides.end(), [](const Side& a, const Side& b) { return a.v_lo < b.v_lo; });

    std::vector<const Side*> active;
    std::vector<std::pair<double, const Side*>> crossing;
    std::size_t next = 0;
    for (std::size_t h = 0; h + 1 < heights.size(); ++h) {
        const double lo = heights[h], hi = heights[h + 1], mid = 0.5 * (lo + hi);
        // Sides ending at or below the band's bottom can cross no later band.
        std::erase_if(active, [lo](const Side* s) { return s->v_hi <= lo; });
        for (; next < sides.size() && sides[next].v_lo <= lo; ++next) active.push_back(&sides[next]);
        crossing.clear();
        for (const Side* s : active)
            if (s->v_lo <= lo && s->v_hi >= hi) crossing.emplace_back(s->u_at(mid), s);
        std::sort(crossing.begin(), crossing.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        // Even-odd: the band is inside between the first and second side, the third and fourth...
        for (std::size_t k = 0; k + 1 < crossing.size(); k += 2) {
            // Going over the limit drops this file's whole fill, not just the rest of it.
            if (triangles.size() / 3 + 2 > max_triangles) return {};
            const Side& l = *crossing[k].second;
            const Side& r = *crossing[k + 1].second;
            // For example, in band v 0..2 with left side u = 0 and right side running from u 4 to
            // 2, the trapezoid is (0,0), (4,0), (2,2), (0,2).
            const PlanePoint lb{l.u_at(lo), lo}, lt{l.u_at(hi), hi}, rb{r.u_at(lo), lo}, rt{r.u_at(hi), hi};
            triangles.insert(triangles.end(), {lb, rb, rt, lb, rt, lt});
        }
    }
    return triangles;
}

std::vector<float> section_cap_vertices(const ModelStore& store, const SectionResult& section, std::int32_t axis,
                                        float position) {
    std::vector<float> v;
    const int normal = section_position_component(axis);
    // An axis with no normal component gives an empty cap.
    if (normal < 0) return v;
    const auto [cu, cv] = plane_axes(axis);
    std::size_t triangles = 0;
    for (int i = 0; i < store.file_count; ++i) {
        const auto f = static_cast<std::size_t>(i);
        if (section.counts[f] <= 0) continue;
        // Each file gets only what earlier files left of the budget; `triangles` never passes
        // CAP_MAX_TRIANGLES because fill_loops stays within it.
        const std::vector<PlanePoint> fill = fill_loops(file_outline(store, section, i, axis), CAP_MAX_TRIANGLES - triangles);
        triangles += fill.size() / 3;
        // Colours repeat every eight files: file 9 takes file 1's colour.
        const ModelStore::Rgba& c = store.model_palette[f % 8];
        // Darkened, for example r = 200 gives 0.65 * 200 / 255, about 0.51.
        const float rgb[3] = {CAP_TONE * static_cast<float>(c.r) / 255.0f, CAP_TONE * static_cast<float>(c.g) / 255.0f,
                              CAP_TONE * static_cast<float>(c.b) / 255.0f};
        v.reserve(v.size() + fill.size() * CAP_FLOATS_PER_VERTEX);
        for (const PlanePoint& p : fill) {
            float xyz[3];
            // The normal coordinate is exactly the plane's position; the in-plane pair comes from
            // the fill, narrowed to float.
            xyz[normal] = position;
            xyz[cu] = static_cast<float>(p.u);
            xyz[cv] = static_cast<float>(p.v);
            v.insert(v.end(), {xyz[0], xyz[1], xyz[2], rgb[0], rgb[1], rgb[2]});
        }
    }
    return v;
}

}  // namespace kelto
