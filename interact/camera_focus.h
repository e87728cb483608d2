// Camera focus: the view turned and fitted onto one small part of the scene (a problem the health
// check found), keeping the whole scene inside the depth range.
//
// The camera first looks from `side` with the whole scene fitted (as a view command does), then
// the box's centre is moved to the middle of the view and the zoom set so that the box fills
// FOCUS_FILL of the view's shorter side; a box larger than the scene's fit keeps that fit, and a
// box without extent (a point) is shown at FOCUS_SMALLEST of the scene's size across. Pure
// maths over the camera: no Vulkan, no Qt.
#pragma once

#include "interact/camera.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace kelto {

inline constexpr float FOCUS_FILL = 0.7f;
inline constexpr float FOCUS_SMALLEST = 0.01f;

// Returns false (and changes nothing) for an empty client area or a scene without files.
bool focus_camera(Camera& camera, const CameraBounds& scene, glm::vec3 side, glm::vec3 box_min, glm::vec3 box_max,
                  std::int32_t view_width, std::int32_t view_height);

}  // namespace kelto
