// The section over a model store: totals, rectangles and the two vertex arrays.
#include "scene/section.h"
#include "scene_store_fixture.h"

#include <gtest/gtest.h>

namespace kelto {
namespace {

using test::box;
using test::SceneStore;

TEST(ComputeSection, CubeCutAtMidHeightAndAtItsTop) {
    SceneStore s;
    s.add(box({0, 0, 0}, {10, 10, 10}));
    compute_section(*s.store, s.analyses->section, SECTION_XY, 5.0f);
    EXPECT_EQ(s.analyses->section.total, 8);
    EXPECT_EQ(s.analyses->section.counts[0], 8);
    // The 18 floats are two triangles of three points each, (0,0)-(10,0)-(10,10) and
    // (0,0)-(10,10)-(0,10), all at z = 5, so together they cover the cube's cross-section.
    EXPECT_EQ(s.analyses->section.rects[0],
              (std::array<float, 18>{0, 0, 5, 10, 0, 5, 10, 10, 5, 0, 0, 5, 10, 10, 5, 0, 10, 5}));

    compute_section(*s.store, s.analyses->section, SECTION_XY, 10.0f);  // epsilon 10 * 1e-5 from the models' height
    // With the top face in the plane, only its four edges are left, one segment each, and each
    // segment takes six floats, two endpoints: 4 * 6 = 24.
    EXPECT_EQ(s.analyses->section.total, 4);
    EXPECT_EQ(s.analyses->section.segments[0].size(), 24u);
}

// The box spans x 1..4, y 2..6 and z 3..8. YZ at x = 2 fixes x and walks y before z, giving
// (2,2,3), (2,6,3), (2,6,8). ZX at y = 5 fixes y and walks x before z, giving (1,5,3), (4,5,3),
// (4,5,8).
TEST(ComputeSection, RectanglesFollowTheAxisTable) {
    SceneStore s;
    s.add(box({1, 2, 3}, {4, 6, 8}));
    compute_section(*s.store, s.analyses->section, SECTION_YZ, 2.0f);
    EXPECT_EQ(s.analyses->section.rects[0],
              (std::array<float, 18>{2, 2, 3, 2, 6, 3, 2, 6, 8, 2, 2, 3, 2, 6, 8, 2, 2, 8}));
    compute_section(*s.store, s.analyses->section, SECTION_ZX, 5.0f);
    EXPECT_EQ(s.analyses->section.rects[0],
              (std::array<float, 18>{1, 5, 3, 4, 5, 3, 4, 5, 8, 1, 5, 3, 4, 5, 8, 1, 5, 8}));
}

TEST(ComputeSection, FilesWithoutSegmentsAndPlanesBeyondEveryModel) {
    SceneStore s;
    s.add(box({0, 0, 0}, {10, 10, 10}));
    s.add(box({0, 0, 20}, {5, 5, 30}));  // above the plane at z = 5
    s.add(box({20, 0, 0}, {22, 2, 8}));
    compute_section(*s.store, s.analyses->section, SECTION_XY, 5.0f);
    // Files 0 and 2 each give 8 segments and file 1 gives none, so the total is 16.
    EXPECT_EQ(s.analyses->section.total, 16);
    EXPECT_EQ(s.analyses->section.counts[1], 0);
    EXPECT_EQ(s.analyses->section.rects[1], (std::array<float, 18>{}));

    // The outline joins the files' segments in file order at six floats each: 16 * 6 = 96, with
    // file 0's 48 floats first.
    const std::vector<float> outline = section_vertices(*s.store, s.analyses->section);
    ASSERT_EQ(outline.size(), 16u * 6u);
    EXPECT_TRUE(std::equal(s.analyses->section.segments[2].begin(), s.analyses->section.segments[2].end(),
                           outline.begin() + 48))
        << "file 2's segments follow file 0's directly";
    // Each file gets one 18-float slot, even file 1 with no segments. Its slot is floats 18 to 35,
    // and they stay zero.
    const std::vector<float> surface = section_picsurface_vertices(*s.store, s.analyses->section);
    ASSERT_EQ(surface.size(), 3u * 18u);
    EXPECT_TRUE(std::all_of(surface.begin() + 18, surface.begin() + 36, [](float x) { return x == 0.0f; }));

    // At z = 31 every box lies below the plane, so the counts, the rectangles and the outline are
    // all empty.
    compute_section(*s.store, s.analyses->section, SECTION_XY, 31.0f);
    EXPECT_EQ(s.analyses->section.total, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.analyses->section.rects[std::size_t(i)], (std::array<float, 18>{}));
    EXPECT_TRUE(section_vertices(*s.store, s.analyses->section).empty());
}

TEST(ComputeSection, FlatPartsGiveAnEmptySectionAtTheirOwnHeight) {
    SceneStore s;
    // Each facet is three corners and a normal. Both facets lie flat at z = 2, so the part has no
    // height.
    s.add({{{0, 0, 2}, {1, 0, 2}, {0, 1, 2}, {0, 0, 1}}, {{1, 0, 2}, {1, 1, 2}, {0, 1, 2}, {0, 0, 1}}});
    ASSERT_EQ(s.store->sel_size.z, 0.0f);
    compute_section(*s.store, s.analyses->section, SECTION_XY, s.store->sel_centre.z);
    // All corners lie on the plane, so no facet is crossed and there is no segment.
    EXPECT_EQ(s.analyses->section.total, 0);
    // Across the flat part the plane crosses both facets.
    compute_section(*s.store, s.analyses->section, SECTION_YZ, 0.5f);
    EXPECT_EQ(s.analyses->section.total, 2);
}

TEST(ComputeSection, OtherAxesResetOnlyTheTotalAndAnEmptyStoreNothing) {
    SceneStore s;
    s.analyses->section.total = 7;
    compute_section(*s.store, s.analyses->section, SECTION_XY, 0.0f);
    // With no file loaded, the call returns before touching the section, so an old total stays.
    EXPECT_EQ(s.analyses->section.total, 7) << "no file loaded: nothing changes";
    s.add(box({0, 0, 0}, {10, 10, 10}));
    compute_section(*s.store, s.analyses->section, SECTION_XY, 5.0f);
    compute_section(*s.store, s.analyses->section, SECTION_NONE, 5.0f);
    // SECTION_NONE clears only the total. The per-file counts from the last real cut remain.
    EXPECT_EQ(s.analyses->section.total, 0);
    EXPECT_EQ(s.analyses->section.counts[0], 8) << "the per-file results stay";
}

}  // namespace
}  // namespace kelto
