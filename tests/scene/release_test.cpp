// The release check on parts with known answers: each feature of each part released, trapped or
// not judged (vertical), pulled along each axis the part is interesting for, as built and turned
// upside down along the pull, at the default resolution and at a coarse one; then the store pass
// that paints trapped facets over the draft colours, and the sample part's groove.
#include "scene/release.h"

#include "mould_parts.h"
#include "scene_store_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace kelto {
namespace {

using test::MouldPart;
using R = ReleaseClass;

struct Bounds3 {
    float lo[3], hi[3];
    double longest;
};

Bounds3 bounds_of(const MouldPart& part) {
    Bounds3 b{{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}, 0.0};
    for (std::size_t i = 0; i < part.facets.size(); ++i) {
        const int axis = int(i % 6);
        if (axis >= 3) continue;
        b.lo[axis] = std::min(b.lo[axis], part.facets[i]);
        b.hi[axis] = std::max(b.hi[axis], part.facets[i]);
    }
    for (int c = 0; c < 3; ++c) b.longest = std::max(b.longest, double(b.hi[c]) - double(b.lo[c]));
    return b;
}

// The cup's facets as a file of the scene fixture.
std::vector<test::Facet> cup_facets() {
    const MouldPart cup = test::cup();
    std::vector<test::Facet> facets;
    for (std::size_t f = 0; f < cup.size(); ++f) {
        const float* p = cup.facets.data() + f * FLOATS_PER_FACET;
        facets.push_back({{p[0], p[1], p[2]}, {p[6], p[7], p[8]}, {p[12], p[13], p[14]}, {p[3], p[4], p[5]}});
    }
    return facets;
}

const char* class_name(ReleaseClass c) {
    switch (c) {
        case R::released: return "released";
        case R::trapped: return "trapped";
        case R::vertical: return "vertical";
        case R::no_normal: return "no normal";
    }
    return "?";
}

struct Case {
    const char* name;
    std::function<MouldPart()> part;
    std::int32_t axis;
    std::map<std::string, ReleaseClass> expected;  // features not named are not judged here
};

const std::vector<Case>& cases() {
    static const std::vector<Case> table{
        {"cup along z", test::cup, DRAFT_Z,
         {{"bottom", R::released}, {"outer wall", R::released}, {"rim", R::released},
          {"inner wall", R::released}, {"floor", R::released}}},
        {"cup with lip along z", test::cup_with_lip, DRAFT_Z,
         {{"bottom", R::released}, {"outer wall", R::released}, {"rim", R::released},
          {"lip edge", R::vertical}, {"lip underside", R::trapped}, {"inner wall", R::trapped},
          {"floor under lip", R::trapped}, {"floor", R::released}}},
        {"block with side hole along z", test::block_with_side_hole, DRAFT_Z,
         {{"bottom", R::released}, {"top", R::released}, {"front", R::vertical}, {"back", R::vertical},
          {"left end", R::vertical}, {"right end", R::vertical}, {"hole floor", R::trapped},
          {"hole ceiling", R::trapped}, {"hole near side", R::vertical}, {"hole far side", R::vertical}}},
        {"block with side hole along x", test::block_with_side_hole, DRAFT_X,
         {{"bottom", R::vertical}, {"top", R::vertical}, {"front", R::vertical}, {"back", R::vertical},
          {"left end", R::released}, {"right end", R::released}, {"hole floor", R::vertical},
          {"hole ceiling", R::vertical}, {"hole near side", R::vertical}, {"hole far side", R::vertical}}},
        {"block with side hole along y", test::block_with_side_hole, DRAFT_Y,
         {{"front", R::released}, {"back", R::released}, {"hole near side", R::trapped},
          {"hole far side", R::trapped}, {"hole floor", R::vertical}, {"top", R::vertical}}},
        {"T along its stem", test::t_shape, DRAFT_Z,
         {{"stem foot", R::released}, {"stem side", R::vertical}, {"bar underside", R::released},
          {"bar end", R::vertical}, {"bar top", R::released}, {"front", R::vertical}}},
        {"T across its stem", test::t_shape, DRAFT_X,
         {{"stem foot", R::vertical}, {"stem side", R::released}, {"bar underside", R::vertical},
          {"bar end", R::released}, {"bar top", R::vertical}}},
        {"T through its face", test::t_shape, DRAFT_Y, {{"front", R::released}, {"back", R::released}}},
    };
    return table;
}

// Every named feature's facets get the expected class.
void expect_classes(const Case& c, const MouldPart& part, const std::vector<ReleaseClass>& classes,
                    const std::string& how) {
    ASSERT_EQ(classes.size(), part.size());
    std::map<std::string, int> seen;
    for (std::size_t f = 0; f < part.size(); ++f) {
        const auto it = c.expected.find(part.feature[f]);
        if (it == c.expected.end()) continue;
        ++seen[it->first];
        EXPECT_EQ(classes[f], it->second) << c.name << ", " << how << ": facet " << f << " of the " << it->first
                                          << " is " << class_name(classes[f]);
    }
    for (const auto& [feature, expected] : c.expected) EXPECT_GT(seen[feature], 0) << c.name << ": no " << feature;
}

TEST(ReleaseCheck, KnownPartsGiveTheirAnswersBothWaysUpAndAtACoarseResolution) {
    for (const Case& c : cases()) {
        const int k = c.axis == DRAFT_X ? 0 : (c.axis == DRAFT_Y ? 1 : 2);
        for (const bool upside_down : {false, true}) {
            const MouldPart part = upside_down ? test::mirrored(c.part(), k) : c.part();
            for (const int resolution : {2048, 256}) {
                ReleaseOptions options;
                options.resolution = resolution;
                const auto classes = release_check(part.facets.data(), std::int64_t(part.size()), c.axis, options);
                expect_classes(c, part, classes,
                               std::string(upside_down ? "upside down" : "as built") + " at " +
                                   std::to_string(resolution));
            }
        }
    }
}

// At a coarse grid the cup's drafted walls are thinner than a cell: their samples fall on cell
// centres that hold the rim or the floor beside them, which must not trap them.
TEST(ReleaseCheck, WallsThinnerThanACellAreNotTrappedByTheirNeighbours) {
    const MouldPart part = test::cup();
    ReleaseOptions options;
    options.resolution = 32;
    const auto classes = release_check(part.facets.data(), std::int64_t(part.size()), DRAFT_Z, options);
    EXPECT_EQ(release_class_counts(classes)[std::size_t(R::trapped)], 0);
}

TEST(ReleaseCheck, FacetsWithoutANormalOrAlongThePullAreNotJudged) {
    test::MouldPart part = test::block_with_side_hole();
    // A tilted facet deep inside the hole's ceiling plane with a zero normal, one with NaN.
    const std::size_t first = part.size();
    part.triangle({10, 8, 12}, {12, 8, 12}, {10, 10, 12}, {0, 0, -1}, "zero");
    part.triangle({10, 8, 12}, {12, 8, 12}, {10, 10, 12}, {0, 0, -1}, "nan");
    float* zero = part.facets.data() + first * FLOATS_PER_FACET;
    float* nan = zero + FLOATS_PER_FACET;
    for (int v = 0; v < 3; ++v) {
        zero[6 * v + 3] = zero[6 * v + 4] = zero[6 * v + 5] = 0.0f;
        nan[6 * v + 5] = std::numeric_limits<float>::quiet_NaN();
    }
    const auto classes = release_check(part.facets.data(), std::int64_t(part.size()), DRAFT_Z);
    EXPECT_EQ(classes[first], R::no_normal);
    EXPECT_EQ(classes[first + 1], R::no_normal);
    const auto counts = release_class_counts(classes);
    EXPECT_EQ(counts[std::size_t(R::no_normal)], 2);
    EXPECT_EQ(counts[std::size_t(R::trapped)], 4);  // the hole's floor and ceiling
}

TEST(ReleaseCheck, AnEmptyOrDegenerateSceneGivesNoTrappedFacet) {
    EXPECT_TRUE(release_check(nullptr, 0, DRAFT_Z).empty());
    // Every corner at one point: no extent across the pull, nothing to rasterise.
    test::MouldPart point;
    std::vector<float> f(FLOATS_PER_FACET, 1.0f);
    for (int v = 0; v < 3; ++v) f[std::size_t(6 * v + 5)] = 1.0f;
    const auto classes = release_check(f.data(), 1, DRAFT_Z);
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0], R::released);
    // A facet with a corner at infinity is left out of the maps and does not trap the others.
    test::MouldPart block = test::block_with_side_hole();
    block.triangle({0, 0, 30}, {1, 0, 30}, {0, 1, 30}, {0, 0, 1}, "far");
    block.facets[block.facets.size() - 18] = std::numeric_limits<float>::infinity();
    const auto with_far = release_check(block.facets.data(), std::int64_t(block.size()), DRAFT_Z);
    EXPECT_EQ(release_class_counts(with_far)[std::size_t(R::trapped)], 4);
}

