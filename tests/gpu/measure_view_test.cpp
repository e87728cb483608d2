// Measuring in the running view: clicks with a measure mode on find the facet under the cursor,
// the point on it and its snap, and the dimension lines are drawn under the validation layer.
// The scene is the two boxes of box_fixture.h seen from the front: file a's front face is
// z = 8, its corners (0, 0, 8) and (10, 20, 8) land near pixels (52, 129) and (105, 21).
#include "view_harness.h"

#include "app/command_line_scene.h"
#include "box_fixture.h"
#include "mouse_events.h"

#include <cmath>

namespace kelto::test {
namespace {

constexpr QPointF NEAR_LOWER_LEFT{54, 127};   // 2 to 3 pixels inside from (0, 0, 8)
constexpr QPointF NEAR_LOWER_RIGHT{104, 127};  // from (10, 0, 8)
constexpr QPointF NEAR_UPPER_RIGHT{103, 24};   // from (10, 20, 8)

TEST(MeasureView, ClicksSnapToCornersAndMeasureDistanceAndDiameter) {
    const TwoBoxFiles files;
    ViewHarness h(/*synchronization_validation=*/true);
    CChildView& view = h.view();
    ASSERT_EQ(add_command_line_files(view.model_store(), files.files), 2);
    ASSERT_TRUE(h.show(VIEW_W, VIEW_H));
    int changes = 0;
    view.set_measurements_changed_handler([&] { ++changes; });

    view.view_settings().measure_mode = MEASURE_DISTANCE;
    const int frames = view.frames_presented();
    click(view, NEAR_LOWER_LEFT, Qt::LeftButton);
    EXPECT_EQ(view.tooltip_text(), "(0.000000, 0.000000, 8.000000) 頂点");
    EXPECT_EQ(view.frames_presented(), frames + 1);  // the pending point's cross is drawn
    click(view, NEAR_UPPER_RIGHT, Qt::LeftButton);
    ASSERT_EQ(view.measurements().done.size(), 1u);
    const Measurement& distance = view.measurements().done[0];
    EXPECT_DOUBLE_EQ(distance.value, std::sqrt(500.0));
    EXPECT_EQ(distance.parts, glm::dvec3(10, 20, 0));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(view.model_store().current_file, 1);  // a measuring click picks no file

    // Without snapping (Ctrl held) the point is where the ray meets the face, a little inside.
    click(view, NEAR_LOWER_LEFT, Qt::LeftButton, /*ctrl=*/true);
    ASSERT_EQ(view.measurements().pending.size(), 1u);
    const glm::dvec3 free_point = view.measurements().pending[0].point;
    EXPECT_NEAR(free_point.z, 8.0, 1e-5);
    EXPECT_GT(free_point.x, 0.1);
    EXPECT_GT(free_point.y, 0.1);
    EXPECT_LT(free_point.x, 1.0);

    // Three corners of the front face: the circle through them has the face's diagonal as diameter.
    view.view_settings().measure_mode = MEASURE_DIAMETER;
    for (const QPointF at : {NEAR_LOWER_LEFT, NEAR_LOWER_RIGHT, NEAR_UPPER_RIGHT}) click(view, at, Qt::LeftButton);
    ASSERT_EQ(view.measurements().done.size(), 2u);
    const Measurement& diameter = view.measurements().done[1];
    EXPECT_NEAR(diameter.value, std::sqrt(500.0), 1e-9);
    EXPECT_NEAR(glm::distance(diameter.circle.centre, glm::dvec3(5, 10, 8)), 0.0, 1e-9);

    // A click on the background adds nothing; clearing empties the list and redraws.
    click(view, BACKGROUND, Qt::LeftButton);
    EXPECT_EQ(view.measurements().done.size(), 2u);
    const int before_clear = view.frames_presented();
    view.clear_measurements();
    EXPECT_TRUE(view.measurements().empty());
    EXPECT_EQ(view.frames_presented(), before_clear + 1);

    view.set_measurements_changed_handler({});
    h.close();
    EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
}

}  // namespace
}  // namespace kelto::test
