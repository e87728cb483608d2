// 修復して保存…: the name the dialog proposes, the mended file written where the user says (closed
// and facing outwards when it could be mended), the loaded file left alone unless the user agrees,
// and what the status bar and the message boxes say.
#include "app/repair_save.h"

#include "app/command_line_scene.h"
#include "model/model_store.h"
#include "platform/recording_ui.h"
#include "tests/model/stl_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace kelto {
namespace {

using namespace kelto::test;

// Reads the whole file in binary mode, so comparing before and after is byte for byte with no
// line-end translation.
std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The box with its facet 11 (a +Z half) left out, and one with it turned round.
std::vector<Facet> box_less_a_facet() {
    std::vector<Facet> f = box({0, 0, 0}, {10, 6, 4});
    f.pop_back();
    return f;
}
std::vector<Facet> box_turned_facet() {
    std::vector<Facet> f = box({0, 0, 0}, {10, 6, 4});
    // Swapping two corners reverses that facet's winding, so its normal points inwards while the
    // box stays closed.
    std::swap(f[11].v[1], f[11].v[2]);
    return f;
}

// The ui is declared before the store, so the store that reports to it is built after it and
// destroyed before it.
struct Loaded {
    RecordingUi ui;
    std::unique_ptr<ModelStore> store = std::make_unique<ModelStore>(ui);
    explicit Loaded(const std::vector<std::string>& paths) {
        add_command_line_files(*store, paths);
        // Clearing here means the tests count only the status lines that the repair command
        // writes.
        ui.status_texts.clear();  // the status lines of the loads
    }
};

// Loads the written file the same way the command line does and checks its first and only file's
// facets.
HealthReport health_of(const std::string& path) {
    Loaded l({path});
    EXPECT_EQ(l.store->file_count, 1);
    return analyse_health(l.store->facets.data(), l.store->facet_counts[0]);
}

// The last extension, in any case and of any format, becomes "-repaired.stl"; "cover.v2.obj" keeps
// ".v2" because only the last dot counts, and a name without a dot just gets the suffix.
TEST(RepairSave, ProposesTheNameWithRepairedBesideTheFile) {
    EXPECT_EQ(repaired_file_name("/parts/bracket.stl"), "/parts/bracket-repaired.stl");
    EXPECT_EQ(repaired_file_name("/parts/Lid.STL"), "/parts/Lid-repaired.stl");
    EXPECT_EQ(repaired_file_name("/parts/cover.v2.obj"), "/parts/cover.v2-repaired.stl");
    EXPECT_EQ(repaired_file_name("/parts/noext"), "/parts/noext-repaired.stl");
}

TEST(RepairSave, WritesTheMendedFileWhereTheUserSaysAndReportsIt) {
    TempDir dir;
    // Two kinds of damage, a hole and one facet turned round, must each come out closed with no
    // flipped facets.
    for (const auto& [name, facets] : {std::pair{"open.stl", box_less_a_facet()}, std::pair{"flipped.stl", box_turned_facet()}}) {
        SCOPED_TRACE(name);
        const std::string in = dir.write(name, binary_stl(facets));
        const std::string before = read_bytes(in);
        Loaded l({in});
        std::string proposed;
        // The chooser answers without an extension, so the mended file is read back from out +
        // ".stl".
        const std::string out = (dir.path() / "mended").string();  // no extension: .stl is added
        const SaveChooser chooser = [&](const std::string& p) -> std::optional<std::string> {
            proposed = p;
            return out;
        };
        ASSERT_TRUE(repair_save_command(*l.store, chooser, nullptr, l.ui));
        EXPECT_EQ(proposed, repaired_file_name(in));
        EXPECT_EQ(read_bytes(in), before);
        const HealthReport after = health_of(out + ".stl");
        EXPECT_TRUE(after.closed());
        EXPECT_EQ(after.flipped_facets, 0);
        ASSERT_EQ(l.ui.status_texts.size(), 1u);
        EXPECT_NE(l.ui.status_texts[0].find("修復して保存: "), std::string::npos);
        EXPECT_NE(l.ui.status_texts[0].find(out + ".stl"), std::string::npos);
        // Without this phrase, the status line says the mended part is fully closed.
        EXPECT_EQ(l.ui.status_texts[0].find("まだ開いています"), std::string::npos);
        EXPECT_TRUE(l.ui.messages.empty());
    }
}

TEST(RepairSave, SaysWhatStaysOpen) {
    // Two boxes sharing one edge: non-manifold, which no repair mends.
    TempDir dir;
    std::vector<Facet> f = box({0, 0, 0}, {1, 1, 1});
    // [0,1]^3 and [1,2]x[1,2]x[0,1] touch only along the vertical edge at x = 1, y = 1, so four
    // facets meet on it; that gives one non-manifold edge and zero open edges.
    for (const Facet& g : box({1, 1, 0}, {2, 2, 1})) f.push_back(g);
    Loaded l({dir.write("edge.stl", binary_stl(f))});
    const std::string out = (dir.path() / "edge-repaired.stl").string();
    ASSERT_TRUE(repair_save_command(*l.store, [&](const std::string&) { return std::optional<std::string>(out); },
                                    nullptr, l.ui));
    ASSERT_EQ(l.ui.status_texts.size(), 1u);
    EXPECT_NE(l.ui.status_texts[0].find("(まだ開いています: 開いた辺 0、穴 0、非多様体エッジ 1、"), std::string::npos);
}

TEST(RepairSave, NeverWritesOverTheLoadedFileUnlessTheUserAgrees) {
    TempDir dir;
    const std::string in = dir.write("part.stl", binary_stl(box_less_a_facet()));
    const std::string before = read_bytes(in);
    Loaded l({in});
    // The chooser names the loaded file itself, which is what makes the command ask before
    // writing.
    const SaveChooser same = [&](const std::string&) { return std::optional<std::string>(in); };
    std::string asked;
    const OverwriteQuestion no = [&](const std::string& path) {
        asked = path;
        return false;
    };
    // The question is asked with the chosen path; a "no" returns false and writes nothing.
    EXPECT_FALSE(repair_save_command(*l.store, same, no, l.ui));
    EXPECT_EQ(asked, in);
    EXPECT_FALSE(repair_save_command(*l.store, same, nullptr, l.ui));  // no one to ask: no
    EXPECT_EQ(read_bytes(in), before);
    // Refused writes leave no status line, and the file keeps its old bytes.
    EXPECT_TRUE(l.ui.status_texts.empty());

    // Once the user agrees, the loaded file itself is replaced by the closed, mended mesh.
    EXPECT_TRUE(repair_save_command(*l.store, same, [](const std::string&) { return true; }, l.ui));
    EXPECT_TRUE(health_of(in).closed());
}

TEST(RepairSave, NothingToSaveOrNowhereToWriteGetsABox) {
    TempDir dir;
    {
        RecordingUi ui;
        ModelStore empty(ui);
        EXPECT_FALSE(repair_save_command(empty, [](const std::string&) { return std::optional<std::string>("/x.stl"); },
                                         nullptr, ui));
        ASSERT_EQ(ui.messages.size(), 1u);
        // With no file loaded, the failure box is built with an empty path.
        EXPECT_EQ(ui.messages[0], repair_save_failure("", "保存するファイルがありません。"));
    }
    Loaded l({dir.write("part.stl", binary_stl(box_less_a_facet()))});
    // The folder doesn't exist, so writing fails after the repair.
    const std::string out = (dir.path() / "no-such-folder" / "part.stl").string();
    EXPECT_FALSE(repair_save_command(*l.store, [&](const std::string&) { return std::optional<std::string>(out); },
                                     nullptr, l.ui));
    ASSERT_EQ(l.ui.messages.size(), 1u);
    // rfind at position 0 checks only that the message starts with the path's failure text; the
    // system's reason follows it.
    EXPECT_EQ(l.ui.messages[0].rfind(repair_save_failure(out, ""), 0), 0u);
    EXPECT_TRUE(l.ui.status_texts.empty());
    // Cancelled: nothing written, nothing said.
    EXPECT_FALSE(repair_save_command(*l.store, [](const std::string&) { return std::optional<std::string>(); }, nullptr, l.ui));
    // A chooser returning no path counts as cancelled: the call returns false and the message
    // count stays at one.
    EXPECT_EQ(l.ui.messages.size(), 1u);
}

}  // namespace
}  // namespace kelto
