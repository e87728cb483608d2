// What every mesh-reader harness checks of a mesh its reader accepted: whole vertices, every
// corner naming a vertex (or the count check refusing it), and every polygon split into the
// triangles its corner count promises, each corner one of the polygon's own. A reader's refusal
// (MeshFormatError) is a fine outcome; anything else escaping, or a broken check, aborts.
#pragma once

#include "model/mesh_formats.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace kelto {

inline void fuzz_check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "mesh reader check broken: %s\n", what);
    std::abort();
}

inline int fuzz_mesh_reader(PolygonMesh (*parse)(std::string_view), const std::uint8_t* data, std::size_t size) {
    PolygonMesh mesh;
    std::uint64_t facets = 0;
    try {
        mesh = parse(std::string_view(reinterpret_cast<const char*>(data), size));
        facets = checked_facet_count(mesh);
    } catch (const MeshFormatError&) {
        return 0;
    }
    fuzz_check(mesh.positions.size() % 3 == 0, "three floats a vertex");
    const std::size_t vertices = mesh.vertex_count();
    std::uint64_t split = 0;
    std::size_t at = 0;
    std::vector<std::uint32_t> triangles;
    for (const std::uint32_t n : mesh.corner_counts) {
        const std::uint32_t* corners = mesh.corners.data() + at;
        triangles.clear();
        split_polygon(mesh.positions.data(), corners, n, triangles);
        fuzz_check(triangles.size() == (n >= 3 ? (n - 2) * std::size_t{3} : 0), "n - 2 triangles a polygon");
        for (const std::uint32_t t : triangles) {
            fuzz_check(t < vertices, "a triangle corner names a vertex");
            fuzz_check(std::find(corners, corners + n, t) != corners + n, "a triangle corner is the polygon's");
        }
        split += triangles.size() / 3;
        at += n;
    }
    fuzz_check(split == facets, "the facet count is the triangles' count");
    return 0;
}

}  // namespace kelto
