#include "interact/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelto {
namespace {

constexpr glm::vec3 UP{0.0f, 1.0f, 0.0f};

// The reference size of a fit. Bounds without extent (a file with no facets, or a single
// point) would give a zero zoom and an infinite projection; they are fitted as the empty scene.
// The largest reference size a fit takes: five times it (the far plane) and three times it plus a
// centre (the eye) stay inside the float range. A larger extent is fitted at this size about
// its centre, so what lies near the centre stays in view.
constexpr double MAX_FIT_SIZE = 1e37;

double fit_size(const Camera& camera, const CameraBounds& bounds) {
    const double n = bounds.max_size;
    return (std::isfinite(n) && n > 0.0) ? std::min(n, MAX_FIT_SIZE) : static_cast<double>(camera.default_size);
}

// Below this, sizes and centres are fitted in float: three times the size, squared (the eye's
// distance in the look-at), stays far inside the float range.
constexpr double FLOAT_FIT_LIMIT = 1e18;

bool fits_in_float(const CameraBounds& bounds, double n) {
    return n < FLOAT_FIT_LIMIT && std::fabs(bounds.centre.x) < FLOAT_FIT_LIMIT &&
           std::fabs(bounds.centre.y) < FLOAT_FIT_LIMIT && std::fabs(bounds.centre.z) < FLOAT_FIT_LIMIT;
}

// trunc(1.2 * N) in double precision, held to the int32 range (models of astronomic size).
std::int32_t origin_axis_length_for(double n) {
    const double length = n * 1.2;
    constexpr double largest = std::numeric_limits<std::int32_t>::max();
    return length >= largest ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(length);
}

void set_lights(Camera& camera, float n) {
    camera.light_position[0] = {0.3f * n, 0.3f * n, -n, 1.0f};
    camera.light_position[1] = {n, 2.0f * n, -n / 5.0f, 1.0f};
    camera.light_position[2] = {-n, 2.0f * n, -n / 5.0f, 1.0f};
    camera.light_position[3] = {-0.3f * n, -2.0f * n, -n, 1.0f};
}

void set_eye(Camera& camera, const CameraBounds& bounds, double n) {
    if (fits_in_float(bounds, n)) {
        const glm::vec3 centre(bounds.centre);
        camera.eye = centre + glm::vec3(0.0f, 0.0f, 3.0f * static_cast<float>(n));
        camera.target = centre;
        return;
    }
    camera.eye = glm::vec3(bounds.centre + glm::dvec3(0.0, 0.0, 3.0 * n));
    camera.target = glm::vec3(bounds.centre);
}

// The look-at from the eye to the centre: in float like the rest of a fit, or in double (the
// eye's distance squared is beyond the float range) and rounded.
glm::mat4 look_at(const CameraBounds& bounds, double n, const Camera& camera) {
    if (fits_in_float(bounds, n)) return glm::lookAtRH(camera.eye, camera.target, UP);
    return glm::mat4(glm::lookAtRH(bounds.centre + glm::dvec3(0.0, 0.0, 3.0 * n), bounds.centre, glm::dvec3(UP)));
}

void triad_setup(Camera& camera) {
    const float w = static_cast<float>(camera.triad_size);
    const float pivot = static_cast<float>(-6 * camera.triad_size);
    camera.triad_rotation = camera.rotation;
    apply_pivot(camera.triad_rotation, pivot);
    camera.triad_eye = {0.0f, 0.0f, static_cast<float>(6 * camera.triad_size)};
    camera.triad_target = {0.0f, 0.0f, 0.0f};
    camera.triad_projection = ortho_flipped(-(w + 30.0f), w + 30.0f, -(w + 30.0f), w + 30.0f, 0.0f, 10.0f * w);
    camera.triad_view_matrix = glm::lookAtRH(camera.triad_eye, camera.triad_target, UP);
    camera.triad_model_matrix = glm::mat4(1.0f);
}

}  // namespace

CameraBounds camera_bounds(const ModelStore& store) {
    const Vec3& c = store.sel_centre;
    if (std::isfinite(store.sel_max_size) && std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z))
        return {store.file_count, glm::dvec3(c.x, c.y, c.z), store.sel_max_size};
    // An extent the float maths overflowed: the corners (always finite) taken again in double.
    CameraBounds bounds{store.file_count};
    for (int k = 0; k < 3; ++k) {
        const double lo = store.sel_min[k], hi = store.sel_max[k];
        bounds.centre[k] = lo + (hi - lo) * 0.5;
        bounds.max_size = std::max(bounds.max_size, hi - lo);
    }
    return bounds;
}

glm::mat4 ortho_flipped(float left, float right, float bottom, float top, float near_plane, float far_plane) {
    glm::mat4 m = glm::orthoRH_ZO(left, right, bottom, top, near_plane, far_plane);
    m[1][1] *= -1.0f;
    return m;
}

void apply_pivot(glm::mat4& m, float d) {
    const glm::vec4 v = m * glm::vec4(0.0f, 0.0f, d, 1.0f);
    m[3].x -= v.x;
    m[3].y -= v.y;
    m[3].z = m[3].z + d - v.z;
}

