// Overlay geometry: lines, label placement, glyph quads, product text and bounding boxes.
#include "scene/overlay_geometry.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace kelto {
namespace {

// A font whose glyph k has the box (1, -12)..(9, 2) around the pen, advance 10 + k % 3 and
// texture coordinates that name the glyph.
GlyphTable test_font() {
    GlyphTable font{};
    for (int k = 0; k < GLYPH_COUNT; ++k) {
        GlyphRecord& g = font[k];
        g.tex_left = k / 100.0f;
        g.tex_top = 0.25f;
        g.tex_right = k / 100.0f + 0.005f;
        g.tex_bottom = 0.5f;
        g.quad_left = 1;
        g.quad_top = -12;
        g.quad_right = 9;
        g.quad_bottom = 2;
        g.advance_px = 10 + k % 3;
    }
    return font;
}

Camera fitted_camera(float size, int width, int height) {
    Camera cam;
    camera_resize(cam, {1, {}, size}, width, height, true);
    camera_uniform_values(cam);
    return cam;
}

// Window pixel of vertex v of a glyph-quad array with `stride` floats per vertex.
glm::vec2 pixel_of(const std::vector<float>& vertices, int stride, int v, int width, int height) {
    return {(vertices[v * stride] + 1.0f) / 2.0f * static_cast<float>(width),
            (vertices[v * stride + 1] + 1.0f) / 2.0f * static_cast<float>(height)};
}

TEST(OverlayLines, TriadAndOriginAxesRunAlongTheirAxesInTheirColours) {
    struct Case {
        std::vector<float> vertices;
        float from, to;
    };
    const Case cases[] = {{coordinate_vertices(30), 0.0f, 30.0f},
                          {origin_vertices(20), -20.0f, 20.0f},
                          {origin_vertices(120), -120.0f, 120.0f}};
    const glm::vec3 colours[3] = {axis_color_x, axis_color_y, axis_color_z};
    for (const Case& c : cases) {
        ASSERT_EQ(c.vertices.size(), 36u);  // 6 vertices, 144 bytes
        for (int v = 0; v < 6; ++v) {
            const int axis = v / 2;
            const float* p = &c.vertices[v * 6];
            for (int k = 0; k < 3; ++k) EXPECT_EQ(p[k], k == axis ? (v % 2 ? c.to : c.from) : 0.0f);
            EXPECT_EQ(glm::vec3(p[3], p[4], p[5]), colours[axis]);
        }
    }
}

TEST(OverlayLabels, TriadLabelsAtTheDefaultOrientation) {
    Camera cam;
    camera_resize(cam, {}, 800, 600, true);
    const auto placed = triad_label_placements(cam);
    // X: right of its tip.
    EXPECT_NEAR(placed[0].dx, 30.0, 1e-4);
    EXPECT_NEAR(placed[0].fx, 20.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(placed[0].pen_x, 90.0f + 20.0f / 3.0f, 1e-3f);
    // Y: above its tip (y runs downwards).
    EXPECT_NEAR(placed[1].dy, -30.0, 1e-4);
    EXPECT_NEAR(placed[1].fy, -47.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(placed[1].pen_y, 30.0f - 47.0f / 3.0f, 1e-3f);
    // Z, seen end-on: 10/3 left of and 17/3 above the tip.
    EXPECT_NEAR(placed[2].fx, -10.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(placed[2].fy, -17.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(placed[2].pen_x, 60.0f - 10.0f / 3.0f, 1e-3f);

    // The quads: glyph boxes around the pens, in window coordinates, with the label colours.
    const GlyphTable font = test_font();
    const std::vector<float> quads = text_coordinate_vertices(cam, font, 800, 600);
    ASSERT_EQ(quads.size() * sizeof(float), 504u);
    for (int axis = 0; axis < 3; ++axis) {
        const int first = axis * 6;
        const glm::vec2 top_left = pixel_of(quads, 7, first, 800, 600);
        EXPECT_NEAR(top_left.x, placed[axis].pen_x + 1.0f, 1e-3f);
        EXPECT_NEAR(top_left.y, placed[axis].pen_y - 12.0f, 1e-3f);
        const GlyphRecord& letter = font['X' + axis - 32];
        EXPECT_EQ(quads[first * 7 + 2], letter.tex_left);
        EXPECT_EQ(glm::vec3(quads[first * 7 + 4], quads[first * 7 + 5], quads[first * 7 + 6]), label_colors[axis]);
    }
}

TEST(OverlayLabels, TriadLabelsTurnWithTheModelButIgnoreThePan) {
    Camera cam;
    camera_resize(cam, {1, {}, 100.0f}, 800, 600, true);
    // A quarter turn about the view axis: X now points up the screen.
    cam.rotation = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1)) * cam.rotation;
    cam.rotation = glm::translate(glm::mat4(1.0f), glm::vec3(80, 80, 0)) * cam.rotation;  // pan
    camera_uniform_values(cam);
    const auto placed = triad_label_placements(cam);
    EXPECT_NEAR(placed[0].dx, 0.0, 1e-3);
    EXPECT_NEAR(placed[0].dy, -30.0, 1e-3);
    EXPECT_NEAR(placed[1].dx, -30.0, 1e-3);
}

TEST(OverlayLabels, OriginLabelsMoveOutAlongTheirAxes) {
    // A 100-unit cube in 800 x 600: L = 120 world units = 120 / (140/600) pixels.
    const Camera cam = fitted_camera(100.0f, 800, 600);
    const auto placed = origin_label_placements(cam, 800, 600);
    const double l_pixels = 120.0 * 600.0 / 140.0;
    EXPECT_NEAR(placed[0].dx, l_pixels, 1e-2);
    EXPECT_NEAR(placed[0].fx, 7.0f, 1e-4f);
    EXPECT_NEAR(placed[0].fy, 0.0f, 1e-4f);
    EXPECT_NEAR(placed[1].fy, -12.0f, 1e-4f);
    // Z points at the viewer: its label sits on the tip, the window centre.
    EXPECT_NEAR(placed[2].pen_x, 400.0f, 1e-3f);
    EXPECT_NEAR(placed[2].pen_y, 300.0f, 1e-3f);
    EXPECT_EQ(text_origin_vertices(cam, test_font(), 800, 600).size(), 18u * 7u);

    // Axes shorter than a unit (a tiny model, L = trunc(1.2 * 0.5) = 0) keep finite labels.
    const Camera tiny = fitted_camera(0.5f, 800, 600);
    ASSERT_EQ(tiny.origin_axis_length, 0);
    for (float f : text_origin_vertices(tiny, test_font(), 800, 600)) EXPECT_TRUE(std::isfinite(f));
}

TEST(OverlayLogo, TwoStringsOnOneBaselineAtTheBottomLeft) {
    const GlyphTable font = test_font();
    for (const auto& [width, height] : {std::pair{800, 600}, std::pair{1000, 400}}) {
        const LogoVertices logo = logo_vertices(font, width, height);
        ASSERT_EQ(logo.glyph_count, 13);  // "Kelto" + "ver.0.80"
        ASSERT_EQ(logo.vertices.size(), 13u * 6u * 4u);
        // Glyph 0 is 'K' with its pen at (15, height - 25); glyph 1 follows by K's advance;
        // glyph 5 starts the version at x = 60.
        const glm::vec2 k = pixel_of(logo.vertices, 4, 0, width, height);
        EXPECT_NEAR(k.x, 15.0f + 1.0f, 1e-3f);
        EXPECT_NEAR(k.y, static_cast<float>(height - 25 - 12), 1e-3f);
        EXPECT_NEAR(pixel_of(logo.vertices, 4, 6, width, height).x, 15.0f + font['K' - 32].advance_px + 1.0f, 1e-3f);
        const glm::vec2 v = pixel_of(logo.vertices, 4, 5 * 6, width, height);
        EXPECT_NEAR(v.x, 61.0f, 1e-3f);
        EXPECT_NEAR(v.y, k.y, 1e-3f);
        EXPECT_EQ(logo.vertices[5 * 24 + 2], font['v' - 32].tex_left);
    }
}

TEST(OverlayGlyphQuad, TwoTrianglesSharingTwoCorners) {
    GlyphRecord g{};
    g.tex_left = 0.1f, g.tex_top = 0.2f, g.tex_right = 0.3f, g.tex_bottom = 0.4f;
    g.quad_left = -2, g.quad_top = -10, g.quad_right = 6, g.quad_bottom = 2;
    std::vector<float> out;
    append_glyph_quad(out, g, 100.0f, 50.0f, 200, 100);
    // Corners (98, 40) and (106, 52) in a 200 x 100 window.
    const float x0 = -0.02f, x1 = 0.06f, y0 = -0.2f, y1 = 0.04f;
    const float expected[24] = {x0, y0, 0.1f, 0.2f, x1, y0, 0.3f, 0.2f, x0, y1, 0.1f, 0.4f,
                                x0, y1, 0.1f, 0.4f, x1, y0, 0.3f, 0.2f, x1, y1, 0.3f, 0.4f};
    ASSERT_EQ(out.size(), 24u);
    for (int i = 0; i < 24; ++i) EXPECT_NEAR(out[i], expected[i], 1e-6f) << i;
}

// The store fields the boxes are made from.
struct BoundsFixture {
    std::int32_t file_count = 0;
    std::int32_t current_file = -1;
    Vec3 all_min, all_max;
    std::array<Vec3, MAX_FILES> file_min{}, file_max{};
};

std::vector<float> bounding_vertices(const BoundsFixture& s) {
    return kelto::bounding_vertices(s.file_count, s.current_file, s.all_min, s.all_max, s.file_min, s.file_max);
}

class OverlayBounding : public ::testing::Test {
protected:
    BoundsFixture store;

    void add_box(Vec3 lo, Vec3 hi) {
        const int i = store.file_count++;
        store.file_min[i] = lo;
        store.file_max[i] = hi;
        for (int k = 0; k < 3; ++k) {
            store.all_min[k] = std::min(i == 0 ? lo[k] : store.all_min[k], lo[k]);
            store.all_max[k] = std::max(i == 0 ? hi[k] : store.all_max[k], hi[k]);
        }
        store.current_file = i;
    }
    static const float* box(const std::vector<float>& v, int b) { return v.data() + b * 24 * 6; }
    static bool all_zero(const float* p, int count) {
        return std::all_of(p, p + count, [](float f) { return f == 0.0f; });
    }
};

TEST_F(OverlayBounding, NoFileGivesAllZeroBoxesOfFixedSize) {
    const std::vector<float> v = bounding_vertices(store);
    EXPECT_EQ(v.size() * sizeof(float), 296064u);
    EXPECT_TRUE(all_zero(v.data(), static_cast<int>(v.size())));
}

TEST_F(OverlayBounding, EdgesInTheirOrderLowerEndFirst) {
    add_box({1, 2, 3}, {4, 5, 6});
    const std::vector<float> v = bounding_vertices(store);
    // Box 0 (all files): 4 edges along X at (y, z), 4 along Y at (x, z), 4 along Z at (x, y).
    const float edges[12][6] = {
        {1, 2, 3, 4, 2, 3}, {1, 5, 3, 4, 5, 3}, {1, 2, 6, 4, 2, 6}, {1, 5, 6, 4, 5, 6},
        {1, 2, 3, 1, 5, 3}, {4, 2, 3, 4, 5, 3}, {1, 2, 6, 1, 5, 6}, {4, 2, 6, 4, 5, 6},
        {1, 2, 3, 1, 2, 6}, {1, 5, 3, 1, 5, 6}, {4, 2, 3, 4, 2, 6}, {4, 5, 3, 4, 5, 6},
    };
    for (int b : {0, 1, 2}) {
        for (int e = 0; e < 12; ++e)
            for (int end = 0; end < 2; ++end) {
                const float* p = box(v, b) + (2 * e + end) * 6;
                for (int k = 0; k < 3; ++k) EXPECT_EQ(p[k], edges[e][end * 3 + k]) << "box " << b << " edge " << e;
                EXPECT_EQ(glm::vec3(p[3], p[4], p[5]), bounding_color);
            }
    }
    EXPECT_TRUE(all_zero(box(v, 3), (514 - 3) * 24 * 6));
}

TEST_F(OverlayBounding, BoxesOfAllFilesTheCurrentFileAndEachFile) {
    add_box({0, 0, 0}, {1, 1, 1});
    add_box({-5, 2, 0}, {-1, 3, 9});
    add_box({10, 10, 10}, {20, 30, 40});
    store.current_file = 1;
    std::vector<float> v = bounding_vertices(store);
    EXPECT_EQ(glm::vec3(box(v, 0)[0], box(v, 0)[1], box(v, 0)[2]), glm::vec3(-5, 0, 0));
    EXPECT_EQ(glm::vec3(box(v, 0)[42], box(v, 0)[43], box(v, 0)[44]), glm::vec3(20, 30, 40));  // last X edge's end
    EXPECT_EQ(glm::vec3(box(v, 1)[0], box(v, 1)[1], box(v, 1)[2]), glm::vec3(-5, 2, 0));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(glm::vec3(box(v, 2 + i)[0], box(v, 2 + i)[1], box(v, 2 + i)[2]), glm::vec3(store.file_min[i].x, store.file_min[i].y, store.file_min[i].z));
    EXPECT_TRUE(all_zero(box(v, 5), (514 - 5) * 24 * 6));

    // No current file: box 1 stays zero, the others are still written.
    store.current_file = -1;
    v = bounding_vertices(store);
    EXPECT_TRUE(all_zero(box(v, 1), 24 * 6));
    EXPECT_FALSE(all_zero(box(v, 0), 24 * 6));
    EXPECT_FALSE(all_zero(box(v, 4), 24 * 6));
}

}  // namespace
}  // namespace kelto
