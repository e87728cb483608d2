// Rims: the edge loop of a hole's or a boss's rim, found from one facet beside it, so that a
// diameter can be measured from the whole rim in one click.
//
// A rim runs along sharp edges: edges with one facet (an open border) or whose two facets turn
// by more than RIM_EDGE_ANGLE degrees. The loop starts at the sharp edge nearest the picked
// point among the edges of the picked facet and of the first RIM_SEARCH_FACETS facets reached
// from it across smooth edges; it is followed, at every corner along the sharp edge that turns least, until it
// comes back to where it started. Corners are the same when their floats are equal, as in the
// health check. Pure; reads one file's facets in the store's layout (FLOATS_PER_FACET floats a
// facet), builds its edge table for the call and keeps nothing.
#pragma once

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kelto {

inline constexpr double RIM_EDGE_ANGLE = 30.0;
inline constexpr std::size_t RIM_SEARCH_FACETS = 4096;

// The refusal of a rim pick beside which no sharp edges close into a loop.
inline constexpr const char* MEASURE_NO_RIM = "この面の縁に閉じた稜線が見つかりません。穴の縁の近くをクリックしてください。";

// The corners of the rim loop beside `facet` (in order, each once), or nullopt when no sharp edge
// is found near it or the sharp edges from there do not close into a loop.
std::optional<std::vector<glm::dvec3>> rim_loop(std::span<const float> facets, std::int64_t facet,
                                                const glm::dvec3& picked_point);

}  // namespace kelto