void update_projection(Camera& camera, std::int32_t view_width, std::int32_t view_height) {
    const float half_w = static_cast<float>(view_width) / 2.0f * camera.view_scale;
    const float half_h = static_cast<float>(view_height) / 2.0f * camera.view_scale;
    camera.projection = ortho_flipped(-half_w, half_w, -half_h, half_h, 0.0f, 5.0f * camera.view_size);
}

bool camera_resize(Camera& camera, const CameraBounds& bounds, std::int32_t view_width,
                   std::int32_t view_height, bool fit) {
    if (view_width <= 0 || view_height <= 0) return false;
    triad_setup(camera);

    const float shorter = static_cast<float>(std::min(view_width, view_height));
    if (bounds.file_count <= 0) {
        const float p = camera.default_size;
        camera.origin_axis_length = 20;
        camera.view_scale = 1.4f * p / shorter;
        apply_pivot(camera.rotation, -3.0f * p);
        camera.eye = {0.0f, 0.0f, 3.0f * p};
        camera.target = {0.0f, 0.0f, 0.0f};
        camera.view_size = p;
    } else if (fit) {
        const double wide = fit_size(camera, bounds);
        const float n = static_cast<float>(wide);
        camera.origin_axis_length = origin_axis_length_for(wide);
        camera.view_scale = fits_in_float(bounds, wide) ? 1.4f * n / shorter : static_cast<float>(1.4 * wide / shorter);
        apply_pivot(camera.rotation, -3.0f * n);
        set_eye(camera, bounds, wide);
        set_lights(camera, n);
        camera.view_size = n;
        update_projection(camera, view_width, view_height);
        camera.view_matrix = look_at(bounds, wide, camera);
        camera.model_matrix = glm::mat4(1.0f);
        return true;
    } else {
        // A window resize: the model keeps its size in pixels and its place.
        const double wide = fit_size(camera, bounds);
        set_eye(camera, bounds, wide);
        set_lights(camera, static_cast<float>(wide));
        update_projection(camera, view_width, view_height);
        return true;
    }
    update_projection(camera, view_width, view_height);
    camera.view_matrix = glm::lookAtRH(camera.eye, camera.target, UP);
    camera.model_matrix = glm::mat4(1.0f);
    return true;
}

CameraUniformValues camera_uniform_values(Camera& camera) {
    CameraUniformValues values;
    values.mv = camera.rotation * camera.view_matrix * camera.model_matrix;
    values.mvp = camera.projection * values.mv;
    values.light_position = camera.light_position;

    camera.triad_rotation = camera.rotation;
    apply_pivot(camera.triad_rotation, static_cast<float>(-6 * camera.triad_size));
    values.triad_mv = camera.triad_rotation * camera.triad_view_matrix * camera.triad_model_matrix;
    values.triad_mvp = camera.triad_projection * values.triad_mv;
    return values;
}

void update_uniform_blocks(Camera& camera, UniformData& uniform_data, UniformDataCoordinate& uniform_data_coordinate) {
    const CameraUniformValues values = camera_uniform_values(camera);
    uniform_data.mvp = values.mvp;
    uniform_data.mv = values.mv;
    uniform_data.light0_position = values.light_position[0];
    uniform_data.light1_position = values.light_position[1];
    uniform_data.light2_position = values.light_position[2];
    uniform_data.light3_position = values.light_position[3];
    uniform_data_coordinate.mvp = values.triad_mvp;
    uniform_data_coordinate.mv = values.triad_mv;
}

glm::mat4 view_from(glm::vec3 eye_side) {
    const glm::vec3 e = glm::normalize(eye_side);
    const glm::vec3 world_up = std::fabs(e.z) > 0.999f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 u = glm::normalize(world_up - glm::dot(world_up, e) * e);
    const glm::vec3 r = glm::cross(u, e);
    // Rows: screen right, screen up, towards the eye.
    glm::mat4 m(1.0f);
    for (int c = 0; c < 3; ++c) {
        m[c][0] = r[c];
        m[c][1] = u[c];
        m[c][2] = e[c];
    }
    return m;
}

glm::vec3 standard_view_side(StandardView view) {
    switch (view) {
        case StandardView::top: return {0.0f, 0.0f, 1.0f};
        case StandardView::bottom: return {0.0f, 0.0f, -1.0f};
        case StandardView::front: return {0.0f, -1.0f, 0.0f};
        case StandardView::back: return {0.0f, 1.0f, 0.0f};
        case StandardView::left: return {-1.0f, 0.0f, 0.0f};
        case StandardView::right: return {1.0f, 0.0f, 0.0f};
        case StandardView::iso: break;
    }
    return {1.0f, -1.0f, 1.0f};
}

void reset_scene_matrices(Camera& camera) {
    camera.projection = glm::mat4(1.0f);
    camera.rotation = glm::mat4(1.0f);
    camera.view_matrix = glm::mat4(1.0f);
    camera.model_matrix = glm::mat4(1.0f);
}

}  // namespace kelto
