/*
 * Applies the mouse rules: a press records the drag state in Navigation, and mouse_move classifies
 * each move from that state and Ctrl. It then dispatches to the rotate, pan, zoom or section-move
 * step. A release turns a still-pending click into a pick or re-centre and resets the state. The
 * camera's rotation matrix carries both orientation and pan, and view_scale carries the zoom,
 * which the zoom steps push into the projection through update_projection. section_drag_factor is
 * measured at a left press or a Ctrl switch and reused by each later section move.
 */
#include "interact/navigation.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdlib>

namespace kelto {
namespace {

constexpr float FOUR_PI = 12.566371f;  // a full client width or height turns the models twice

// Zoom factors at or below this would flip or collapse the view: such a step is skipped.
constexpr float MIN_ZOOM_FACTOR = 0.1f;
// A double twin of MIN_ZOOM_FACTOR, so that zoom_step compares in double precision.
constexpr double MIN_ZOOM_FACTOR_D = 0.1;

glm::mat4 translation(float x, float y, float z) { return glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)); }

// The client pixel a world direction's tip lands on after the orientation and the projection
// (the look-at is a pure translation and leaves directions alone).
glm::vec2 screen_point(const Camera& camera, const glm::vec4& e, ClientSize client) {
    // Normalised device x and y map to pixels as (ndc*0.5+0.5)*size, with y not flipped, matching
    // client pixels.
    const glm::vec4 c = camera.projection * (camera.rotation * e);
    return {(c.x / c.w * 0.5f + 0.5f) * static_cast<float>(client.width),
            (c.y / c.w * 0.5f + 0.5f) * static_cast<float>(client.height)};
}

}  // namespace

// ---- presses and releases -----------------------------------------------------------------

void mouse_press(Navigation& nav, std::int32_t drag_mode, glm::ivec2 point, bool ctrl, const Camera& camera,
                 const ViewSettings& settings, ClientSize client) {
    // Every press starts a fresh drag, whichever button was down before.
    nav.mouse_last = point;
    nav.button_down = true;
    nav.click_pending = true;
    nav.drag_mode = drag_mode;
    // Only a left drag needs the Ctrl state and the section factors.
    if (drag_mode != DRAG_LEFT) return;
    nav.ctrl_at_press = ctrl;
    // Measuring now means the first section move uses the orientation at the press.
    if (settings.section_axis != SECTION_NONE)
        nav.section_drag_factor = section_drag_factor(camera, settings.section_axis, client);
}

void end_drag(Navigation& nav) {
    nav.button_down = false;
    nav.click_pending = false;
    nav.drag_mode = DRAG_NONE;
}

LeftRelease left_release(Navigation& nav, const ModelStore& store, const ViewSettings& settings) {
    LeftRelease result = LeftRelease::none;
    // With no files loaded, nothing can be picked; the Ctrl state is cleared here because end_drag
    // leaves it alone.
    if (store.file_count <= 0) {
        nav.ctrl_at_press = false;
    } else if (nav.click_pending) {
        // A facet pick is needed whenever a per-facet display is on; with only a section on, Ctrl
        // held at the press chooses facet over file.
        const bool facet = settings.draft_axis != DRAFT_NONE || settings.thickness_map || settings.health_check ||
                           (settings.section_axis != SECTION_NONE && nav.ctrl_at_press);
        result = facet ? LeftRelease::facet_pick : LeftRelease::file_pick;
    }
    end_drag(nav);
    return result;
}

RightRelease right_release(Navigation& nav, std::int32_t file_count) {
    // Read before end_drag clears it.
    const bool click = nav.click_pending;
    end_drag(nav);
    if (file_count <= 0) return RightRelease::none;
    return click ? RightRelease::recentre : RightRelease::redraw;
}

// ---- moves --------------------------------------------------------------------------------

