// Builds model stores for the draft and section tests by filling the store's fields the way
// add_file leaves them, from facets made in memory, with empty analyses beside them.
#pragma once

#include "model/model_store.h"
#include "platform/recording_ui.h"
#include "scene/analyses.h"

#include <algorithm>
#include <cfloat>
#include <memory>
#include <vector>

namespace kelto::test {

struct Vertex {
    float x, y, z;
};

// A facet with its stated normal (not necessarily unit, possibly zero).
struct Facet {
    Vertex a, b, c;
    Vertex n;
};

struct SceneStore {
    RecordingUi ui;
    std::unique_ptr<ModelStore> store = std::make_unique<ModelStore>(ui);
    std::unique_ptr<Analyses> analyses = std::make_unique<Analyses>();

    // Appends one file of facets; grows both bound groups.
    void add(const std::vector<Facet>& facets) {
        ModelStore& s = *store;
        const int i = s.file_count;
        Vec3 lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
        for (const Facet& f : facets)
            for (const Vertex& v : {f.a, f.b, f.c}) {
                for (float x : {v.x, v.y, v.z, f.n.x, f.n.y, f.n.z}) s.facets.push_back(x);
                lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
                hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
            }
        if (facets.empty()) lo = hi = Vec3{};
        s.facet_counts[std::size_t(i)] = std::int32_t(facets.size());
        s.file_min[std::size_t(i)] = lo;
        s.file_max[std::size_t(i)] = hi;
        s.file_selected[std::size_t(i)] = true;
        s.file_count = i + 1;
        s.total_facets += std::int32_t(facets.size());
        if (i == 0) {
            s.sel_min = lo;
            s.sel_max = hi;
        } else {
            s.sel_min = {std::min(s.sel_min.x, lo.x), std::min(s.sel_min.y, lo.y), std::min(s.sel_min.z, lo.z)};
            s.sel_max = {std::max(s.sel_max.x, hi.x), std::max(s.sel_max.y, hi.y), std::max(s.sel_max.z, hi.z)};
        }
        for (int k = 0; k < 3; ++k) {
            s.sel_size[k] = s.sel_max[k] - s.sel_min[k];
            s.sel_centre[k] = s.sel_min[k] + s.sel_size[k] * 0.5f;
        }
        s.all_min = s.sel_min;
        s.all_max = s.sel_max;
        s.all_size = s.sel_size;
        s.all_centre = s.sel_centre;
    }
};

// An axis-aligned box, each face two triangles with outward normals.
inline std::vector<Facet> box(Vertex lo, Vertex hi) {
    auto corner = [&](int i) {
        return Vertex{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    };
    const struct {
        int q[4];
        Vertex n;
    } faces[6] = {{{0, 2, 3, 1}, {0, 0, -1}}, {{4, 5, 7, 6}, {0, 0, 1}}, {{0, 1, 5, 4}, {0, -1, 0}},
                  {{2, 6, 7, 3}, {0, 1, 0}},  {{0, 4, 6, 2}, {-1, 0, 0}}, {{1, 3, 7, 5}, {1, 0, 0}}};
    std::vector<Facet> f;
    for (const auto& face : faces) {
        f.push_back({corner(face.q[0]), corner(face.q[1]), corner(face.q[2]), face.n});
        f.push_back({corner(face.q[0]), corner(face.q[2]), corner(face.q[3]), face.n});
    }
    return f;
}

}  // namespace kelto::test
