#include "model/obj_reader.h"

#include <tiny_obj_loader.h>

#include <cstdint>
#include <sstream>
#include <string>

namespace kelto {
namespace {

// What the loader's callbacks gather: the positions and faces, and the first fault met. The
// callbacks run inside the loader, so they note a fault rather than throw through it.
struct Gathered {
    PolygonMesh mesh;
    std::string fault;
    std::uint64_t face = 0;
};

void on_vertex(void* data, tinyobj::real_t x, tinyobj::real_t y, tinyobj::real_t z, tinyobj::real_t) {
    static_cast<Gathered*>(data)->mesh.add_vertex(x, y, z);
}

// One "f" line: each corner's 1-based index, or a negative one counted back from the last
// vertex read so far.
void on_face(void* data, tinyobj::index_t* corners, int n) {
    auto& g = *static_cast<Gathered*>(data);
    ++g.face;
    if (!g.fault.empty()) return;
    const auto vertices = static_cast<std::int64_t>(g.mesh.vertex_count());
    for (int k = 0; k < n; ++k) {
        const std::int64_t raw = corners[k].vertex_index;
        const std::int64_t index = raw > 0 ? raw - 1 : vertices + raw;
        if (raw == 0 || index < 0 || index >= vertices) {
            g.fault = std::to_string(g.face) + " 番目の面の頂点番号 " + std::to_string(raw) + " は範囲外です。それまでの頂点は " +
                      std::to_string(vertices) + " 個です";
            return;
        }
    }
    g.mesh.corner_counts.push_back(static_cast<std::uint32_t>(n));
    for (int k = 0; k < n; ++k) {
        const std::int64_t raw = corners[k].vertex_index;
        g.mesh.corners.push_back(static_cast<std::uint32_t>(raw > 0 ? raw - 1 : vertices + raw));
    }
}

}  // namespace

PolygonMesh parse_obj(std::string_view bytes) {
    tinyobj::callback_t callbacks;
    callbacks.vertex_cb = on_vertex;
    callbacks.index_cb = on_face;
    Gathered g;
    std::istringstream in{std::string(bytes)};
    std::string warnings, error;
    const bool ok = tinyobj::LoadObjWithCallback(in, callbacks, &g, nullptr, &warnings, &error);
    if (!g.fault.empty()) throw MeshFormatError("OBJ: " + g.fault);
    if (!ok) throw MeshFormatError("OBJ: " + (error.empty() ? std::string("読み込めない行があります") : error));
    if (g.mesh.corner_counts.empty()) throw MeshFormatError("OBJ: 面 (f) がありません");
    return std::move(g.mesh);
}

}  // namespace kelto
