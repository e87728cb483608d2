// Overlay geometry: the float arrays of the six overlay vertex buffers — the coordinate triad
// and the origin axes (lines), their axis labels and the product text (screen-space glyph
// quads), and the bounding boxes. Pure functions over the camera, the store and a glyph table;
// the uploads into the view's slots are in scene/vertex_buffers.h.
//
// Vertex formats: lines and boxes 6 floats (world x, y, z; r, g, b); labels 7 floats
// (window x, y normalised to -1..1 with y downwards; u, v; r, g, b); product text 4 floats
// (x, y, u, v). A glyph quad is six vertices, two triangles sharing two corners.
// Invariants: the triad and origin buffers always hold 6 vertices, each label buffer 3 quads
// (also for an axis seen end-on), the box buffer always 514 boxes of 24 vertices; boxes that
// are not written stay zero. Label offsets are computed in double precision.
#pragma once

#include "interact/camera.h"
#include "model/model_store.h"
#include "render/font_atlas.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kelto {

inline constexpr int LINE_FLOATS_PER_VERTEX = 6;
inline constexpr int LABEL_FLOATS_PER_VERTEX = 7;
inline constexpr int LOGO_FLOATS_PER_VERTEX = 4;
inline constexpr int GLYPH_QUAD_VERTICES = 6;
inline constexpr int AXIS_LINE_VERTICES = 6;                // three segments
inline constexpr int AXIS_LABEL_VERTICES = 3 * GLYPH_QUAD_VERTICES;
inline constexpr int BOUNDING_BOX_COUNT = MAX_FILES + 2;    // all files, current file, each file
inline constexpr int BOUNDING_BOX_VERTICES = 24;            // 12 edges
inline constexpr int BOUNDING_VERTEX_COUNT = BOUNDING_BOX_COUNT * BOUNDING_BOX_VERTICES;
static_assert(BOUNDING_VERTEX_COUNT * LINE_FLOATS_PER_VERTEX * 4 == 296064);

inline constexpr glm::vec3 axis_color_x{200.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f};
inline constexpr glm::vec3 axis_color_y{30.0f / 255.0f, 150.0f / 255.0f, 30.0f / 255.0f};
inline constexpr glm::vec3 axis_color_z{50.0f / 255.0f, 50.0f / 255.0f, 200.0f / 255.0f};
inline constexpr glm::vec3 bounding_color{160.0f / 255.0f, 160.0f / 255.0f, 160.0f / 255.0f};
inline constexpr std::array<glm::vec3, 3> label_colors{glm::vec3(0.7f, 0.0f, 0.0f), glm::vec3(0.0f, 0.5f, 0.0f),
                                                       glm::vec3(0.0f, 0.0f, 0.8f)};
inline constexpr char LOGO_NAME[] = "Kelto";
inline constexpr char LOGO_VERSION[] = "ver.0.80";
inline constexpr int LOGO_NAME_PEN_X = 15;
inline constexpr int LOGO_VERSION_PEN_X = 60;
inline constexpr int LOGO_BASELINE_ABOVE_BOTTOM = 25;

// The three triad lines from the origin to triad_size along X, Y and Z.
std::vector<float> coordinate_vertices(std::int32_t triad_size);
// The three origin axes from -L to L along X, Y and Z.
std::vector<float> origin_vertices(std::int32_t origin_axis_length);

// Where one axis label goes: the tip's on-screen offset from the origin (dx, dy, in pixels),
// the label's shift beyond the tip (fx, fy) and the resulting pen position.
struct LabelPlacement {
    double dx = 0.0, dy = 0.0;
    float fx = 0.0f, fy = 0.0f;
    float pen_x = 0.0f, pen_y = 0.0f;
};
// The X, Y, Z triad labels, in the pixels of the triad's square at the window's top-left.
// Reads triad_rotation as the last camera step or uniform update (camera_uniform_values) left it.
std::array<LabelPlacement, 3> triad_label_placements(const Camera& camera);
// The X, Y, Z origin-axis labels, in window pixels.
std::array<LabelPlacement, 3> origin_label_placements(const Camera& camera, std::int32_t view_width,
                                                      std::int32_t view_height);

// Appends the six vertices of glyph g with its pen at window pixel (pen_x, pen_y), followed on
// every vertex by `extra` (the label colour; empty for the product text).
void append_glyph_quad(std::vector<float>& out, const GlyphRecord& g, float pen_x, float pen_y,
                       std::int32_t view_width, std::int32_t view_height, const std::vector<float>& extra = {});

// Label quads "X", "Y", "Z" (font A) for the triad and for the origin axes.
std::vector<float> text_coordinate_vertices(const Camera& camera, const GlyphTable& font_a,
                                            std::int32_t view_width, std::int32_t view_height);
std::vector<float> text_origin_vertices(const Camera& camera, const GlyphTable& font_a,
                                        std::int32_t view_width, std::int32_t view_height);

// The product text (font B) at the bottom-left corner and its glyph count.
struct LogoVertices {
    std::vector<float> vertices;
    std::int32_t glyph_count = 0;  // logo_glyph_count: 6 vertices each
};
LogoVertices logo_vertices(const GlyphTable& font_b, std::int32_t view_width, std::int32_t view_height);

// The 514 bounding boxes: 0 all files, 1 the current file (zero when there is none), 2 + i
// file i. Each box is its 12 edges, lower end first: 4 along X, 4 along Y, 4 along Z.
// Boxes of the store's bounds: the first file_count entries of file_min/file_max are read.
std::vector<float> bounding_vertices(std::int32_t file_count, std::int32_t current_file, const Vec3& all_min,
                                     const Vec3& all_max, std::span<const Vec3> file_min,
                                     std::span<const Vec3> file_max);
inline std::vector<float> bounding_vertices(const ModelStore& store) {
    return bounding_vertices(store.file_count, store.current_file, store.all_min, store.all_max, store.file_min,
                             store.file_max);
}
// Writes the 24 vertices (144 floats) of the box with corners lo and hi at `out`.
void write_box(float* out, const Vec3& lo, const Vec3& hi, const glm::vec3& color);

}  // namespace kelto