MoveAction mouse_move(Navigation& nav, Camera& camera, ViewSettings& settings, const ModelStore& store,
                      glm::ivec2 point, bool ctrl, ClientSize client) {
    if (!nav.button_down || client.empty()) return MoveAction::ignored;

    MoveAction action = MoveAction::none;
    // Ctrl with the middle or right button yields none: a counted move that changes nothing.
    if (nav.drag_mode == DRAG_LEFT) action = ctrl ? MoveAction::section_move : MoveAction::rotate;
    else if (nav.drag_mode == DRAG_MIDDLE && !ctrl) action = MoveAction::zoom;
    else if (nav.drag_mode == DRAG_RIGHT && !ctrl) action = MoveAction::pan;

    // A left drag switches between rotating and moving the section from where the switch
    // happens, without a jump.
    if (nav.drag_mode == DRAG_LEFT && ctrl != nav.ctrl_at_press) {
        // Resetting mouse_last makes the next delta start at the switch point, so the section or
        // the view does not jump.
        nav.ctrl_at_press = ctrl;
        nav.mouse_last = point;
        if (ctrl) nav.section_drag_factor = section_drag_factor(camera, settings.section_axis, client);
    }

    // Only pans wait on the dead zone, and mouse_last is not updated while ignored, so small moves
    // add up from the press. Press at (100,100), move to (102,101): ignored and still a click;
    // move to (103,100): pans and the click is gone.
    if (action == MoveAction::pan && std::abs(point.x - nav.mouse_last.x) <= RIGHT_CLICK_DEAD_ZONE &&
        std::abs(point.y - nav.mouse_last.y) <= RIGHT_CLICK_DEAD_ZONE)
        return MoveAction::ignored;

    // From here the move counts, so the release will not be treated as a click.
    nav.click_pending = false;
    const float dx = static_cast<float>(point.x - nav.mouse_last.x);
    const float dy = static_cast<float>(point.y - nav.mouse_last.y);
    switch (action) {
        case MoveAction::pan: pan_step(camera, dx, dy); break;
        case MoveAction::rotate: rotate_step(camera, dx, dy, client); break;
        // Zoom takes the raw y positions rather than dy, so it can compute the factor from them.
        case MoveAction::zoom: zoom_step(camera, nav.mouse_last.y, point.y, client); break;
        case MoveAction::section_move:
            if (settings.section_axis != SECTION_NONE)
                settings.section_position = section_move_position(settings.section_position, nav.section_drag_factor,
                                                                  dx, dy, store, settings.section_axis);
            break;
        case MoveAction::none:
        // Returns before mouse_last is updated, so deltas keep adding up until a real action
        // happens.
        case MoveAction::ignored: return action;
    }
    // Deltas are taken from the last position acted on, so each step is incremental.
    nav.mouse_last = point;
    return action;
}

// ---- the gestures -------------------------------------------------------------------------

void rotate_step(Camera& camera, float dx, float dy, ClientSize client) {
    if (client.empty()) return;
    // a = dx*4π/width: dragging half the width (dx = width/2) gives 2π, one full turn.
    const float a = dx * FOUR_PI / static_cast<float>(client.width);
    const float b = dy * FOUR_PI / static_cast<float>(client.height);
    // The pivot lies at eye-space z = -n3; shifting by +n3 in z, rotating, then shifting back
    // turns the models about that point.
    const float n3 = 3.0f * camera.view_size;
    const glm::mat4 rx = glm::rotate(glm::mat4(1.0f), b, glm::vec3(1.0f, 0.0f, 0.0f));  // +Y towards +Z
    const glm::mat4 ry = glm::rotate(glm::mat4(1.0f), a, glm::vec3(0.0f, 1.0f, 0.0f));  // +Z towards +X
    // Premultiplying applies the turn in screen axes rather than the models' own axes, with the
    // x-axis turn applied after the y-axis turn.
    camera.rotation = translation(0.0f, 0.0f, -n3) * rx * ry * translation(0.0f, 0.0f, n3) * camera.rotation;
}

void pan_step(Camera& camera, float dx, float dy) {
    // The pixel delta is scaled by view_scale into world units in the translation column, with y
    // taking the opposite sign to x.
    camera.rotation[3].x += dx * camera.view_scale;
    camera.rotation[3].y -= dy * camera.view_scale;
}

void zoom_step(Camera& camera, std::int32_t last_y, std::int32_t y, ClientSize client) {
    if (client.empty()) return;
    // In double precision, so that a drag down by exactly 30 % of the height is refused.
    const double f = 3.0 * static_cast<double>(last_y - y) / static_cast<double>(client.height) + 1.0;
    if (f > MIN_ZOOM_FACTOR_D) camera.view_scale *= static_cast<float>(f);
    // The projection is rebuilt even when the step was refused.
    update_projection(camera, client.width, client.height);
}

float wheel_factor(std::int32_t delta, double seconds) {
    const float d = static_cast<float>(delta);
    // One notch (120) within 0.2 s gives 120/370 ≈ 0.324, so the scale grows by ×1.324; after 0.6
    // s or more it gives 120/7200 ≈ 0.0167.
    if (seconds < 0.2) return d / 370.0f;
    if (seconds < 0.4) return d / 1200.0f;
    if (seconds < 0.6) return d / 3800.0f;
    return d / 7200.0f;
}

