// Picking: decoding what the select renders wrote (the colours are built here the way the
// renders write them), the status and tooltip texts, and the outline colour of a picked facet.
#include "interact/picking.h"

#include "model/view_settings.h"
#include "platform/recording_ui.h"
#include "scene/select_plan.h"
#include "tests/model/stl_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelto {
namespace {

// The byte a render's float colour lands on in a UNORM8 image.
std::uint8_t unorm8(float c) { return static_cast<std::uint8_t>(std::lround(c * 255.0f)); }

// The file render's pixel for file `index`, and the two facet renders' pixels for facet `n`.
PixelRgb file_pixel(std::int32_t index) {
    const auto c = file_id_colour(index);
    return {unorm8(c[0]), unorm8(c[1]), unorm8(c[2])};
}
PixelRgb facet_a_pixel(std::uint32_t n) {
    return {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8)};
}
PixelRgb facet_b_pixel(std::uint32_t n, bool back) {
    return {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(back ? 255 : 0), 0};
}
constexpr PixelRgb WHITE{255, 255, 255};

TEST(Picking, FileIndexRoundTripsThroughTheFileRender) {
    for (const std::int32_t index : {0, 1, 255, 256, 300, 511}) {
        EXPECT_EQ(decode_file_index(file_pixel(index)), index);
        EXPECT_EQ(picked_file_index(file_pixel(index), 512), index);
    }
    EXPECT_EQ(file_pixel(300), (PixelRgb{1, 44, 0}));
    EXPECT_EQ(picked_file_index(file_pixel(3), 3), -1);  // beyond the loaded files
    EXPECT_EQ(decode_file_index(WHITE), 65535);
    EXPECT_EQ(picked_file_index(WHITE, 512), -1);
}

TEST(Picking, FacetNumberAndSideRoundTripThroughTheFacetRenders) {
    for (const std::uint32_t n : {0u, 1u, 255u, 256u, 0x01020304u, 16777216u, 12345678u}) {
        for (const bool back : {false, true}) {
            EXPECT_EQ(decode_facet_number(facet_a_pixel(n), facet_b_pixel(n, back)), static_cast<std::int32_t>(n));
            EXPECT_EQ(decode_back_face(facet_b_pixel(n, back)), back);
        }
    }
    EXPECT_EQ(facet_a_pixel(0x01020304u), (PixelRgb{1, 2, 3}));
    EXPECT_EQ(facet_a_pixel(16777216u), (PixelRgb{1, 0, 0}));
}

TEST(Picking, TooltipAndFileNameTexts) {
    const struct { float angle; const char* text; } angles[] = {
        {2.5f, "2.50°"}, {-90.0f, "-90.00°"}, {90.0f, "90.00°"}, {0.004f, "0.00°"}, {-0.126f, "-0.13°"}};
    for (const auto& a : angles) EXPECT_EQ(facet_tooltip(a.angle), a.text);
    // A facet the release check found trapped says so after its angle.
    EXPECT_EQ(facet_tooltip(2.5f, true), "2.50° 抜けません");
    EXPECT_EQ(facet_tooltip(-90.0f, false), "-90.00°");

    EXPECT_EQ(file_name_part("/home/u/parts/bracket.stl"), "bracket.stl");
    EXPECT_EQ(file_name_part("C:\\parts\\lid.STL"), "lid.STL");
    EXPECT_EQ(file_name_part("plain.stl"), "plain.stl");
}

// With the fixed scale (-4, 0, 4): black strictly between 0.6 and 3.2 degrees in shading mode.
TEST(Picking, OutlineColour) {
    constexpr std::array<float, 3> black{0, 0, 0}, white{1, 1, 1};
    const struct { float angle; std::int32_t mode; std::array<float, 3> colour; } cases[] = {
        {2.0f, DISPLAY_SHADING, black},  {3.5f, DISPLAY_SHADING, white},       {0.6f, DISPLAY_SHADING, white},
        {0.61f, DISPLAY_SHADING, black}, {3.19f, DISPLAY_SHADING, black},      {3.2f, DISPLAY_SHADING, white},
        {-2.0f, DISPLAY_SHADING, white}, {2.0f, DISPLAY_SHADING_WIRE, white}, {2.0f, DISPLAY_WIREFRAME, white},
        {2.0f, DISPLAY_HLR, white},
    };
    for (const auto& c : cases) EXPECT_EQ(pick_highlight_colour(c.angle, 0, 4, c.mode), c.colour) << c.angle;
}

// A file pick makes the file current and shows its status line; the background keeps both.
TEST(Picking, FilePickStatus) {
    test::TempDir dir;
    RecordingUi ui;
    ModelStore store(ui);
    const std::vector<test::Facet> tri = {test::Facet{{0, 0, 1}, {{0, 0, 0}, {10, 0, 0}, {0, 5, 2}}}};
    const std::string a = dir.write("a.stl", test::binary_stl(tri));
    const std::string b = dir.write("b.stl", test::binary_stl({tri[0], tri[0]}));
    ASSERT_TRUE(store.add_file(a));
    ASSERT_TRUE(store.add_file(b));
    EXPECT_EQ(store.current_file, 1);

    const std::string line = apply_file_pick(store, 0).value_or("");
    EXPECT_EQ(store.current_file, 0);
    EXPECT_EQ(store.current_path, a);
    EXPECT_EQ(line, "[ 選択ファイル ]  :  " + a + "      [  10.000000   x   5.000000   x   2.000000  ]      1  facets");

    for (const std::int32_t background : {-1, 2, 65535}) {  // 2: not a loaded file
        EXPECT_EQ(apply_file_pick(store, background), std::nullopt);
        EXPECT_EQ(store.current_file, 0);
        EXPECT_EQ(store.current_path, a);
    }
}

}  // namespace
}  // namespace kelto
