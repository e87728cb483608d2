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
        {text, RefusalBox::shown, LoadOutcome::refused, {LOAD_FAILURE_MESSAGE}},  // a malformed text file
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
