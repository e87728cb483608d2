// Camera: the orthographic scene camera and the separate camera of the coordinate triad.
//
// Owns the camera state of the view and the pure rules that move it: the camera step of a
// resize (triad setup, then the empty scene, the fit or the plain resize), the pivot rule, the
// projection rule, and the products that go into the two uniform blocks. No Vulkan, no Qt.
//
// Conventions: 4x4 float matrices stored column by column (glm::mat4), column vectors, A*B
// applies B first; right-handed look-at; orthographic projection with depth 0..1 and element
// [1][1] negated so that +Y points up in Vulkan's clip space.
// The eye never moves during navigation: rotation and pan edit `rotation` (applied after the
// look-at), zoom edits `view_scale` (world units per pixel). Every rotation turns about the
// eye-space pivot (0, 0, -3 * view_size); the triad turns about (0, 0, -6 * triad_size).
// Limits: an empty client area (width or height <= 0) leaves the camera untouched.
#pragma once

#include "model/model_store.h"
#include "render/uniforms.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>

namespace kelto {

struct Camera {
    // Scene camera.
    glm::mat4 projection{1.0f};    // orthographic projection of the scene
    glm::mat4 rotation{1.0f};      // eye-space rotations about the pivot plus pans and re-centring
    glm::mat4 view_matrix{1.0f};   // look-at from eye to target
    glm::mat4 model_matrix{1.0f};  // always identity
    float view_scale = 1.0f;       // world units per pixel (the zoom)
    float view_size = 1.0f;        // reference size N of the last fit, or default_size
    glm::vec3 eye{0.0f};
    glm::vec3 target{0.0f};
    float default_size = 200.0f;           // reference size while no file is loaded
    std::int32_t origin_axis_length = 20;  // 20 with no file, else trunc(1.2 * N)

    // Eye-space light positions, written by a fit and by a resize with files loaded.
    std::array<glm::vec4, 4> light_position{glm::vec4(0, 0, 0, 1), glm::vec4(0, 0, 0, 1),
                                            glm::vec4(0, 0, 0, 1), glm::vec4(0, 0, 0, 1)};

    // Triad camera: follows the orientation of `rotation`, never its pan or zoom.
    glm::mat4 triad_projection{1.0f};
    glm::mat4 triad_rotation{1.0f};
    glm::mat4 triad_view_matrix{1.0f};
    glm::mat4 triad_model_matrix{1.0f};
    glm::vec3 triad_eye{0.0f};
    glm::vec3 triad_target{0.0f};
    std::int32_t triad_size = 30;  // W: axis length in pixels; the triad viewport is 2W + 60 square
};

// What the camera reads from the model store: the file count and the centre and largest
// extent of the loaded files' bounds, in double: the store's own (float) values where they are
// finite, else worked out again from the bounds' corners in double, so an extent beyond the
// float range (coordinates of 1e38 either way) still has a finite size and centre.
struct CameraBounds {
    std::int32_t file_count = 0;
    glm::dvec3 centre{0.0};
    double max_size = 0.0;
};
CameraBounds camera_bounds(const ModelStore& store);

// The four matrix products and light positions that reach the uniform blocks.
struct CameraUniformValues {
    glm::mat4 mvp{1.0f};  // binding 0
    glm::mat4 mv{1.0f};
    std::array<glm::vec4, 4> light_position{};
    glm::mat4 triad_mvp{1.0f};  // binding 1
    glm::mat4 triad_mv{1.0f};
};

// Right-handed orthographic projection, depth 0..1, with [1][1] negated (+Y up on screen).
glm::mat4 ortho_flipped(float left, float right, float bottom, float top, float near_plane, float far_plane);

// Pivot rule: M keeps its linear part and becomes the same rotation taken about the eye-space
// point (0, 0, d); every earlier translation is removed.
void apply_pivot(glm::mat4& m, float d);

// Projection rule: the scene projection for the client size, `view_scale` and `view_size`.
void update_projection(Camera& camera, std::int32_t view_width, std::int32_t view_height);

// The camera step of a resize. `fit` true re-fits the loaded files (re-centres, re-scales,
// keeps the orientation); false keeps the zoom and the rotation. With no file loaded the
// empty scene of `default_size` is fitted either way. Returns false (and changes nothing)
// for an empty client area. A fit is worked out in float as long as the eye's distance and its
// square stay well inside the float range (sizes and centres below 1e18); beyond, in double,
// rounded to the float matrices at the end, so the matrices stay finite for any finite extent; one
// beyond 1e37 is fitted as 1e37 about its centre.
bool camera_resize(Camera& camera, const CameraBounds& bounds, std::int32_t view_width,
                   std::int32_t view_height, bool fit);

// Brings the triad copy of `rotation` up to date (re-pivoted to the triad pivot) and returns
// the values for both uniform blocks.
CameraUniformValues camera_uniform_values(Camera& camera);

// Writes the camera into the host copies of both uniform blocks: mvp and mv of each, and the
// four light positions of the scene block (the material members are left alone).
void update_uniform_blocks(Camera& camera, UniformData& uniform_data, UniformDataCoordinate& uniform_data_coordinate);

// Resets the four scene matrices to identity (the clear command); the triad keeps its own.
void reset_scene_matrices(Camera& camera);

// The rotation that shows the models from the side `eye_side` points to (a world direction
// towards the eye): world +Z upwards on the screen, or +Y when looking along Z. Only the
// rotation is set; the fit that follows places the models.
glm::mat4 view_from(glm::vec3 eye_side);

// The six axis views and the isometric view, by the side the eye looks from: top +Z, bottom -Z,
// front -Y, back +Y, left -X, right +X, iso (+1, -1, +1).
enum class StandardView : std::int32_t { top, bottom, front, back, left, right, iso };
glm::vec3 standard_view_side(StandardView view);

}  // namespace kelto
