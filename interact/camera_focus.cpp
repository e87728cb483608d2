#include "interact/camera_focus.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace kelto {

bool focus_camera(Camera& camera, const CameraBounds& scene, glm::vec3 side, glm::vec3 box_min, glm::vec3 box_max,
                  std::int32_t view_width, std::int32_t view_height) {
    if (view_width <= 0 || view_height <= 0 || scene.file_count <= 0) return false;
    const float side_length = glm::length(side);
    if (!(side_length > 0.0f) || !std::isfinite(side_length)) side = glm::vec3(1.0f, -1.0f, 1.0f);
    camera.rotation = view_from(side);
    if (!camera_resize(camera, scene, view_width, view_height, true)) return false;

    // The box's centre in eye space, moved onto the pivot: the middle of the view, at the depth
    // every rotation turns about.
    const glm::vec3 centre = 0.5f * (box_min + box_max);
    const glm::vec4 e = camera.rotation * camera.view_matrix * glm::vec4(centre, 1.0f);
    const float n3 = 3.0f * camera.view_size;
    camera.rotation = glm::translate(glm::mat4(1.0f), glm::vec3(-e.x, -e.y, -n3 - e.z)) * camera.rotation;

    // The zoom: the box's extent across the view (its eye-space x and y spans) fills FOCUS_FILL
    // of the shorter side, within the scene's fit.
    const glm::mat3 turn(camera.rotation);
    glm::vec2 span(0.0f);
    for (int k = 0; k < 8; ++k) {
        const glm::vec3 corner((k & 1) ? box_max.x : box_min.x, (k & 2) ? box_max.y : box_min.y,
                               (k & 4) ? box_max.z : box_min.z);
        const glm::vec3 d = turn * (corner - centre);
        span = glm::max(span, 2.0f * glm::abs(glm::vec2(d)));
    }
    const float fitted = camera.view_scale;  // the scene's fit
    const float smallest = FOCUS_SMALLEST * camera.view_size;
    const float across = std::max({span.x * static_cast<float>(view_height) / static_cast<float>(view_width), span.y, smallest});
    const float scale = across / (FOCUS_FILL * static_cast<float>(view_height));
    if (std::isfinite(scale) && scale > 0.0f) camera.view_scale = std::min(scale, fitted);
    update_projection(camera, view_width, view_height);
    return true;
}

}  // namespace kelto
