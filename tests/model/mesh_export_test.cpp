// `kelto --export OUT IN`: the written file, its draft colours, the input never written over;
// and `kelto --info` on a broken OBJ and a 3MF zip bomb.
#include "app/info_command.h"
#include "app/mesh_export.h"
#include "app/options.h"
#include "mesh_fixtures.h"
#include "model/model_store.h"
#include "platform/recording_ui.h"
#include "scene/release.h"
#include "stl_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>

namespace kelto::test {
namespace {

struct CommandRun {
    int exit_code;
    std::string out, err;
};

// Parses the arguments as the command line would, then runs run_info when --info is set and
// run_export otherwise.
CommandRun run(const std::vector<std::string>& args) {
    const ParseResult parsed = parse_options(args);
    EXPECT_EQ(parsed.error, "");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int code = parsed.options.info ? run_info(parsed.options) : run_export(parsed.options);
    return {code, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ExportCommand, APlyCarriesTheDraftColoursTheViewShows) {
    TempDir dir;
    const std::string in = dir.write("part.stl", binary_stl(box({0, 0, 0}, {10, 20, 30})));
    for (const bool inverse : {false, true}) {
        SCOPED_TRACE(inverse ? "reversed" : "along the pull");
        const std::string out = (dir.path() / "part.ply").string();
        std::vector<std::string> args = {"--export", out, "--draft", "z"};
        if (inverse) args.push_back("--draft-inverse");
        args.push_back(in);
        const CommandRun r = run(args);
        ASSERT_EQ(r.exit_code, 0) << r.err;

        // The colours a window would draw for the same file and settings.
        RecordingUi ui;
        ModelStore store(ui);
        Analyses analyses;
        ASSERT_TRUE(store.add_file(in));
        // One pass with inverse off fills both colour arrays; the test picks colours_inv for the
        // reversed run.
        draft_release_pass(store, analyses, DRAFT_Z, false, ReleaseScope::each_file);
        const FloatArray& colours = inverse ? analyses.draft.colours_inv : analyses.draft.colours;

        const std::string ply = contents(out);
        // The PLY body follows "end_header\n" (11 bytes): 8 vertices of three 4-byte floats, then
        // 12 face records of 16 bytes each, a count byte and three 4-byte indices (13 bytes)
        // followed by three colour bytes.
        const std::size_t faces = ply.find("end_header\n") + 11 + 8 * 12;
        ASSERT_EQ(ply.size(), faces + 12 * 16);
        for (std::size_t f = 0; f < 12; ++f)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(static_cast<unsigned char>(ply[faces + f * 16 + 13 + static_cast<std::size_t>(c)]),
                          std::lround(colours[f * 9 + static_cast<std::size_t>(c)] * 255.0f))
                    << "face " << f << " channel " << c;
        RecordingUi back_ui;
        ModelStore back(back_ui);
        ASSERT_TRUE(back.add_file(out));
        EXPECT_EQ(back.total_facets, 12);
        EXPECT_EQ(back.file_size[0], (Vec3{10, 20, 30}));
    }
}

TEST(ExportCommand, WithAThicknessLimitThePlyCarriesTheThicknessColoursInsteadOfTheDrafts) {
    // A 2 thick plate, limit 1: its two large faces a third up the scale from 1 (red) to 4
    // (blue), between yellow and green (170, 255, 0); the sides measure across the plate, past
    // the scale's top: blue. With --draft as well, the thickness colours are the ones written.
    TempDir dir;
    const std::string in = dir.write("plate.stl", binary_stl(box({0, 0, 0}, {40, 30, 2})));
    const std::string out = (dir.path() / "plate.ply").string();
    const CommandRun r = run({"--export", out, "--draft", "z", "--thickness", "1", in});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    RecordingUi ui;
    ModelStore store(ui);
    ASSERT_TRUE(store.add_file(in));
    const std::string ply = contents(out);
    const std::size_t faces = ply.find("end_header\n") + 11 + 8 * 12;
    ASSERT_EQ(ply.size(), faces + 12 * 16);
    for (std::size_t f = 0; f < 12; ++f) {
        // Index 5 is the first corner's normal z in the six-floats-per-corner layout, so it
        // separates the two large faces, with z normals, from the sides.
        const bool large = std::abs(store.facets[f * FLOATS_PER_FACET + 5]) > 0.5f;
        const std::array<int, 3> expected = large ? std::array<int, 3>{170, 255, 0} : std::array<int, 3>{0, 0, 255};
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_EQ(static_cast<unsigned char>(ply[faces + f * 16 + 13 + c]), expected[c]) << "face " << f;
    }
    // The projected area gives no colour per facet, so combining it with --export is a
    // command-line error.
    EXPECT_NE(parse_options({"--export", out, "--draft", "z", "--projected-area", in}).error, "")
        << "the projected area is no colour of a facet";
}

TEST(ExportCommand, NeverWritesOverTheInput) {
    TempDir dir;
    const std::string bytes = binary_stl(box({0, 0, 0}, {1, 1, 1}));
    const std::string in = dir.write("part.stl", bytes);
    // Both the path itself and the same file spelled through "." are refused, and the input bytes
    // stay exactly as written.
    for (const std::string& out : {in, (dir.path() / "." / "part.stl").string()}) {
        const CommandRun r = run({"--export", out, in});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.err.find("読み込んだファイル自身には上書きしません。"), std::string::npos) << r.err;
        EXPECT_EQ(contents(in), bytes);
    }
}

TEST(ExportCommand, TheCommandLineNamesOneInputAndAKnownFormat) {
    EXPECT_EQ(parse_options({"--export", "a.3mf", "b.ply"}).error, "");
    EXPECT_EQ(parse_options({"--export", "a.3mf", "b.ply"}).options.export_out, "a.3mf");
    // Rejected in turn: an unknown output format, no input, two inputs, and --export combined with
    // --info.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--export", "a.off", "b.stl"},
             {"--export", "a.ply"},
             {"--export", "a.ply", "b.stl", "c.stl"},
             {"--export", "a.ply", "--info", "b.stl"},
         })
        EXPECT_NE(parse_options(args).error, "") << args[1];
}

TEST(InfoOnOtherFormats, ABrokenObjAndAZipBombEndWithAMessageAndExitOne) {
    TempDir dir;
    // The face names vertex 3 while only two vertices are defined.
    const std::string obj = dir.write("broken.obj", "v 0 0 0\nv 1 0 0\nf 1 2 3\n");
    // A 4096-byte zero entry that claims 2^42 bytes once inflated with method 8 (deflate); reading
    // must stop with a message, not try to produce that much.
    ZipEntry bomb{"3D/3dmodel.model", std::string(4096, '\0'), std::uint64_t{1} << 42, 8};
    const std::string zip = dir.write("bomb.3mf", zip_file({bomb}));
    // A valid OFF with one triangle, listed last to show the run goes on past both failures.
    const std::string good = dir.write("good.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
    const CommandRun r = run({"--info", obj, zip, good});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(obj + "\nこのファイルは読み込めません。(OBJ: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(zip + "\nこのファイルは読み込めません。(3MF: "), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(good), std::string::npos);
    EXPECT_EQ(r.out.find(obj), std::string::npos);
}

}  // namespace
}  // namespace kelto::test
