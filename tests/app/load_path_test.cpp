// The one load path and the shell's file lists: what a load reports for each kind of file,
// command-line paths made absolute and normal so that one file named twice loads once, the
// recent-file list and the STL files among dropped paths.
#include "app/command_line_scene.h"
#include "app/file_lists.h"
#include "app/load_failure.h"
#include "app/load_path.h"
#include "platform/recording_ui.h"
#include "tests/model/stl_fixtures.h"

#include <filesystem>
#include <limits>
#include <fstream>

namespace kelto::test {
namespace {

TEST(LoadPath, EachOutcomeShowsItsMessages) {
    const TempDir dir;
    const std::string good = dir.write("box.stl", binary_stl(box({0, 0, 0}, {1, 2, 3})));
    const std::string text =
        dir.write("broken.stl", replace_all(text_stl(box({0, 0, 0}, {1, 1, 1})), "vertex 0", "vertex a"));
    const std::string missing = (dir.path() / "missing.stl").string();
    struct Case {
        std::string path;
        RefusalBox refusal;
        LoadOutcome outcome;
        std::vector<std::string> messages;  // "" stands for the reader's own message
    };
    const Case cases[] = {
        {good, RefusalBox::shown, LoadOutcome::added, {}},
        {good, RefusalBox::shown, LoadOutcome::refused, {"すでにロード済みです。", LOAD_FAILURE_MESSAGE}},
        {good, RefusalBox::silent, LoadOutcome::refused, {"すでにロード済みです。"}},
        {text, RefusalBox::shown, LoadOutcome::refused, {"", LOAD_FAILURE_MESSAGE}},  // malformed text: its line
        {missing, RefusalBox::shown, LoadOutcome::unreadable, {""}},
    };
    RecordingUi ui;
    ModelStore store(ui);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ui.messages.clear();
        EXPECT_EQ(load_file(store, c.path, c.refusal), c.outcome);
        ASSERT_EQ(ui.messages.size(), c.messages.size());
        for (std::size_t k = 0; k < c.messages.size(); ++k)
            if (!c.messages[k].empty()) {
                EXPECT_EQ(ui.messages[k], c.messages[k]);
            }
    }
    EXPECT_EQ(store.file_count, 1);
    EXPECT_NE(ui.messages.back().find("missing.stl"), std::string::npos);
}

TEST(LoadPath, CommandLinePathsAreAbsoluteAndNormal) {
    const std::filesystem::path cwd = std::filesystem::current_path();
    const std::pair<std::string, std::string> cases[] = {
        {"a.stl", (cwd / "a.stl").string()},
        {"./a.stl", (cwd / "a.stl").string()},
        {"sub/../a.stl", (cwd / "a.stl").string()},
        {"/x/./y/../a.stl", "/x/a.stl"},
        {"/x//a.stl", "/x/a.stl"},
        {"/a.stl", "/a.stl"},
    };
    for (const auto& [arg, expected] : cases) EXPECT_EQ(command_line_path(arg), expected) << arg;
}

// `kelto a.stl ./a.stl`, spelt with the folder: the second name is the same file, refused.
TEST(LoadPath, OneFileNamedTwiceOnTheCommandLineLoadsOnce) {
    const TempDir dir;
    const std::string a = dir.write("a.stl", binary_stl(box({0, 0, 0}, {1, 2, 3})));
    std::filesystem::create_directory(dir.path() / "sub");
    RecordingUi ui;
    ModelStore store(ui);
    const std::vector<std::string> files{a, (dir.path() / "." / "a.stl").string(),
                                         (dir.path() / "sub" / ".." / "a.stl").string()};
    EXPECT_EQ(add_command_line_files(store, files), 1);
    EXPECT_EQ(store.file_count, 1);
    EXPECT_EQ(store.file_paths[0], a);
    EXPECT_EQ(ui.messages,
              (std::vector<std::string>{"すでにロード済みです。", LOAD_FAILURE_MESSAGE, "すでにロード済みです。",
                                        LOAD_FAILURE_MESSAGE}));
}

// The file opened is the one the shell opens: "link/../x.stl" goes up from the link's target,
// and a relative path whose absolute form is longer than the system takes still opens.
TEST(LoadPath, CommandLinePathsOpenWhatTheSystemOpens) {
    const TempDir dir;
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::create_directories(dir.path() / "a" / "b");
    dir.write("x.stl", binary_stl(box({0, 0, 0}, {1, 1, 1})));              // 12 facets, beside the link
    dir.write("a/x.stl", binary_stl({facet_between(0, 0, 0, 1, 1, 1)}));  // 1 facet, above its target
    std::filesystem::create_directory_symlink(dir.path() / "a" / "b", dir.path() / "link");
    std::filesystem::current_path(dir.path());
    // Folders deep enough that the absolute path of a file in them is longer than PATH_MAX.
    const std::string long_name(200, 'd');
    for (int k = 0; k < 22; ++k) {
        std::filesystem::create_directory(long_name);
        std::filesystem::current_path(long_name);
    }
    {
        std::ofstream deep("deep.stl", std::ios::binary);
        deep << binary_stl(box({0, 0, 0}, {2, 2, 2}));
    }
    RecordingUi ui;
    ModelStore store(ui);
    const int added = add_command_line_files(store, {"deep.stl"});
    for (int k = 0; k < 22; ++k) std::filesystem::current_path("..");
    const int linked = add_command_line_files(store, {"link/../x.stl"});
    std::filesystem::current_path(cwd);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(linked, 1);
    ASSERT_EQ(store.file_count, 2);
    EXPECT_EQ(store.facet_counts[1], 1);  // a/x.stl, not the x.stl beside the link
    EXPECT_TRUE(ui.messages.empty());
}

// A thumbnail needs one facet with finite vertices: none at all, or only non-finite ones, is
// nothing to draw.
TEST(LoadPath, APictureNeedsAFacetWithFiniteVertices) {
    const TempDir dir;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<Facet> facets;
        bool drawable;
    };
    const Case cases[] = {
        {"no facet", {}, false},
        {"non-finite only", {{{0, 0, 1}, {{nan, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {{0, 0, 1}, {{0, 0, 0}, {inf, 0, 0}, {0, 1, 0}}}}, false},
        {"one finite among them", {{{0, 0, 1}, {{nan, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, facet_between(0, 0, 0, 1, 1, 1)}, true},
    };
    for (const Case& c : cases) {
        RecordingUi ui;
        ModelStore store(ui);
        ASSERT_TRUE(store.add_file(dir.write("part.stl", binary_stl(c.facets) + std::string(16, '\0')))) << c.name;
        EXPECT_EQ(has_drawable_facet(store), c.drawable) << c.name;
    }
}

TEST(FileLists, RecentFilesAreNewestFirstEachOnceAndAtMostEight) {
    using List = std::vector<std::string>;
    EXPECT_EQ(push_recent_file({}, "/a.stl"), List{"/a.stl"});
    EXPECT_EQ(push_recent_file({"/a.stl", "/b.stl"}, "/b.stl"), (List{"/b.stl", "/a.stl"}));
    EXPECT_EQ(push_recent_file({"", "/a.stl"}, ""), List{"/a.stl"});
    List full;
    for (int k = 0; k < 10; ++k) full.push_back("/f" + std::to_string(k) + ".stl");
    const List pushed = push_recent_file(full, "/new.stl");
    ASSERT_EQ(pushed.size(), RECENT_FILE_COUNT);
    EXPECT_EQ(pushed.front(), "/new.stl");
    EXPECT_EQ(pushed.back(), "/f6.stl");
}

TEST(FileLists, OnlyStlFilesAmongTheDroppedPathsAreKept) {
    const std::vector<std::string> dropped{"/d/part.stl", "/d/PART2.STL", "/d/notes.txt", "/d/stl",
                                           "/d.stl/readme", "/d/mesh.Stl", "/d/.stl", "/d/x.stlx"};
    EXPECT_EQ(dropped_stl_files(dropped), (std::vector<std::string>{"/d/part.stl", "/d/PART2.STL", "/d/mesh.Stl"}));
}

}  // namespace
}  // namespace kelto::test
