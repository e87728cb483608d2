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

// One box for one failed file, naming it; the reason kept for the list of failures.
TEST(LoadPath, EachFailureShowsOneBoxNamingItsFile) {
    const TempDir dir;
    const std::string good = dir.write("box.stl", binary_stl(box({0, 0, 0}, {1, 2, 3})));
    const std::string text =
        dir.write("broken.stl", replace_all(text_stl(box({0, 0, 0}, {1, 1, 1})), "vertex", "vortex"));
    const std::string bad_number =
        dir.write("number.stl", replace_all(text_stl(box({0, 0, 0}, {1, 1, 1})), "vertex 0", "vertex a"));
    const std::string empty = dir.write("empty.stl", "");
    const std::string zero = dir.write("zero.stl", binary_stl({}) + std::string(16, '\0'));
    const std::string garbage = dir.write("garbage.stl", std::string(300, '\xff'));
    const std::string missing = (dir.path() / "missing.stl").string();
    struct Case {
        std::string path;
        RefusalBox refusal;
        LoadOutcome outcome;
        std::vector<std::string> messages;  // after the path and a line break; "" for the reader's own
    };
    const std::string too_many = "facet 数が上限 (150,000,000) を超えています。(4,294,967,295 facets)";
    const Case cases[] = {
        {good, RefusalBox::shown, LoadOutcome::added, {}},
        {good, RefusalBox::shown, LoadOutcome::refused, {"すでにロード済みです。"}},
        {good, RefusalBox::silent, LoadOutcome::refused, {"すでにロード済みです。"}},
        {text, RefusalBox::shown, LoadOutcome::refused, {""}},  // malformed text: the reader names its line
        {bad_number, RefusalBox::shown, LoadOutcome::refused, {""}},
        {empty, RefusalBox::shown, LoadOutcome::refused, {"STLファイルの読み込みに失敗しました。"}},
        {zero, RefusalBox::shown, LoadOutcome::added, {}},
        {garbage, RefusalBox::shown, LoadOutcome::refused, {too_many}},
        {missing, RefusalBox::shown, LoadOutcome::unreadable, {""}},
    };
    RecordingUi ui;
    ModelStore store(ui);
    std::vector<LoadFailure> failures;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ui.messages.clear();
        const std::size_t failed_before = failures.size();
        EXPECT_EQ(load_file(store, c.path, c.refusal, &failures), c.outcome);
        ASSERT_EQ(ui.messages.size(), c.messages.size());
        for (std::size_t k = 0; k < c.messages.size(); ++k) {
            EXPECT_EQ(ui.messages[k].rfind(c.path + "\n", 0), 0u) << ui.messages[k];
            if (!c.messages[k].empty()) {
                EXPECT_EQ(ui.messages[k], c.path + "\n" + c.messages[k]);
            }
            EXPECT_EQ(ui.messages[k].find('"'), std::string::npos) << ui.messages[k];
        }
        ASSERT_EQ(failures.size(), failed_before + (c.outcome == LoadOutcome::added ? 0 : 1));
        if (c.outcome != LoadOutcome::added) {
            EXPECT_EQ(failures.back().path, c.path);
            if (!c.messages.empty() && !c.messages[0].empty()) {
                EXPECT_EQ(failures.back().reason, c.messages[0]);
            }
            EXPECT_FALSE(failures.back().reason.empty());
        }
    }
    EXPECT_EQ(store.file_count, 2);
    EXPECT_EQ(failures.back().reason.rfind("ファイルを開けませんでした。", 0), 0u) << failures.back().reason;
}

// More files than the store takes: one box for those left over, each of them in the failures.
TEST(LoadPath, FilesBeyondTheLimitGetOneSummaryBox) {
    const TempDir dir;
    std::vector<std::string> files;
    const std::string bytes = binary_stl({}) + std::string(16, '\0');
    for (int i = 0; i < MAX_FILES + 2; ++i) files.push_back(dir.write("f" + std::to_string(i) + ".stl", bytes));
    RecordingUi ui;
    ModelStore store(ui);
    std::vector<LoadFailure> failures;
    EXPECT_EQ(add_command_line_files(store, files, &failures), MAX_FILES);
    EXPECT_EQ(ui.messages, std::vector<std::string>{files_beyond_limit_message(2, files[MAX_FILES])});
    EXPECT_NE(ui.messages[0].find("2 個"), std::string::npos) << ui.messages[0];
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[1].path, files.back());
    EXPECT_EQ(failures[1].reason, "ファイル数が制限値を超えています。");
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
    EXPECT_EQ(ui.messages, (std::vector<std::string>{a + "\nすでにロード済みです。",
                                                     a + "\nすでにロード済みです。"}));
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

TEST(FileLists, OnlyMeshFilesAmongTheDroppedPathsAreKept) {
    const std::vector<std::string> dropped{"/d/part.stl", "/d/PART2.STL", "/d/notes.txt", "/d/stl", "/d.stl/readme",
                                           "/d/mesh.Stl", "/d/.stl", "/d/x.stlx", "/d/scan.PLY", "/d/print.3mf",
                                           "/d/a.obj", "/d/b.off", "/d/c.mtl"};
    EXPECT_EQ(dropped_mesh_files(dropped),
              (std::vector<std::string>{"/d/part.stl", "/d/PART2.STL", "/d/mesh.Stl", "/d/scan.PLY", "/d/print.3mf",
                                        "/d/a.obj", "/d/b.off"}));
}

}  // namespace
}  // namespace kelto::test
