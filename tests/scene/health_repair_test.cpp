// The repair over meshes with known faults: what it removes, turns and fills, and that the
// result is closed with a positive volume where it can be.
#include "scene/health_repair.h"

#include "scene/health_meshes.h"

#include <gtest/gtest.h>

namespace kelto {
namespace {

using namespace kelto::test;

// Signed volume: the sum of det(p0, p1, p2) / 6 over all facets. It is positive when the winding
// faces outward; for example, the unit box gives 1.0. A facet's corners start at floats 0, 6 and
// 12 of its 18.
double volume(const std::vector<float>& f) {
    double v = 0.0;
    for (std::size_t i = 0; i + 18 <= f.size(); i += 18) {
        const float* p = f.data() + i;
        v += (double(p[0]) * (double(p[7]) * p[14] - double(p[8]) * p[13]) -
              double(p[1]) * (double(p[6]) * p[14] - double(p[8]) * p[12]) +
              double(p[2]) * (double(p[6]) * p[13] - double(p[7]) * p[12])) / 6.0;
    }
    return v;
}

TEST(HealthRepairTest, MendsWhatItCanAndSaysWhatIsLeft) {
    Mesh less = unit_box();
    less.erase(less.begin() + 5);
    Mesh turned_one = unit_box();
    turned_one[7] = turned(turned_one[7]);
    Mesh inside_out;
    // Every facet is reversed, so the whole mesh is inside out. The repair must turn it as one
    // group, not facet by facet.
    for (const Facet& f : sphere({1, 2, 3}, 4, 16, 8)) inside_out.push_back(turned(f));
    Mesh untidy = unit_box();
    untidy.push_back(untidy[2]);
    // A copy of facet 2 and a facet with two equal corners: two facets to remove.
    untidy.push_back({Corner{0, 0, 0}, Corner{0, 0, 0}, Corner{1, 1, 1}});
    Mesh square_hole = sphere({0, 0, 0}, 2, 12, 6);
    square_hole.erase(square_hole.begin() + 21, square_hole.begin() + 23);  // one band quad: a four-corner hole
    const struct {
        const char* name;
        Mesh mesh;
        double volume;  // 0: not checked
        std::int64_t removed, turned, groups_turned, holes_filled;
    } cases[] = {
        {"box less a facet", less, 1.0, 0, 0, 0, 1},
        {"box with a facet turned", turned_one, 1.0, 0, 1, 0, 0},
        {"sphere inside out", inside_out, 0, 0, 0, 1, 0},
        {"box with a copy and a degenerate facet", untidy, 1.0, 2, 0, 0, 0},
        {"sphere with a square hole", square_hole, 0, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> in = store_facets(c.mesh);
        const RepairResult r = repair_mesh(in.data(), static_cast<std::int64_t>(c.mesh.size()));
        const RepairSummary& s = r.summary;
        // Degenerate and duplicate removals are counted together, because the cases give one
        // total.
        EXPECT_EQ(s.degenerate_removed + s.duplicates_removed, c.removed);
        EXPECT_EQ(s.facets_turned, c.turned);
        EXPECT_EQ(s.groups_turned, c.groups_turned);
        EXPECT_EQ(s.holes_filled, c.holes_filled);
        // Every case must end with no holes left, closed, with no flipped facets and with a
        // positive volume.
        EXPECT_EQ(s.holes_left, 0);
        EXPECT_TRUE(s.after.closed());
        EXPECT_EQ(s.after.flipped_facets, 0);
        EXPECT_GT(volume(r.facets), 0.0);
        if (c.volume > 0) {
            EXPECT_NEAR(volume(r.facets), c.volume, 1e-6);
        }
        // The summary's facet count must match the facets returned, at 18 floats each.
        EXPECT_EQ(s.after.facets * 18, static_cast<std::int64_t>(r.facets.size()));
    }
}

TEST(HealthRepairTest, LeavesASoundMeshAsItWas) {
    const Mesh m = sphere({0, 0, 0}, 3, 20, 10);
    const std::vector<float> in = store_facets(m);
    const RepairResult r = repair_mesh(in.data(), static_cast<std::int64_t>(m.size()));
    ASSERT_EQ(r.facets.size(), in.size());
    // Steps six floats at a time and compares the first three of each step, so every corner's
    // position must come back unchanged and in order.
    for (std::size_t i = 0; i < in.size(); i += 6)
        for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(r.facets[i + k], in[i + k]);
    // Nothing is added or turned on a sound mesh.
    EXPECT_EQ(r.summary.facets_added + r.summary.facets_turned + r.summary.groups_turned, 0);
}

}  // namespace
}  // namespace kelto
