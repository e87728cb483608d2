// The model store: adding and clearing files, bounds, the status line and the file limits.
#include "model/model_store.h"
#include "store_checks.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace kelto::test {
namespace {

// HIGHEST and LOWEST are the empty-store sentinels for minimum and maximum bounds, so that the
// first real coordinate replaces them.
constexpr Vec3 HIGHEST{FLT_MAX, FLT_MAX, FLT_MAX};
constexpr Vec3 LOWEST{-FLT_MAX, -FLT_MAX, -FLT_MAX};

// A binary file whose facets span [lo, hi] with the given facet count.
std::string box_file(Vec3 lo, Vec3 hi, int facets) {
    // All facets but the first sit at lo, and the first spans lo to hi. The bounds are therefore
    // [lo, hi] whatever the count.
    std::vector<Facet> list(static_cast<std::size_t>(facets),
                            facet_between(lo.x, lo.y, lo.z, lo.x, lo.y, lo.z));
    list.front() = facet_between(lo.x, lo.y, lo.z, hi.x, hi.y, hi.z);
    return binary_stl(list);
}

TEST(FormatThousands, GroupsDigitsInThrees) {
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1001, "1,001"},
        {100001, "100,001"},
        {1000000, "1,000,000"},
        {1234567, "1,234,567"},
        {150000000, "150,000,000"},
    };
    // Examples run from single digits to nine digits, across each boundary where a comma appears.
    for (const auto& [n, text] : cases) EXPECT_EQ(format_thousands(n), text) << n;
}

