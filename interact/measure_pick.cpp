/*
 * Turns a client pixel into a world-space ray by inverting the camera's mvp in double precision,
 * and meets that ray with the plane of a facet. The hit point is then snapped to a corner or edge
 * midpoint by projecting each candidate back to pixels and comparing it with the cursor. view_ray
 * feeds ray_facet_point, snap_pick relies on screen_position, and point_tooltip formats the final
 * pick.
 */
#include "interact/measure_pick.h"

#include <cmath>
#include <cstdio>

namespace kelto {

std::optional<ViewRay> view_ray(const glm::mat4& mvp, glm::ivec2 pixel, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    const glm::dmat4 m(mvp);
    // A determinant this close to zero means the matrix has no usable inverse, so no ray is built.
    if (std::abs(glm::determinant(m)) < 1e-300) return std::nullopt;
    const glm::dmat4 inverse = glm::inverse(m);
    // Pixel centres map to normalised coordinates: for width 800, pixel 0 gives 0.5/800*2-1 =
    // -0.99875 and pixel 799 gives +0.99875. y is not flipped, since clip y runs downwards like
    // client y.
    const double nx = (pixel.x + 0.5) / width * 2.0 - 1.0;
    const double ny = (pixel.y + 0.5) / height * 2.0 - 1.0;
    // Unprojecting at depth 0 and at depth 1 gives one point on the near plane and one on the far
    // plane; the division by w below keeps this correct for any projection.
    const glm::dvec4 a = inverse * glm::dvec4(nx, ny, 0.0, 1.0);
    const glm::dvec4 b = inverse * glm::dvec4(nx, ny, 1.0, 1.0);
    const glm::dvec3 near_point = glm::dvec3(a) / a.w;
    const glm::dvec3 far_point = glm::dvec3(b) / b.w;
    const glm::dvec3 d = far_point - near_point;
    const double length = glm::length(d);
    // The negated comparison also rejects a NaN length.
    if (!(length > 0.0) || !std::isfinite(length)) return std::nullopt;
    return ViewRay{near_point, d / length};
}

glm::dvec2 screen_position(const glm::mat4& mvp, const glm::dvec3& point, std::int32_t width, std::int32_t height) {
    const glm::dvec4 clip = glm::dmat4(mvp) * glm::dvec4(point, 1.0);
    // A zero w is replaced by 1 so the division stays finite.
    const double w = clip.w != 0.0 ? clip.w : 1.0;
    return {(clip.x / w + 1.0) * 0.5 * width, (clip.y / w + 1.0) * 0.5 * height};
}

std::optional<glm::dvec3> ray_facet_point(const ViewRay& ray, const std::array<glm::dvec3, 3>& corners) {
    const glm::dvec3 normal = glm::cross(corners[1] - corners[0], corners[2] - corners[0]);
    const double across = glm::dot(normal, ray.direction);
    const double scale = glm::length(normal);
    // The edge-on test is relative to the normal's length, so the size of the facet does not
    // change how nearly parallel a ray may run.
    if (!(scale > 0.0) || std::abs(across) <= 1e-12 * scale) return std::nullopt;
    const double t = glm::dot(normal, corners[0] - ray.origin) / across;
    return ray.origin + t * ray.direction;
}

SurfacePick snap_pick(const glm::dvec3& surface_point, const std::array<glm::dvec3, 3>& corners,
                      const glm::mat4& mvp, glm::dvec2 cursor, std::int32_t width, std::int32_t height, bool snap) {
    SurfacePick best{surface_point, SnapKind::surface};
    if (!snap) return best;
    // Starting at SNAP_PIXELS means only candidates strictly closer than 8 pixels replace the
    // surface point.
    double best_distance = SNAP_PIXELS;
    const auto consider = [&](const glm::dvec3& candidate, SnapKind kind) {
        const double d = glm::length(screen_position(mvp, candidate, width, height) - cursor);
        // Corners come first, so an equally near midpoint never takes a corner's place.
        if (d < best_distance) {
            best_distance = d;
            best = {candidate, kind};
        }
    };
    for (const glm::dvec3& c : corners) consider(c, SnapKind::corner);
    // The three edges are taken as corners 0-1, 1-2 and 2-0.
    for (int i = 0; i < 3; ++i) consider(0.5 * (corners[i] + corners[(i + 1) % 3]), SnapKind::edge_midpoint);
    return best;
}

std::string point_tooltip(const SurfacePick& pick) {
    const auto shown = [](double v) { return std::abs(v) < 5e-7 ? 0.0 : v; };  // never "-0.000000"
    char text[128];
    std::snprintf(text, sizeof text, "(%.6f, %.6f, %.6f)", shown(pick.point.x), shown(pick.point.y), shown(pick.point.z));
    std::string out = text;
    if (pick.snap == SnapKind::corner) out += " 頂点";
    if (pick.snap == SnapKind::edge_midpoint) out += " 中点";
    return out;
}

}  // namespace kelto