// The store pass: trapped facets in magenta in both colour arrays over the draft colours, the
// classes kept for the tooltip; off again, the plain draft colours come back.
TEST(ReleasePass, PaintsTrappedFacetsOverTheDraftColoursInBothDirectionsAndUndoesIt) {
    test::SceneStore s;
    const MouldPart lip = test::cup_with_lip();
    std::vector<test::Facet> facets;
    for (std::size_t f = 0; f < lip.size(); ++f) {
        const float* p = lip.facets.data() + f * FLOATS_PER_FACET;
        facets.push_back({{p[0], p[1], p[2]}, {p[6], p[7], p[8]}, {p[12], p[13], p[14]}, {p[3], p[4], p[5]}});
    }
    s.add(facets);
    s.add(test::box({30, 30, 0}, {40, 40, 10}));  // a second file, nothing over it
    ModelStore& store = *s.store;
    Analyses& analyses = *s.analyses;

    draft_release_pass(store, analyses, DRAFT_Z, false, ReleaseScope::whole_scene);
    const std::vector<float> plain(analyses.draft.colours.begin(), analyses.draft.colours.end());
    const std::vector<float> plain_inv(analyses.draft.colours_inv.begin(), analyses.draft.colours_inv.end());
    EXPECT_TRUE(analyses.release_classes.empty());

    draft_release_pass(store, analyses, DRAFT_Z, true, ReleaseScope::whole_scene);
    ASSERT_EQ(analyses.release_classes.size(), std::size_t(store.total_facets));
    const auto expected = release_check(store.facets.data(), store.total_facets, DRAFT_Z);
    int trapped = 0;
    for (std::int64_t g = 0; g < store.total_facets; ++g) {
        const bool is_trapped = expected[std::size_t(g)] == R::trapped;
        trapped += is_trapped;
        for (const auto* colours : {&analyses.draft.colours, &analyses.draft.colours_inv}) {
            const float* c = colours->data() + g * COLOUR_FLOATS_PER_FACET;
            const float* before = (colours == &analyses.draft.colours ? plain : plain_inv).data() + g * COLOUR_FLOATS_PER_FACET;
            for (int v = 0; v < 3; ++v) {
                const Rgb got{c[3 * v], c[3 * v + 1], c[3 * v + 2]};
                const Rgb was{before[3 * v], before[3 * v + 1], before[3 * v + 2]};
                EXPECT_EQ(got, is_trapped ? RELEASE_TRAPPED_COLOUR : was) << "facet " << g;
            }
        }
        const int file = g < store.facet_counts[0] ? 0 : 1;
        EXPECT_EQ(facet_trapped(store, analyses, file, int(g - store.first_facet(file))), is_trapped);
    }
    EXPECT_GT(trapped, 0);

    // A file added later makes the kept classes stale: no facet reads as trapped until the pass.
    s.add(test::box({50, 0, 0}, {60, 10, 10}));
    EXPECT_FALSE(facet_trapped(store, analyses, 0, 0));
    EXPECT_FALSE(facet_trapped(store, analyses, 5, 0));

    draft_release_pass(store, analyses, DRAFT_Z, false, ReleaseScope::whole_scene);
    EXPECT_TRUE(analyses.release_classes.empty());
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), analyses.draft.colours.begin()));
    EXPECT_TRUE(std::equal(plain_inv.begin(), plain_inv.end(), analyses.draft.colours_inv.begin()));
}