// Every file colour stands out against the white background (a contrast ratio of 3:1 at least,
// by relative luminance) and from every other file colour.
TEST_F(StoreTest, FileColoursStandOutFromTheBackgroundAndFromEachOther) {
    // sRGB relative luminance: each channel is linearised, then weighted 0.2126, 0.7152 and
    // 0.0722.
    const auto luminance = [](const ModelStore::Rgba& c) {
        const auto linear = [](std::int32_t v) {
            const double x = v / 255.0;
            return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    };
    for (std::size_t i = 0; i < store.model_palette.size(); ++i) {
        const ModelStore::Rgba& a = store.model_palette[i];
        // The contrast with white (luminance 1) is 1.05 / (L + 0.05). At least 3 means a luminance
        // of at most 0.3.
        EXPECT_GE(1.05 / (luminance(a) + 0.05), 3.0) << i;
        for (std::size_t j = 0; j < i; ++j) {
            const ModelStore::Rgba& b = store.model_palette[j];
            // Any two palette entries must lie at least 50 apart as points in 0..255 RGB space.
            EXPECT_GE(std::hypot(a.r - b.r, a.g - b.g, a.b - b.b), 50.0) << i << " " << j;
        }
    }
}

// A fresh store has no file, no current file and no pick. Its overall and per-file bounds hold the
// sentinels in every slot, from 0 to 511.
TEST_F(StoreTest, StartsEmpty) {
    EXPECT_EQ(store.file_count, 0);
    EXPECT_EQ(store.current_file, -1);
    EXPECT_EQ(store.picked_file, -1);
    EXPECT_EQ(store.picked_facet, -1);
    EXPECT_EQ(store.all_min, HIGHEST);
    EXPECT_EQ(store.all_max, LOWEST);
    EXPECT_EQ(store.file_min[511], HIGHEST);
    EXPECT_EQ(store.file_max[0], LOWEST);
    EXPECT_EQ(store.model_palette[0].r, 88);
}

TEST_F(StoreTest, StatusLineOfALoadedFile) {
    const std::string path = dir.write("part.stl", box_file({1, 2, 3}, {11, 22, 33}, 1234));
    ASSERT_TRUE(store.add_file(path));
    ASSERT_EQ(ui.status_texts.size(), 1u);
    // Sizes are hi - lo per axis: 10, 20 and 30 with six decimals, then the facet count with a
    // thousands separator.
    EXPECT_EQ(ui.status_texts[0],
              "[ 選択ファイル ]  :  " + path +
                  "      [  10.000000   x   20.000000   x   30.000000  ]      1,234  facets");
    EXPECT_EQ(store.status_line(0), ui.status_texts[0]);
    EXPECT_EQ(store.current_path, path);
    EXPECT_EQ(store.current_file, 0);
}

TEST_F(StoreTest, BoundsGrowOverTheLoadedFiles) {
    ASSERT_TRUE(store.add_file(dir.write("a.stl", box_file({1, 2, 3}, {5, 4, 7}, 3))));
    // The second argument to box_file is the file's maximum corner, not its size.
    EXPECT_EQ(store.all_min, (Vec3{1, 2, 3}));
    EXPECT_EQ(store.all_max, (Vec3{5, 4, 7}));
    // Size is max - min and the centre is their midpoint: (1 + 5) / 2 = 3, (2 + 4) / 2 = 3, (3 +
    // 7) / 2 = 5.
    EXPECT_EQ(store.all_size, (Vec3{4, 2, 4}));
    EXPECT_EQ(store.all_centre, (Vec3{3, 3, 5}));
    // The largest size component, here x and z tie at 4.
    EXPECT_EQ(store.all_max_size, 4.0f);
    EXPECT_EQ(store.file_max_size[0], 4.0f);
    EXPECT_EQ(store.total_facets, 3);

    ASSERT_TRUE(store.add_file(dir.write("b.stl", box_file({-1, 3, 6}, {2, 10, 8}, 2))));
    EXPECT_EQ(store.all_min, (Vec3{-1, 2, 3}));
    EXPECT_EQ(store.all_max, (Vec3{5, 10, 8}));
    // Combined y runs from 2 to 10, so the largest span is 8.
    EXPECT_EQ(store.all_max_size, 8.0f);
    // File 1 starts after file 0's 3 facets.
    EXPECT_EQ(store.first_facet(1), 3);

    // A file without facets has zero bounds and pulls the model to the origin.
    ASSERT_TRUE(store.add_file(dir.write("empty.stl", binary_stl({}) + std::string(16, '\0'))));
    EXPECT_EQ(store.file_min[2], (Vec3{}));
    EXPECT_EQ(store.file_size[2], (Vec3{}));
    // The empty file joins with zero bounds, so min y drops from 2 to 0 and min z from 3 to 0; x
    // stays at -1.
    EXPECT_EQ(store.all_min, (Vec3{-1, 0, 0}));
    EXPECT_TRUE(ui.status_texts.back().ends_with(
        "[  0.000000   x   0.000000   x   0.000000  ]      0  facets"))
        << ui.status_texts.back();
}

// The reader gathers the bounds while it reads, the same for every kind of file.
TEST_F(StoreTest, BoundsTakeFiniteCoordinatesOnlyAndTheFacetsKeepWhatWasRead) {
    const float inf = INFINITY, nan = NAN;
    // The far corner in the last facet of a file longer than one run of the binary reader.
    std::vector<Facet> long_file(20'001, facet_between(-1, -2, -3, 1, 2, 3));
    long_file.back() = facet_between(-1, -2, -3, 1, 2, 7);
    struct Case {
        const char* name;
        std::vector<Facet> facets;
        Vec3 min, max;
    };
    // Each case lists the expected min and max. For example, in "one vertex at +inf", x takes only
    // 1 and 4 because inf is skipped, and y takes 2 and 5 because -inf is skipped.
    const std::vector<Case> cases = {
        {"one vertex at +inf",
         {{{0, 0, 1}, {{1, 2, 3}, {inf, 5, 6}, {4, -inf, 0}}}}, {1, 2, 0}, {4, 5, 6}},
        {"NaN as the very first coordinate",
         {{{0, 0, 1}, {{nan, 2, 3}, {7, 5, 6}, {4, 1, 0}}}}, {4, 1, 0}, {7, 5, 6}},
        {"no finite x at all", {{{0, 0, 1}, {{nan, 2, 3}, {inf, 5, 6}, {-inf, 1, 0}}}},
         {0, 1, 0}, {0, 5, 6}},
        {"the largest finite values count", {{{0, 0, 1}, {{FLT_MAX, -FLT_MAX, 0}, {0, 0, 0}, {0, 0, 0}}}},
         {0, -FLT_MAX, 0}, {FLT_MAX, 0, 0}},
        // 0 and -0 compare equal: the one read first is the bound (checked by sign below).
        {"0 before -0", {{{0, 0, 1}, {{0, -0.0f, 0}, {-0.0f, 0, 0}, {0, 0, 0}}}}, {0, -0.0f, 0}, {0, -0.0f, 0}},
        {"the far corner in facet 20,000", long_file, {-1, -2, -3}, {1, 2, 7}},
    };
    struct Kind {
        const char* name;
        std::string (*bytes)(const std::vector<Facet>&);
    };
    const Kind kinds[] = {
        {"binary", [](const std::vector<Facet>& f) { return binary_stl(f); }},
        {"8-bit text", [](const std::vector<Facet>& f) { return text_stl(f); }},
        {"UTF-16LE text", [](const std::vector<Facet>& f) { return utf16le(text_stl(f)); }},
    };
    // Each case goes through binary STL, 8-bit text STL and UTF-16LE text STL, and every kind must
    // give identical bounds.
    for (const Kind& kind : kinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
            RecordingUi local_ui;
            ModelStore local(local_ui);
            // A fresh store for each run. The same file name is rewritten each time, so no
            // duplicate check is triggered.
            ASSERT_TRUE(local.add_file(dir.write("odd.stl", kind.bytes(c.facets))));
            EXPECT_EQ(local.file_min[0], c.min);
            EXPECT_EQ(local.file_max[0], c.max);
            for (int k = 0; k < 3; ++k) {
                // EXPECT_EQ cannot tell 0 from -0, so the signs are compared separately.
                EXPECT_EQ(std::signbit(local.file_min[0][k]), std::signbit(c.min[k])) << k;
                EXPECT_EQ(std::signbit(local.file_max[0][k]), std::signbit(c.max[k])) << k;
            }
            // Derived values must stay finite even when coordinates are infinite or NaN.
            for (const float v : {local.all_max_size, local.all_centre.x, local.all_size.x})
                EXPECT_TRUE(std::isfinite(v));
            const float* f = local.facets.data();
            for (int v = 0; v < 3; ++v)
                for (int k = 0; k < 3; ++k) {
                    // The first facet's corners must hold the values as read, NaN and infinities
                    // included.
                    const float want = c.facets[0].v[v][k], got = f[v * 6 + k];
                    EXPECT_TRUE(got == want || (std::isnan(got) && std::isnan(want)));
                }
        }
    }
}

TEST_F(StoreTest, TheFiveHundredThirteenthFileIsRefused) {
    // A facet-free file, so only the file count limit comes into play.
    const std::string empty = binary_stl({}) + std::string(16, '\0');
    for (int i = 0; i < MAX_FILES; ++i)
        ASSERT_TRUE(store.add_file(dir.write("f" + std::to_string(i) + ".stl", empty))) << i;
    EXPECT_EQ(store.file_count, 512);
    const std::string one_more = dir.write("one-more.stl", box_file({0, 0, 0}, {1, 1, 1}, 1));
    EXPECT_FALSE(store.add_file(one_more));
    // The refusal is reported as a message (path, then a fixed line), and add_file returns false
    // rather than throwing.
    EXPECT_EQ(ui.messages, std::vector<std::string>{one_more + "\nファイル数が制限値を超えています。"});
    EXPECT_EQ(store.file_count, 512);
    // The current file stays on the last accepted one, 511.
    EXPECT_EQ(store.current_file, 511);
    // The refused file adds nothing: all 512 accepted files have no facets.
    EXPECT_EQ(store.total_facets, 0);
}

TEST_F(StoreTest, TheSameFileIsLoadedOnlyOnceUnderAnyName) {
    const std::string bytes = box_file({0, 0, 0}, {1, 1, 1}, 2);
    const std::string path = dir.write("part.stl", bytes);
    const std::string copy = dir.write("copy.stl", bytes);
    const std::string symbolic = (dir.path() / "symbolic.stl").string();
    // A symbolic link and a hard link both name the same file as path.
    ASSERT_EQ(::symlink(path.c_str(), symbolic.c_str()), 0);
    const std::string hard = (dir.path() / "hard.stl").string();
    ASSERT_EQ(::link(path.c_str(), hard.c_str()), 0);
    ASSERT_TRUE(store.add_file(path));
    // The same file is refused under each of four names: the path itself, the symbolic link, the
    // hard link and a path through ".".
    for (const std::string& same : {path, symbolic, hard, (dir.path() / "." / "part.stl").string()}) {
        ui.messages.clear();
        EXPECT_FALSE(store.add_file(same)) << same;
        EXPECT_EQ(ui.messages, std::vector<std::string>{same + "\nすでにロード済みです。"}) << same;
    }
    // Another file with the same bytes is another file.
    EXPECT_TRUE(store.add_file(copy));
    EXPECT_EQ(store.file_count, 2);
    EXPECT_EQ(store.total_facets, 4);
    // Once removed, the file loads again under any of its names.
    store.remove_file(0);
    // Removing file 0 frees its identity, so a hard link to it loads.
    EXPECT_TRUE(store.add_file(hard));
    // An empty path is refused with a false return.
    EXPECT_FALSE(store.add_file(""));
}

TEST_F(StoreTest, ClearEmptiesTheStoreAndTheSamePathLoadsAgain) {
    const std::string path = dir.write("part.stl", box_file({0, 0, 0}, {2, 3, 4}, 7));
    ASSERT_TRUE(store.add_file(path));
    // Picks are set by hand so the test can show clear leaves them as they are.
    store.picked_file = 0;
    store.picked_facet = 3;
    store.clear();
    EXPECT_EQ(store.file_count, 0);
    EXPECT_EQ(store.total_facets, 0);
    EXPECT_EQ(store.current_file, -1);
    // The path slot and facet count of slot 0 are reset, not only the file count.
    EXPECT_TRUE(store.file_paths[0].empty());
    EXPECT_EQ(store.facet_counts[0], 0);
    EXPECT_EQ(store.all_min, HIGHEST);
    EXPECT_EQ(store.sel_max, LOWEST);
    EXPECT_EQ(store.file_min[0], HIGHEST);
    // What clear leaves alone.
    EXPECT_EQ(store.current_path, path);
    EXPECT_EQ(store.picked_file, 0);
    EXPECT_EQ(store.picked_facet, 3);
    expect_store_invariants(store);

    ASSERT_TRUE(store.add_file(path));
    EXPECT_EQ(store.total_facets, 7);
    EXPECT_EQ(store.all_size, (Vec3{2, 3, 4}));
}

// Removing a file leaves the store as if only the others had been added, whichever file it is;
// a pick on a later file follows it, a pick on the removed one is cleared.
TEST(StoreRemoveFile, TheStoreIsAsIfTheFileHadNeverBeenAdded) {
    TempDir dir;
    // Each file gets facets numbered from first, so files and their order can be told apart in the
    // facet array.
    const auto numbered_file = [&](const std::string& name, std::uint32_t first, std::uint32_t count) {
        std::vector<Facet> list;
        for (std::uint32_t k = first; k < first + count; ++k) list.push_back(numbered_facet(k));
        return dir.write(name, binary_stl(list));
    };
    const std::vector<std::string> paths{numbered_file("a.stl", 0, 3), numbered_file("b.stl", 1000, 2),
                                         numbered_file("c.stl", 2500, 4)};
    for (int removed = 0; removed < 3; ++removed) {
        SCOPED_TRACE(removed);
        RecordingUi ui;
        // want is built from the remaining files only; store must match it field for field after
        // the removal.
        ModelStore store(ui), want(ui);
        for (const std::string& p : paths) ASSERT_TRUE(store.add_file(p));
        for (int i = 0; i < 3; ++i) {
            if (i != removed) {
                ASSERT_TRUE(want.add_file(paths[static_cast<std::size_t>(i)]));
            }
        }
        // The pick is on file 1, the middle file.
        store.picked_file = 1;
        store.picked_facet = 1;
        store.remove_file(removed);

        EXPECT_EQ(store.file_count, want.file_count);
        EXPECT_EQ(store.total_facets, want.total_facets);
        EXPECT_EQ(store.file_paths, want.file_paths);
        EXPECT_EQ(store.facet_counts, want.facet_counts);
        EXPECT_TRUE(std::equal(store.facets.begin(), store.facets.end(), want.facets.begin(), want.facets.end()));
        EXPECT_EQ(store.file_min, want.file_min);
        EXPECT_EQ(store.file_max, want.file_max);
        EXPECT_EQ(store.file_centre, want.file_centre);
        EXPECT_EQ(store.file_size, want.file_size);
        EXPECT_EQ(store.file_max_size, want.file_max_size);
        EXPECT_EQ(store.file_selected, want.file_selected);
        EXPECT_EQ(store.all_min, want.all_min);
        EXPECT_EQ(store.all_max, want.all_max);
        EXPECT_EQ(store.all_centre, want.all_centre);
        EXPECT_EQ(store.all_max_size, want.all_max_size);
        EXPECT_EQ(store.current_file, want.current_file);
        EXPECT_EQ(store.current_path, want.current_path);
        // Removing file 0 shifts the pick down to file 0, removing file 1 clears it, and removing
        // file 2 leaves it on 1.
        EXPECT_EQ(store.picked_file, removed == 1 ? -1 : (removed == 0 ? 0 : 1));
        EXPECT_EQ(store.picked_facet, removed == 1 ? -1 : 1);
        expect_store_invariants(store);
    }

    // The only file: the store is empty again.
    RecordingUi ui;
    ModelStore store(ui);
    ASSERT_TRUE(store.add_file(paths[0]));
    store.remove_file(0);
    EXPECT_EQ(store.file_count, 0);
    EXPECT_EQ(store.total_facets, 0);
    EXPECT_EQ(store.current_file, -1);
    // Removing the last file also clears current_path, unlike clear, which keeps it.
    EXPECT_EQ(store.current_path, "");
    EXPECT_TRUE(store.file_paths[0].empty());
    EXPECT_EQ(store.all_min, HIGHEST);
    expect_store_invariants(store);
}

}  // namespace
}  // namespace kelto::test
