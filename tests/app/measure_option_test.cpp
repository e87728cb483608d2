// `--measure`: the arguments it takes and refuses, and the measurements it makes on a loaded
// box (an angle takes the planes of the facets nearest its two points).
#include "app/measure_option.h"
#include "app/options.h"
#include "model/view_settings.h"
#include "platform/recording_ui.h"
#include "tests/scene/solid_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelto {
namespace {

TEST(MeasureOption, ArgumentsTakenAndRefused) {
    struct Case {
        const char* text;
        std::int32_t mode;  // MEASURE_NONE: refused
        std::size_t points;
    };
    const Case cases[] = {
        {"distance:0,0,0:10,20,30", MEASURE_DISTANCE, 2},
        {"angle:1.5,-2e1,0:0,0,3", MEASURE_ANGLE, 2},
        {"diameter:1,0,0:0,1,0:-1,0,0", MEASURE_DIAMETER, 3},
        {"distance:0,0,0", MEASURE_NONE, 0},            // one point short
        {"diameter:1,0,0:0,1,0", MEASURE_NONE, 0},
        {"distance:0,0,0:1,2", MEASURE_NONE, 0},        // a point of two numbers
        {"distance:0,0,0:1,2,x", MEASURE_NONE, 0},      // not a number
        {"distance:0,0,0:1,2,inf", MEASURE_NONE, 0},
        {"distance:0,0,0:1,2,3:", MEASURE_NONE, 0},     // an empty point after the last
        {"radius:0,0,0:1,1,1:2,0,0", MEASURE_NONE, 0},  // no such kind
        {"", MEASURE_NONE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const std::optional<MeasureRequest> request = parse_measure_argument(c.text, error);
        EXPECT_EQ(request.has_value(), c.mode != MEASURE_NONE);
        EXPECT_EQ(error.empty(), c.mode != MEASURE_NONE);
        if (request) {
            EXPECT_EQ(request->mode, c.mode);
            EXPECT_EQ(request->points.size(), c.points);
        }
    }
    // Repeated on the command line, in order; a bad one is a wrong command line.
    const ParseResult two = parse_options({"--measure", "distance:0,0,0:1,0,0", "--measure", "angle:0,0,0:1,1,1", "a.stl"});
    ASSERT_TRUE(two.error.empty()) << two.error;
    ASSERT_EQ(two.options.measures.size(), 2u);
    EXPECT_EQ(two.options.measures[1].mode, MEASURE_ANGLE);
    EXPECT_FALSE(parse_options({"--measure", "distance:0,0,0", "a.stl"}).error.empty());
    EXPECT_FALSE(parse_options({"--measure"}).error.empty());
}

TEST(MeasureOption, MeasurementsOnALoadedBox) {
    RecordingUi ui;
    ModelStore store(ui);
    const test::MouldPart box = test::box({0, 0, 0}, {10, 20, 30});
    store.facets.assign(box.facets.begin(), box.facets.end());
    store.total_facets = static_cast<std::int64_t>(box.size());

    // A point on the top face and one on the front face: their planes meet at a right angle;
    // two points on the top face lie on one plane.
    EXPECT_EQ(nearest_facet_normal(store, {5, 10, 30.5}), glm::dvec3(0, 0, 1));
    EXPECT_EQ(nearest_facet_normal(store, {5, -1, 12}), glm::dvec3(0, -1, 0));
    std::vector<std::string> messages;
    const Measurements m = measurements_from_requests(
        {{MEASURE_ANGLE, {{5, 10, 30}, {5, 0, 12}}},
         {MEASURE_ANGLE, {{2, 2, 30}, {8, 18, 30}}},
         {MEASURE_DISTANCE, {{0, 0, 0}, {10, 20, 30}}},
         {MEASURE_DIAMETER, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}}},
        store, messages);
    ASSERT_EQ(m.done.size(), 3u);
    EXPECT_NEAR(m.done[0].value, 90.0, 1e-12);
    EXPECT_NEAR(m.done[1].value, 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(m.done[2].value, std::sqrt(1400.0));
    EXPECT_EQ(messages, std::vector<std::string>{MEASURE_COLLINEAR});  // the diameter on a line
}

}  // namespace
}  // namespace kelto
