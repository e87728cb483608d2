// Measure picks: where on a facet a click lands, and the snap to the facet's corners and edge
// midpoints, as pure maths in double precision.
//
// Owns the view ray of a client pixel (the orthographic camera's line of sight through the
// pixel's centre), its exact intersection with the plane of the facet the pick render found,
// the snap of that point to the nearest corner or edge midpoint of the facet within
// SNAP_PIXELS on the screen, and the tooltip text of a picked point. No Vulkan, no Qt.
//
// Pixels are client pixels, x to the right and y downwards, as the navigation rules use them;
// `mvp` is the scene camera's model-view-projection (clip y downwards, depth 0..1).
#pragma once

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kelto {

// A click snaps to a corner or an edge midpoint this close to it on the screen (in pixels).
inline constexpr double SNAP_PIXELS = 8.0;

struct ViewRay {
    glm::dvec3 origin{0.0};     // on the near plane
    glm::dvec3 direction{0.0};  // towards the far plane, unit length
};

// The line of sight through the centre of client pixel (x, y) of a width x height view;
// nullopt when the camera cannot be inverted or the view is empty.
std::optional<ViewRay> view_ray(const glm::mat4& mvp, glm::ivec2 pixel, std::int32_t width, std::int32_t height);

// Where `point` lands on the screen (client pixels, fractional).
glm::dvec2 screen_position(const glm::mat4& mvp, const glm::dvec3& point, std::int32_t width, std::int32_t height);

// Where the ray meets the plane through the facet's three corners; nullopt when the ray runs
// along the plane or the facet has no area.
std::optional<glm::dvec3> ray_facet_point(const ViewRay& ray, const std::array<glm::dvec3, 3>& corners);

enum class SnapKind : std::uint8_t { surface, corner, edge_midpoint };

struct SurfacePick {
    glm::dvec3 point{0.0};
    SnapKind snap = SnapKind::surface;
};

// The picked point: the nearest of the facet's three corners and three edge midpoints whose
// screen position lies within SNAP_PIXELS of the cursor (a corner wins a tie), or the surface
// point itself when none does or `snap` is false (Ctrl held).
SurfacePick snap_pick(const glm::dvec3& surface_point, const std::array<glm::dvec3, 3>& corners,
                      const glm::mat4& mvp, glm::dvec2 cursor, std::int32_t width, std::int32_t height, bool snap);

// The tooltip of a picked point: its coordinates with six decimals, "(10.000000, 0.000000,
// 30.000000)", followed by " 頂点" or " 中点" when it snapped to a corner or an edge midpoint.
std::string point_tooltip(const SurfacePick& pick);

}  // namespace kelto
