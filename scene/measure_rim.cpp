/*
 * Finds the closed loop of sharp edges beside a picked facet. index_mesh turns the flat facet
 * floats into shared corners, corner-index facets and unit normals. mesh_edges groups facets by
 * edge, marks each edge sharp or smooth and links the two corners of every sharp edge. rim_loop
 * searches outward from the picked facet across smooth edges for the sharp edge nearest the picked
 * point, then walks sharp edges from it until the walk returns to its first corner. All tables are
 * built anew on each call and dropped at its end.
 */
#include "scene/measure_rim.h"

#include "model/model_store.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <unordered_map>

namespace kelto {
namespace {

// A corner's three floats compared bit for bit, so two corners are one only when their stored
// floats are identical.
struct CornerKey {
    std::array<float, 3> p;
    bool operator==(const CornerKey& o) const { return std::memcmp(p.data(), o.p.data(), sizeof p) == 0; }
};
struct CornerHash {
    std::size_t operator()(const CornerKey& k) const {
        std::uint32_t bits[3];
        std::memcpy(bits, k.p.data(), sizeof bits);
        // Each coordinate's bit pattern is multiplied by its own constant and the three are
        // xor-ed, so the hash follows the same bitwise equality as CornerKey.
        return (static_cast<std::size_t>(bits[0]) * 73856093u) ^ (static_cast<std::size_t>(bits[1]) * 19349663u) ^
               (static_cast<std::size_t>(bits[2]) * 83492791u);
    }
};

// Facets hold indices into corners, and normals[i] belongs to facets[i].
struct Mesh {
    std::vector<glm::dvec3> corners;                 // each distinct corner once
    std::vector<std::array<std::uint32_t, 3>> facets;
    std::vector<glm::dvec3> normals;                 // unit, or zero for a facet without area
};

Mesh index_mesh(std::span<const float> floats) {
    Mesh mesh;
    std::unordered_map<CornerKey, std::uint32_t, CornerHash> index;
    const std::size_t count = floats.size() / FLOATS_PER_FACET;
    mesh.facets.reserve(count);
    mesh.normals.reserve(count);
    for (std::size_t f = 0; f < count; ++f) {
        std::array<std::uint32_t, 3> ids{};
        for (int v = 0; v < 3; ++v) {
            // Each vertex takes 6 floats of the facet and its position is the first three.
            const float* p = floats.data() + f * FLOATS_PER_FACET + static_cast<std::size_t>(v) * 6;
            // A coordinate of -0.0 is stored as 0.0 so that it keys the same corner as 0.0, which
            // the bitwise compare would otherwise tell apart.
            const CornerKey key{{p[0] == 0.0f ? 0.0f : p[0], p[1] == 0.0f ? 0.0f : p[1], p[2] == 0.0f ? 0.0f : p[2]}};
            // The first time a position is met it gets the next corner index; later equal
            // positions reuse that index.
            const auto [it, added] = index.try_emplace(key, static_cast<std::uint32_t>(mesh.corners.size()));
            if (added) mesh.corners.emplace_back(p[0], p[1], p[2]);
            ids[static_cast<std::size_t>(v)] = it->second;
        }
        mesh.facets.push_back(ids);
        const glm::dvec3 n = glm::cross(mesh.corners[ids[1]] - mesh.corners[ids[0]], mesh.corners[ids[2]] - mesh.corners[ids[0]]);
        const double l = glm::length(n);
        // The normal follows the facet's winding; a facet with zero area, or whose cross product's
        // length is not finite, gets a zero normal.
        mesh.normals.push_back(l > 0.0 && std::isfinite(l) ? n / l : glm::dvec3(0.0));
    }
    return mesh;
}

// The smaller index goes in the high 32 bits, so both directions of an edge share one key: (5, 2)
// and (2, 5) both give 2 << 32 | 5.
std::uint64_t edge_key(std::uint32_t a, std::uint32_t b) {
    return a < b ? (std::uint64_t{a} << 32 | b) : (std::uint64_t{b} << 32 | a);
}

// Every edge with its facets; the sharp ones, and for every corner the sharp edges that meet there.
struct Edges {
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> facets;
    std::unordered_map<std::uint64_t, bool> sharp;
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> next;  // corner -> far corners
};

Edges mesh_edges(const Mesh& mesh) {
    Edges out;
    for (std::uint32_t f = 0; f < mesh.facets.size(); ++f)
        for (int e = 0; e < 3; ++e) {
            const auto& ids = mesh.facets[f];
            // An edge whose two ends are the same corner (a collapsed facet) is left out of every
            // table.
            if (ids[static_cast<std::size_t>(e)] == ids[static_cast<std::size_t>((e + 1) % 3)]) continue;
            out.facets[edge_key(ids[static_cast<std::size_t>(e)], ids[static_cast<std::size_t>((e + 1) % 3)])].push_back(f);
        }
    const double cos_limit = std::cos(RIM_EDGE_ANGLE * std::numbers::pi / 180.0);
    for (const auto& [key, facets] : out.facets) {
        // Sharp when the edge has one facet (an open border) or three or more, or when its two
        // normals differ by more than RIM_EDGE_ANGLE; at 30 degrees the cosine limit is about
        // 0.866, and a facet with a zero normal gives a dot of 0, so its edges count as sharp.
        bool is_sharp = facets.size() != 2;
        if (!is_sharp) is_sharp = glm::dot(mesh.normals[facets[0]], mesh.normals[facets[1]]) < cos_limit;
        out.sharp[key] = is_sharp;
        if (!is_sharp) continue;
        // Splits the key back into its two corners; next links them both ways so the walk can
        // leave a corner in either direction.
        const auto a = static_cast<std::uint32_t>(key >> 32), b = static_cast<std::uint32_t>(key & 0xffffffffu);
        out.next[a].push_back(b);
        out.next[b].push_back(a);
    }
    return out;
}

double distance_to_segment(const glm::dvec3& p, const glm::dvec3& a, const glm::dvec3& b) {
    const glm::dvec3 d = b - a;
    const double l2 = glm::dot(d, d);
    // t is the projection of p onto the segment, clamped to its ends; a segment of zero length
    // measures to a.
    const double t = l2 > 0.0 ? std::clamp(glm::dot(p - a, d) / l2, 0.0, 1.0) : 0.0;
    return glm::length(p - (a + t * d));
}

}  // namespace

std::optional<std::vector<glm::dvec3>> rim_loop(std::span<const float> facets, std::int64_t facet,
                                                const glm::dvec3& picked_point) {
    const std::int64_t count = static_cast<std::int64_t>(facets.size() / FLOATS_PER_FACET);
    if (facet < 0 || facet >= count) return std::nullopt;
    const Mesh mesh = index_mesh(facets);
    const Edges edges = mesh_edges(mesh);

    // The sharp edge nearest the point among the picked facet and the facets reached from it
    // across smooth edges (a click on a wall a little below its rim finds the rim, a click on a
    // facet whose far edge is another rim finds the near one).
    std::optional<std::array<std::uint32_t, 2>> start;
    double nearest = std::numeric_limits<double>::infinity();
    std::vector<std::uint32_t> queue{static_cast<std::uint32_t>(facet)};
    std::unordered_map<std::uint32_t, bool> reached{{static_cast<std::uint32_t>(facet), true}};
    // Breadth-first over facets: smooth edges add new facets to the queue, sharp edges are
    // measured but never crossed, and at most RIM_SEARCH_FACETS facets are examined.
    for (std::size_t q = 0; q < queue.size() && q < RIM_SEARCH_FACETS; ++q) {
        const auto& ids = mesh.facets[queue[q]];
        for (int e = 0; e < 3; ++e) {
            const std::uint32_t a = ids[static_cast<std::size_t>(e)], b = ids[static_cast<std::size_t>((e + 1) % 3)];
            if (a == b) continue;
            const std::uint64_t key = edge_key(a, b);
            // at() finds every key here, since mesh_edges entered each non-collapsed edge of every
            // facet.
            if (edges.sharp.at(key)) {
                const double d = distance_to_segment(picked_point, mesh.corners[a], mesh.corners[b]);
                if (d < nearest) {
                    nearest = d;
                    start = std::array<std::uint32_t, 2>{a, b};
                }
                continue;
            }
            for (const std::uint32_t other : edges.facets.at(key))
                if (!reached[other]) {
                    reached[other] = true;
                    queue.push_back(other);
                }
        }
    }
    if (!start) return std::nullopt;

    std::vector<std::uint32_t> loop{(*start)[0], (*start)[1]};
    std::unordered_map<std::uint32_t, bool> visited{{(*start)[0], true}, {(*start)[1], true}};
    // Each step adds one distinct corner, so a walk that closes never needs more steps than there
    // are corners.
    while (loop.size() <= mesh.corners.size()) {
        const std::uint32_t here = loop.back(), before = loop[loop.size() - 2];
        const glm::dvec3 heading = glm::normalize(mesh.corners[here] - mesh.corners[before]);
        const auto it = edges.next.find(here);
        std::optional<std::uint32_t> best;
        // Below the lowest possible dot of -1, so any candidate other than before is taken.
        double straightest = -2.0;
        for (const std::uint32_t far : it->second) {
            if (far == before) continue;
            // Picks the sharp edge that turns least: with heading (1, 0, 0), a far corner straight
            // ahead scores 1 and one at a right angle scores 0.
            const double straight = glm::dot(heading, glm::normalize(mesh.corners[far] - mesh.corners[here]));
            if (straight > straightest) {
                straightest = straight;
                best = far;
            }
        }
        if (!best) return std::nullopt;            // a dead end: no loop
        if (*best == loop.front()) break;          // closed
        if (visited[*best]) return std::nullopt;   // ran into itself away from the start
        visited[*best] = true;
        loop.push_back(*best);
    }
    // A loop needs at least three corners; more corners than the mesh has means the bound above
    // ended the walk.
    if (loop.size() < 3 || loop.size() > mesh.corners.size()) return std::nullopt;
    std::vector<glm::dvec3> out;
    out.reserve(loop.size());
    // Corners come out in walking order, starting with the two ends of the start edge.
    for (const std::uint32_t id : loop) out.push_back(mesh.corners[id]);
    return out;
}

}  // namespace kelto
