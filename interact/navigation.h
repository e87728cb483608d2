// Navigation: what the mouse does to the camera and to the section plane, as pure rules.
//
// Owns the drag state of the view (which button is down, whether the release still counts as a
// click, the Ctrl state a left drag runs under, the section drag factors, the wheel's clock) and
// the maths of every gesture: rotate about the pivot, pan, zoom by drag and by wheel, move the
// section plane, re-centre on a point, and the axis depth directions that the section outline
// reads. The view calls these from its mouse handlers and then does the GPU side (label buffers,
// re-recording, uniform buffers, frame) according to the action returned. No Vulkan, no Qt.
//
// Positions are client pixels, x to the right and y downwards. Every function that divides by
// the client size does nothing for an empty client area. The three buttons share one drag
// state: the last press decides the drag, any release ends it. A single drag or wheel step
// never shrinks `view_scale` by a factor of 0.1 or less; the scale has no other bound.
#pragma once

#include "model/view_settings.h"
#include "interact/camera.h"
#include "model/model_store.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>

namespace kelto {

enum DragMode : std::int32_t {
    DRAG_NONE = 0,
    DRAG_LEFT = 1,
    DRAG_MIDDLE = 2,
    DRAG_RIGHT = 3,
};

// Moves of the right button within this many pixels of the press (in x and in y) still count
// as a click, which re-centres.
inline constexpr int RIGHT_CLICK_DEAD_ZONE = 2;

struct Navigation {
    glm::ivec2 mouse_last{0};       // the press, or the last position acted on
    bool button_down = false;       // a button is down over the view
    bool click_pending = false;     // no counted move since the press: the release is a click
    bool ctrl_at_press = false;     // the Ctrl state the current left drag runs under
    std::int32_t drag_mode = DRAG_NONE;
    glm::vec2 section_drag_factor{0.0f};  // world units per pixel in x and y; one is zero
    std::int64_t wheel_last_ms = 0;       // clock of the previous wheel message, 0 at start
};

// The client size the rules divide by.
struct ClientSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// ---- presses and releases -----------------------------------------------------------------

// A press of `drag_mode`'s button at (x, y). A left press with a section on also measures the
// section drag factors.
void mouse_press(Navigation& nav, std::int32_t drag_mode, glm::ivec2 point, bool ctrl, const Camera& camera,
                 const ViewSettings& settings, ClientSize client);

enum class LeftRelease { none, file_pick, facet_pick };
// The end of a left press: a pick when it was a click over loaded files (a facet pick with
// draft colouring or the health check on, or with a section on and Ctrl held at the press), otherwise nothing.
// The drag state is reset either way.
LeftRelease left_release(Navigation& nav, const ModelStore& store, const ViewSettings& settings);

enum class RightRelease { none, redraw, recentre };
// The end of a right press: nothing with no file loaded; a re-centre when it was a click;
// otherwise the redraw of the origin labels. The drag state is reset either way.
RightRelease right_release(Navigation& nav, std::int32_t file_count);

// The end of a middle press, or of any drag: the drag state back to idle.
void end_drag(Navigation& nav);

// ---- moves --------------------------------------------------------------------------------

enum class MoveAction {
    ignored,       // idle, or a right-button move inside the dead zone: nothing happens at all
    none,          // a counted move that changes nothing (the tooltip is still hidden)
    rotate,
    pan,
    zoom,
    section_move,  // settings.section_position changed (clamped to the loaded files' bounds)
};

// A mouse move to `point` with Ctrl held or not: classifies the move, switches a left drag
// between rotating and moving the section, and applies it to the camera or the section
// position. Every action but `ignored` is a counted move: `click_pending` becomes false.
MoveAction mouse_move(Navigation& nav, Camera& camera, ViewSettings& settings, const ModelStore& store,
                      glm::ivec2 point, bool ctrl, ClientSize client);

// ---- the gestures -------------------------------------------------------------------------

// Rotation by a mouse step (dx, dy): a full client width turns the models twice about the
// screen's vertical axis, a full height twice about its horizontal axis, about the pivot.
void rotate_step(Camera& camera, float dx, float dy, ClientSize client);
// Pan: the models follow the cursor.
void pan_step(Camera& camera, float dx, float dy);
// Zoom drag: up zooms out, down zooms in; one full client height up multiplies the scale by 4.
// Rebuilds the projection.
void zoom_step(Camera& camera, std::int32_t last_y, std::int32_t y, ClientSize client);

// The wheel's zoom factor f (the scale is multiplied by 1 + f) for a wheel delta (120 a notch)
// `seconds` after the previous wheel message: the faster the wheel turns, the larger the step.
float wheel_factor(std::int32_t delta, double seconds);
// The zoom delta (positive zooms out) of a wheel turn by `angle_delta` (positive: rotated forward,
// away from the user): forward zooms in, as in other viewers; with `forward_zooms_out` (the
// setting that keeps the older direction) forward zooms out.
constexpr std::int32_t wheel_zoom_delta(std::int32_t angle_delta, bool forward_zooms_out) {
    return forward_zooms_out ? angle_delta : -angle_delta;
}
// Wheel zoom by a zoom delta (positive zooms out, 120 a notch) at the clock `now_ms`
// (milliseconds of a steady clock); rebuilds the projection.
void wheel_zoom(Navigation& nav, Camera& camera, std::int32_t delta, std::int64_t now_ms, ClientSize client);

// World units of section movement per pixel of horizontal and of vertical mouse motion: the
// reciprocal of the on-screen length of one unit along the section normal, along the screen
// direction in which the normal moves more (ties keep the horizontal one). Zero for no section
// or a normal seen end-on.
glm::vec2 section_drag_factor(const Camera& camera, std::int32_t section_axis, ClientSize client);
// The section position after a move of (dx, dy) pixels, clamped to the loaded files' bounds
// along the normal.
float section_move_position(float position, glm::vec2 factor, float dx, float dy, const ModelStore& store,
                            std::int32_t section_axis);

// Re-centring on the client point (x, y) whose depth (0..1) was read back; depth 1.0 is the
// background and brings the point now at the old pivot back to the window centre. Otherwise
// the eye-space point under the cursor moves to the window centre at the pivot depth and
// becomes the pivot of later rotations.
void recentre(Camera& camera, glm::ivec2 point, float depth, ClientSize client);

// For the X, Y and Z axes: the change of normalised depth from the projected origin to the
// projected unit point of the axis, for the camera's current orientation. Negative: the axis
// points towards the viewer.
std::array<float, 3> axis_depth_dir(const Camera& camera);

}  // namespace kelto