void wheel_zoom(Navigation& nav, Camera& camera, std::int32_t delta, std::int64_t now_ms, ClientSize client) {
    // The clock is stored before the empty-client check, so the next interval is still measured
    // correctly. The first message after start measures from 0, which gives the smallest step.
    const double seconds = static_cast<double>(static_cast<float>(now_ms - nav.wheel_last_ms) / 1000.0f);
    nav.wheel_last_ms = now_ms;
    if (client.empty()) return;
    const float f = wheel_factor(delta, seconds);
    // A delta of -333 within 0.2 s gives f = -0.9 and a factor of 0.1, which is refused; -120
    // gives 0.676, which is applied.
    if (f + 1.0f > MIN_ZOOM_FACTOR) camera.view_scale *= f + 1.0f;
    update_projection(camera, client.width, client.height);
}

glm::vec2 section_drag_factor(const Camera& camera, std::int32_t section_axis, ClientSize client) {
    const int axis = section_position_component(section_axis);
    // A negative component means there is no section axis, so the factors are zero.
    if (axis < 0 || client.empty()) return glm::vec2(0.0f);
    glm::vec4 tip(0.0f, 0.0f, 0.0f, 1.0f);
    tip[axis] = 1.0f;
    const glm::vec2 d =
        screen_point(camera, tip, client) - screen_point(camera, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f), client);
    if (d.x == 0.0f && d.y == 0.0f) return glm::vec2(0.0f);
    if (d.x == 0.0f) return {0.0f, 1.0f / d.y};
    if (d.y == 0.0f) return {1.0f / d.x, 0.0f};
    // For d = (40, -10), |40| ≥ |10| gives factors (0.025, 0): 40 pixels to the right move the
    // section one unit, and vertical motion does nothing.
    if (std::abs(d.x) >= std::abs(d.y)) return {1.0f / d.x, 0.0f};
    return {0.0f, 1.0f / d.y};
}

float section_move_position(float position, glm::vec2 factor, float dx, float dy, const ModelStore& store,
                            std::int32_t section_axis) {
    const int axis = section_position_component(section_axis);
    if (axis < 0) return position;
    // At most one factor is non-zero, so only one mouse direction moves the section.
    float p = position + dy * factor.y + dx * factor.x;
    // The maximum is checked first and the minimum second, so if the bounds cross, the minimum
    // wins.
    if (p >= store.sel_max[axis]) p = store.sel_max[axis];
    if (p <= store.sel_min[axis]) p = store.sel_min[axis];
    return p;
}

void recentre(Camera& camera, glm::ivec2 point, float depth, ClientSize client) {
    if (client.empty()) return;
    const float n3 = 3.0f * camera.view_size;
    glm::vec3 e;
    // Depth exactly 1.0 is the cleared background read back, with nothing under the cursor.
    if (depth == 1.0f) {
        // The point (0, 0, -n3) is mapped through the current rotation; the translation below then
        // places that image at eye (0, 0, -n3).
        e = glm::vec3(camera.rotation * glm::vec4(0.0f, 0.0f, -n3, 1.0f));
    } else {
        const float nx = static_cast<float>(point.x) / static_cast<float>(client.width) * 2.0f - 1.0f;
        const float ny = static_cast<float>(point.y) / static_cast<float>(client.height) * 2.0f - 1.0f;
        // Unprojects through the projection alone, giving the eye-space point under the cursor;
        // the pixel's corner is used, not its centre.
        const glm::vec4 p = glm::inverse(camera.projection) * glm::vec4(nx, ny, depth, 1.0f);
        e = glm::vec3(p) / p.w;
    }
    // Subtracting e and a further n3 in z puts the chosen point at (0, 0, -n3), the pivot that
    // rotate_step turns about.
    camera.rotation = translation(-e.x, -e.y, -n3 - e.z) * camera.rotation;
}

std::array<float, 3> axis_depth_dir(const Camera& camera) {
    glm::mat4 triad_rotation = camera.rotation;
    // The triad's pivot shift is applied to a copy, leaving the camera's rotation untouched.
    apply_pivot(triad_rotation, -6.0f * static_cast<float>(camera.triad_size));
    const glm::mat4 pm = camera.projection * triad_rotation * camera.triad_view_matrix * camera.triad_model_matrix;
    auto z_ndc = [](const glm::vec4& v) { return v.z / v.w; };
    // Subtracting the origin's depth leaves only the direction each axis runs in depth.
    const float origin = z_ndc(pm * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    std::array<float, 3> dir{};
    for (int i = 0; i < 3; ++i) {
        glm::vec4 e(0.0f, 0.0f, 0.0f, 1.0f);
        e[i] = 1.0f;
        dir[static_cast<std::size_t>(i)] = z_ndc(pm * e) - origin;
    }
    return dir;
}

}  // namespace kelto
