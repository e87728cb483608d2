// The analyses drop their results with the store's files: after remove_file() the draft colours,
// draft marks and section are those the passes make for the files that are left, after
// clear_files() nothing is left.
#include "scene/analyses.h"
#include "scene/release.h"
#include "scene/section.h"
#include "scene_store_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelto {
namespace {

// Three boxes of different heights side by side, so each file's colours and cut differ.
const std::vector<std::vector<test::Facet>> FILES = {
    test::box({0, 0, 0}, {10, 10, 10}),
    test::box({20, 0, 2}, {30, 5, 6}),
    test::box({40, 0, 0}, {45, 45, 8}),
};

// Copying into a std::vector lets gtest compare and print whole arrays.
std::vector<float> floats(const FloatArray& a) { return {a.begin(), a.end()}; }

TEST(AnalysesRemoveFile, ResultsAreThoseOfTheFilesLeft) {
    // For each removed index, `all` loads the three files and then drops one, while `want` loads
    // only the two that are kept. After removal, `all` must match a fresh draft pass and section
    // computed on `want`.
    for (int removed = 0; removed < 3; ++removed) {
        SCOPED_TRACE(removed);
        test::SceneStore all, want;
        for (int i = 0; i < 3; ++i) {
            all.add(FILES[std::size_t(i)]);
            if (i != removed) want.add(FILES[std::size_t(i)]);
        }
        // The analyses are filled before the removal, so this checks that remove_file trims
        // existing results rather than building on empty ones. The ASSERT makes sure release
        // classes exist and can be dropped.
        draft_release_pass(*all.store, *all.analyses, DRAFT_Z, true, ReleaseScope::each_file);
        compute_section(*all.store, all.analyses->section, SECTION_XY, 4.0f);
        ASSERT_FALSE(all.analyses->release_classes.empty());

        remove_file(*all.store, *all.analyses, removed);
        draft_pass(*want.store, want.analyses->draft, DRAFT_Z);
        compute_section(*want.store, want.analyses->section, SECTION_XY, 4.0f);

        const Analyses& got = *all.analyses;
        const Analyses& expected = *want.analyses;
        EXPECT_EQ(all.store->file_count, 2);
        EXPECT_EQ(floats(got.draft.colours), floats(expected.draft.colours));
        EXPECT_EQ(floats(got.draft.colours_inv), floats(expected.draft.colours_inv));
        EXPECT_EQ(got.draft.done, expected.draft.done) << "the slot freed at the end is as an unused one";
        EXPECT_TRUE(got.release_classes.empty()) << "the classes judge every file: made again by the pass";
        EXPECT_EQ(got.section.total, expected.section.total);
        EXPECT_EQ(got.section.counts, expected.section.counts);
        EXPECT_EQ(got.section.rects, expected.section.rects);
        // Only the first counts × 6 floats of each kept file's buffer are taken, since the buffer
        // may be longer. std::equal with four iterators also requires equal lengths, so the
        // expected buffer must hold exactly that many floats.
        for (int i = 0; i < 2; ++i) {
            const auto f = std::size_t(i);
            const auto n = std::size_t(got.section.counts[f]) * 6;
            ASSERT_GE(got.section.segments[f].size(), n);
            EXPECT_TRUE(std::equal(got.section.segments[f].begin(), got.section.segments[f].begin() + std::ptrdiff_t(n),
                                   expected.section.segments[f].begin(), expected.section.segments[f].end()));
        }
        // The two kept files fill slots 0 and 1, so slot 2 must be left with no segments.
        EXPECT_EQ(got.section.segments[2].size(), 0u);

        // A file added later is coloured by the next pass, though its slot was marked before.
        all.add(FILES[std::size_t(removed)]);
        // The re-added file is coloured even though its slot was marked done before, and the
        // result equals a pass over fresh analyses.
        draft_pass(*all.store, all.analyses->draft, DRAFT_Z);
        Analyses fresh;
        draft_pass(*all.store, fresh.draft, DRAFT_Z);
        EXPECT_EQ(floats(all.analyses->draft.colours), floats(fresh.draft.colours));
    }
}

TEST(AnalysesRemoveFile, TheLastFileAndClearLeaveNothing) {
    // Both ways of emptying the store, removing the only file and clear_files, must leave the same
    // empty state.
    for (const bool by_clear : {false, true}) {
        test::SceneStore s;
        s.add(FILES[0]);
        draft_release_pass(*s.store, *s.analyses, DRAFT_Z, true, ReleaseScope::whole_scene);
        compute_section(*s.store, s.analyses->section, SECTION_XY, 4.0f);
        // These ASSERTs make sure there is a section and a cap to clear, so the empty checks below
        // are meaningful.
        ASSERT_GT(s.analyses->section.total, 0);
        ASSERT_FALSE(s.analyses->section.cap.empty());
        if (by_clear) clear_files(*s.store, *s.analyses);
        else remove_file(*s.store, *s.analyses, 0);
        EXPECT_EQ(s.store->file_count, 0);
        EXPECT_TRUE(s.analyses->draft.colours.empty());
        EXPECT_TRUE(s.analyses->draft.colours_inv.empty());
        // done[0] must be cleared, or a file later loaded into slot 0 would be skipped by the next
        // draft pass.
        EXPECT_FALSE(s.analyses->draft.done[0]);
        EXPECT_TRUE(s.analyses->release_classes.empty());
        EXPECT_EQ(s.analyses->section.total, 0);
        EXPECT_EQ(s.analyses->section.counts[0], 0);
        EXPECT_TRUE(s.analyses->section.segments[0].empty());
        EXPECT_TRUE(s.analyses->section.cap.empty());
    }
    // A file that is not loaded changes nothing.
    test::SceneStore s;
    s.add(FILES[0]);
    compute_section(*s.store, s.analyses->section, SECTION_XY, 4.0f);
    const std::int32_t total = s.analyses->section.total;
    // Index 1 is past the only loaded file and −1 is negative; both leave the file count and the
    // section total unchanged.
    remove_file(*s.store, *s.analyses, 1);
    remove_file(*s.store, *s.analyses, -1);
    EXPECT_EQ(s.store->file_count, 1);
    EXPECT_EQ(s.analyses->section.total, total);
}

}  // namespace
}  // namespace kelto