// Extents beyond the float range (a part from -3e38 to 3e38, so that its width itself is not a
// float) and facets of random bit patterns: the grid stays on finite cells, nothing is read
// outside the maps, and a part scaled up that far gives the same answers as at its own size.
TEST(ReleaseCheck, ExtentsBeyondTheFloatRangeAreJudgedWithoutLeavingTheGrid) {
    for (const Case& c : cases()) {
        const MouldPart part = c.part();
        Bounds3 b = bounds_of(part);
        MouldPart huge = part;
        for (std::size_t i = 0; i < huge.facets.size(); ++i) {
            const int axis = int(i % 6);
            if (axis >= 3) continue;
            const double mid = 0.5 * (double(b.lo[axis]) + double(b.hi[axis]));
            // The longest side maps onto -3e38 .. 3e38, the others in proportion.
            huge.facets[i] = float((double(huge.facets[i]) - mid) / b.longest * 6e38);
        }
        const auto classes = release_check(huge.facets.data(), std::int64_t(huge.size()), c.axis);
        expect_classes(c, huge, classes, "scaled to +-3e38");
    }
    // Random bits: finite values of every size, infinities and NaNs, in corners and normals.
    std::uint32_t state = 12345;
    std::vector<float> noise(2000 * FLOATS_PER_FACET);
    for (float& x : noise) {
        state = state * 1664525u + 1013904223u;
        std::memcpy(&x, &state, sizeof x);
    }
    for (const std::int32_t axis : {DRAFT_X, DRAFT_Y, DRAFT_Z}) {
        const auto classes = release_check(noise.data(), 2000, axis);
        ASSERT_EQ(classes.size(), 2000u);
        const auto counts = release_class_counts(classes);
        EXPECT_EQ(counts[0] + counts[1] + counts[2] + counts[3], 2000);
        // Bounds handed in that do not hold the facets: those off the grid are not placed.
        const auto narrow = release_check(noise.data(), 2000, axis, Vec3{-1, -1, -1}, Vec3{1, 1, 1});
        EXPECT_EQ(narrow.size(), 2000u);
    }
}

