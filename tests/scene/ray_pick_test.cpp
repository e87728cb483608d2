// The CPU ray pick against what the identification renders answer for the same small scene:
// two boxes in two files seen from the front in a 200 x 150 view (the picking view test's
// scene), by pixel, with and without a section and back faces.
//
//   file a: [0, 10] x [0, 20] x [0, 8]     file b: [12, 18] x [2, 9] x [-3, 5]
//
// The fit centres (9, 10, 2.5) at 0.18667 units a pixel: world (x, y) on a front face lands on
// pixel (100 + (x - 9) / s, 75 - (y - 10) / s).
#include "scene/ray_pick.h"

#include "platform/recording_ui.h"
#include "tests/model/stl_fixtures.h"

#include <gtest/gtest.h>

namespace kelto::test {
namespace {

struct TwoBoxes {
    TempDir dir;
    RecordingUi ui;
    ModelStore store{ui};
    Camera camera;
    TwoBoxes() {
        EXPECT_TRUE(store.add_file(dir.write("a.stl", binary_stl(box({0, 0, 0}, {10, 20, 8})))));
        EXPECT_TRUE(store.add_file(dir.write("b.stl", binary_stl(box({12, 2, -3}, {18, 9, 5})))));
        camera_resize(camera, camera_bounds(store), 200, 150, true);
    }
};

constexpr glm::ivec2 ON_A{89, 101};        // a's front face at about (7, 5): facet 10
constexpr glm::ivec2 ON_B{132, 99};        // b's front face at about (15, 5.5)
constexpr glm::ivec2 BACKGROUND{6, 6};

TEST(RayPick, FindsTheFileAndFacetTheIdentificationRendersFind) {
    TwoBoxes scene;
    const RayPicker picker(scene.store);
    ASSERT_TRUE(picker.ready());
    EXPECT_EQ(picker.facets(), 24);

    struct Case {
        const char* what;
        glm::ivec2 pixel;
        std::int32_t section_axis;
        float section_position;
        std::int32_t backface_mode;
        std::optional<RayPickHit> hit;
        bool inverse = false;
    };
    const Case cases[] = {
        {"a's front face", ON_A, SECTION_NONE, 0, BACKFACE_HIDDEN, RayPickHit{0, 10, false}},
        {"b's front face", ON_B, SECTION_NONE, 0, BACKFACE_HIDDEN, RayPickHit{1, 10, false}},
        {"the background", BACKGROUND, SECTION_NONE, 0, BACKFACE_HIDDEN, std::nullopt},
        // Cut at z = 6, the half z <= 6 kept: through the opening the inside of a's bottom,
        // facet 9, seen from behind when back faces are drawn, nothing when they are hidden.
        {"a cut open, back faces drawn", ON_A, SECTION_XY, 6, BACKFACE_MODEL, RayPickHit{0, 9, true}},
        {"a cut open, back faces hidden", ON_A, SECTION_XY, 6, BACKFACE_HIDDEN, std::nullopt},
        {"a cut below b's front: b's face is clipped too", ON_B, SECTION_XY, 4, BACKFACE_HIDDEN, std::nullopt},
        {"the other half kept: a's front face again", ON_A, SECTION_XY, 6, BACKFACE_HIDDEN, RayPickHit{0, 10, false}, true},
    };
    for (const Case& c : cases) {
        ViewSettings settings;
        settings.section_axis = c.section_axis;
        settings.section_position = c.section_position;
        settings.backface_mode = c.backface_mode;
        settings.section_inverse = c.inverse;
        const std::optional<RayPickHit> hit =
            picker.pick(scene.store, settings, ray_through_pixel(scene.camera, c.pixel, 200, 150));
        EXPECT_EQ(hit, c.hit) << c.what;
    }
}

}  // namespace
}  // namespace kelto::test