// Files are parts moulded on their own unless they are judged as one assembly: three boxes of
// different heights side by side, and an insert standing in a cup. Each file alone releases;
// as an assembly the insert's underside looks down at the cup's floor.
TEST(ReleaseCheck, EachFileIsJudgedAgainstItsOwnMapsUnlessTheSceneIsAnAssembly) {
    struct Scene {
        const char* name;
        std::vector<std::vector<test::Facet>> files;
        bool assembly_traps;  // whether judging the whole scene finds trapped facets
    };
    const std::vector<Scene> scenes{
        {"three boxes side by side",
         {test::box({0, 0, 0}, {10, 10, 10}), test::box({10, 0, 0}, {20, 10, 4}), test::box({20, 0, 0}, {30, 10, 7})},
         false},
        {"an insert in a cup", {cup_facets(), test::box({-3, -3, 3}, {3, 3, 8})}, true},
    };
    for (const Scene& scene : scenes) {
        test::SceneStore s;
        for (const auto& file : scene.files) s.add(file);
        ModelStore& store = *s.store;
        Analyses& analyses = *s.analyses;
        const auto each = release_check(store, DRAFT_Z, ReleaseScope::each_file);
        ASSERT_EQ(each.size(), std::size_t(store.total_facets));
        for (int f = 0; f < store.file_count; ++f) {
            // The same classes as the file loaded alone.
            test::SceneStore alone;
            alone.add(scene.files[std::size_t(f)]);
            const auto own = release_check(*alone.store, DRAFT_Z, ReleaseScope::each_file);
            for (std::int32_t k = 0; k < store.facet_counts[std::size_t(f)]; ++k)
                EXPECT_EQ(each[std::size_t(store.first_facet(f) + k)], own[std::size_t(k)])
                    << scene.name << ": file " << f << " facet " << k;
        }
        EXPECT_EQ(release_class_counts(each)[std::size_t(R::trapped)], 0) << scene.name;
        const auto whole = release_check(store, DRAFT_Z, ReleaseScope::whole_scene);
        EXPECT_EQ(whole, release_check(store.facets.data(), store.total_facets, DRAFT_Z)) << scene.name;
        if (scene.assembly_traps) {
            EXPECT_GT(release_class_counts(whole)[std::size_t(R::trapped)], 0) << scene.name;
        }

        // The store pass follows the scope.
        draft_release_pass(store, analyses, DRAFT_Z, true, ReleaseScope::each_file);
        EXPECT_EQ(std::count(analyses.release_classes.begin(), analyses.release_classes.end(), std::uint8_t(R::trapped)), 0);
    }
}

// The sample part's half-round groove near the parting plane: its upper face looks down at the
// part's own foot and cannot be pulled along z; the top, the bottom and the rib come free.
TEST(ReleaseCheck, TheSamplePartsGrooveUpperFaceIsTrapped) {
    std::ifstream in(KELTO_SAMPLE_PART, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 84u);
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    ASSERT_EQ(bytes.size(), 84u + 50ull * count);
    std::vector<float> facets(std::size_t(count) * FLOATS_PER_FACET);
    for (std::uint32_t i = 0; i < count; ++i) {
        float record[12];
        std::memcpy(record, bytes.data() + 84 + 50ull * i, sizeof record);
        for (int v = 0; v < 3; ++v) {
            float* out = facets.data() + std::size_t(i) * FLOATS_PER_FACET + 6 * v;
            std::memcpy(out, record + 3 + 3 * v, 12);
            std::memcpy(out + 3, record, 12);
        }
    }
    const auto classes = release_check(facets.data(), count, DRAFT_Z);
    int groove_upper = 0, groove_upper_trapped = 0, top = 0, top_trapped = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const float* f = facets.data() + std::size_t(i) * FLOATS_PER_FACET;
        const float z = (f[2] + f[8] + f[14]) / 3.0f, nz = f[5];
        const bool trapped = classes[i] == R::trapped;
        if (z > 7.5f && z < 9.5f && nz < -0.2f) {  // the groove's upper half, looking down
            ++groove_upper;
            groove_upper_trapped += trapped;
        }
        if (nz > 0.9f) {  // the top face, the rib's and the boss's tops, the hole's floor
            ++top;
            top_trapped += trapped;
        }
    }
    ASSERT_GT(groove_upper, 100);
    EXPECT_EQ(groove_upper_trapped, groove_upper);
    ASSERT_GT(top, 100);
    EXPECT_EQ(top_trapped, 0);
}

}  // namespace
}  // namespace kelto
