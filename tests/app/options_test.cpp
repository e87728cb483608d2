// The command line's drawing and JSON options: what they accept and what they need beside them.
#include "app/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kelto {
namespace {

// A --section-out value is accepted with either extension in either case ("a.svg", "A.DXF") but
// refused as "a.png" or when missing, both with the same message. It also needs both --info and
// --section. Option order does not matter: --json may come before --info.
TEST(Options, SectionOutAndJsonGoWithInfo) {
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: accepted
    };
    const Case cases[] = {
        {{"--info", "--section", "xy", "--section-out", "a.svg", "p.stl"}, ""},
        {{"--info", "--section-out", "A.DXF", "--section", "zx:2", "p.stl"}, ""},
        {{"--info", "--json", "p.stl"}, ""},
        {{"--json", "--info", "--draft", "z", "--section", "yz", "--section-out", "b.dxf", "p.stl"}, ""},
        {{"--info", "--section", "xy", "--section-out", "a.png", "p.stl"},
         "--section-out takes a file name ending in .svg or .dxf"},
        {{"--info", "--section", "xy", "--section-out"}, "--section-out takes a file name ending in .svg or .dxf"},
        {{"--info", "--section-out", "a.svg", "p.stl"}, "--section-out goes with --info and --section"},
        {{"--section", "xy", "--section-out", "a.svg", "p.stl"}, "--section-out goes with --info and --section"},
        {{"--json", "p.stl"}, "--json goes with --info"},
    };
    for (const Case& c : cases) {
        const ParseResult r = parse_options(c.args);
        // The cases have no names, so the first and last arguments are streamed to tell a failing
        // case apart.
        EXPECT_EQ(r.error, c.error) << c.args[0] << " ... " << c.args.back();
    }
    // One accepted line is also checked field by field: the --json flag is set, the --section-out
    // value is kept as written, and only the trailing STL name lands in the file list.
    const ParseResult r = parse_options({"--info", "--json", "--section", "xy", "--section-out", "cut.svg", "p.stl"});
    EXPECT_TRUE(r.options.json);
    EXPECT_EQ(r.options.section_out, "cut.svg");
    EXPECT_EQ(r.options.files, std::vector<std::string>{"p.stl"});
}

// --release is accepted with --draft given before or after it, and refused without it.
// --release-assembly needs --release. --view takes one of seven side names and is accepted even
// with no file after it, as in "--view bottom".
TEST(Options, ReleaseNeedsADraftDirectionAndViewNamesASide) {
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: accepted
        bool release;
        std::optional<StandardView> view;
        // This defaults to false, so only the case that uses --release-assembly has to spell it
        // out.
        bool assembly = false;
    };
    const Case cases[] = {
        {{"--info", "--draft", "z", "--release", "a.stl"}, "", true, std::nullopt},
        {{"--release", "--draft", "x", "a.stl"}, "", true, std::nullopt},
        {{"--info", "--release", "a.stl"}, "--release needs a pull direction: --draft x, y or z", false, std::nullopt},
        {{"--info", "--draft", "z", "--release-assembly", "--release", "a.stl", "b.stl"}, "", true, std::nullopt, true},
        {{"--info", "--draft", "z", "--release-assembly", "a.stl"}, "--release-assembly goes with --release", false,
         std::nullopt},
        {{"--view", "iso", "a.stl"}, "", false, StandardView::iso},
        {{"--view", "bottom"}, "", false, StandardView::bottom},
        {{"--view", "under", "a.stl"}, "--view takes top, bottom, front, back, left, right or iso", false, std::nullopt},
        {{"--view"}, "--view takes top, bottom, front, back, left, right or iso", false, std::nullopt},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) line += arg + " ";
        SCOPED_TRACE(line);
        const ParseResult r = parse_options(c.args);
        EXPECT_EQ(r.error, c.error);
        // Only lines the parser accepts have their settings compared; a refused line is judged by
        // its message alone.
        if (!c.error.empty()) continue;
        EXPECT_EQ(r.options.settings.draft_release, c.release);
        EXPECT_EQ(r.options.view, c.view);
        EXPECT_EQ(r.options.settings.release_assembly, c.assembly);
    }
}

// The size must be a whole number from 1 to 16384. That means 0, -128, 16385, "128px" and "" are
// all refused, as are an empty input or output name and any missing piece, all with one message.
// Anything beside the three arguments (another file, --info, --screenshot) gets the "alone"
// message instead.
TEST(Options, ThumbnailTakesASideAnInputAndAnOutputAndNothingElse) {
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: accepted
        int size;
    };
    const std::string takes = "--thumbnail takes SIZE (1 to 16384 pixels), the STL file and the PNG file to write";
    const std::string alone =
        "--thumbnail draws its one file alone; it cannot go with --info, --screenshot or other files";
    const Case cases[] = {
        {{"--thumbnail", "256", "in.stl", "out.png"}, "", 256},
        {{"--thumbnail", "1", "in.stl", "out.png"}, "", 1},
        {{"--thumbnail", "16384", "in.stl", "out.png"}, "", 16384},
        {{"--thumbnail", "0", "in.stl", "out.png"}, takes, 0},
        {{"--thumbnail", "-128", "in.stl", "out.png"}, takes, 0},
        {{"--thumbnail", "16385", "in.stl", "out.png"}, takes, 0},
        {{"--thumbnail", "128px", "in.stl", "out.png"}, takes, 0},
        {{"--thumbnail", "", "in.stl", "out.png"}, takes, 0},
        {{"--thumbnail", "128", "", "out.png"}, takes, 0},
        {{"--thumbnail", "128", "in.stl", ""}, takes, 0},
        {{"--thumbnail", "128", "in.stl"}, takes, 0},
        {{"--thumbnail"}, takes, 0},
        {{"--thumbnail", "128", "in.stl", "out.png", "other.stl"}, alone, 0},
        {{"--info", "--thumbnail", "128", "in.stl", "out.png"}, alone, 0},
        {{"--thumbnail", "128", "in.stl", "out.png", "--screenshot", "s.png"}, alone, 0},
    };
    for (const Case& c : cases) {
        std::string line;
        // Each argument is quoted in the trace so that an empty argument shows up as '' rather
        // than vanishing.
        for (const std::string& arg : c.args) line += "'" + arg + "' ";
        SCOPED_TRACE(line);
        const ParseResult r = parse_options(c.args);
        EXPECT_EQ(r.error, c.error);
        if (!c.error.empty()) continue;
        EXPECT_EQ(r.options.thumbnail_size, c.size);
        EXPECT_EQ(r.options.thumbnail_in, "in.stl");
        EXPECT_EQ(r.options.thumbnail_out, "out.png");
        // The thumbnail's input goes in thumbnail_in, not in the file list, which stays empty.
        EXPECT_TRUE(r.options.files.empty());
    }
}

// --repair takes the output first and the one input second. Naming the same path twice is refused
// with its own message, and a bare --repair gets a shorter message than one with a wrong count.
// --health with --json is accepted because --health turns on info. With --screenshot, info is off,
// so --json is refused.
TEST(Options, HealthIsAReportAndRepairTakesOneFileToAnother) {
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: accepted
    };
    const Case cases[] = {
        {{"--health", "a.stl", "b.stl"}, ""},
        {{"--health", "--json", "a.stl"}, ""},
        {{"--repair", "out.stl", "in.stl"}, ""},
        {{"--repair", "out.stl"}, "--repair takes the file to write and one STL file to mend, and no other command"},
        {{"--repair", "out.stl", "a.stl", "b.stl"},
         "--repair takes the file to write and one STL file to mend, and no other command"},
        {{"--repair", "out.stl", "--info", "a.stl"},
         "--repair takes the file to write and one STL file to mend, and no other command"},
        {{"--repair", "a.stl", "a.stl"}, "--repair never writes over the file it mends: name another file"},
        {{"--repair"}, "--repair takes the file to write and the STL file to mend"},
        {{"--health", "--screenshot", "p.png", "a.stl"}, ""},
        {{"--health", "--screenshot", "p.png", "--json", "a.stl"}, "--json goes with --info"},
        {{"--health", "--thumbnail", "64", "a.stl", "p.png"},
         "--thumbnail draws its one file alone; it cannot go with --info, --screenshot or other files"},
    };
    // As in the first table, the first and last arguments label a failing case.
    for (const Case& c : cases) {
        const ParseResult r = parse_options(c.args);
        EXPECT_EQ(r.error, c.error) << c.args[0] << " ... " << c.args.back();
    }
    const ParseResult h = parse_options({"--health", "a.stl"});
    EXPECT_TRUE(h.options.health);
    EXPECT_TRUE(h.options.info);
    // As a report, --health sets info and leaves the drawn health check off. The picture case
    // below flips both.
    EXPECT_FALSE(h.options.settings.health_check);
    // With a picture the problems are drawn instead of reported.
    const ParseResult picture = parse_options({"--health", "--screenshot", "p.png", "a.stl"});
    EXPECT_FALSE(picture.options.info);
    EXPECT_TRUE(picture.options.settings.health_check);
    // The output name is taken out of the file list: files holds only the file to mend.
    const ParseResult r = parse_options({"--repair", "out.stl", "in.stl"});
    EXPECT_EQ(r.options.repair_out, "out.stl");
    EXPECT_EQ(r.options.files, std::vector<std::string>{"in.stl"});
}

// The last --section decides the plane, and its own position or none: without one the plane
// goes through its own centre, whatever an earlier --section named.
TEST(Options, EachSectionOptionBringsItsOwnPosition) {
    // The first case shows the rule. "xy:5" then "zx" ends on the ZX plane with no position, so
    // the earlier 5 does not carry over to the later plane.
    struct Case {
        std::vector<std::string> args;
        std::int32_t axis;
        std::optional<float> position;
    };
    const Case cases[] = {
        {{"--section", "xy:5", "--section", "zx"}, SECTION_ZX, std::nullopt},
        {{"--section", "xy", "--section", "zx:2.5"}, SECTION_ZX, 2.5f},
        {{"--section", "yz:1", "--section", "yz:-3"}, SECTION_YZ, -3.0f},
    };
    for (const Case& c : cases) {
        const ParseResult r = parse_options(c.args);
        // args[3] is the value of the second --section, which serves as the case's label. ASSERT
        // stops the loop at the first parse error, since the fields after it would be meaningless.
        ASSERT_EQ(r.error, "") << c.args[3];
        EXPECT_EQ(r.options.settings.section_axis, c.axis) << c.args[3];
        EXPECT_EQ(r.options.section_position, c.position) << c.args[3];
    }
}

// --thickness takes a number above zero. "+2" is accepted, while 0, "nan" and a missing value are
// refused. --projected-area needs --draft. --pressure must be above zero and goes only with
// --projected-area. With --screenshot both options are accepted and draw instead of print.
TEST(Options, ThicknessAndProjectedAreaTakeTheirNumbersAndNeedTheirCompanions) {
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: accepted
    };
    const Case cases[] = {
        {{"--thickness", "1.5", "p.stl"}, ""},
        {{"--info", "--json", "--thickness", "+2", "p.stl"}, ""},
        {{"--json", "--draft", "z", "--projected-area", "--pressure", "45", "p.stl"}, ""},
        {{"--thickness", "0", "p.stl"}, "--thickness takes a wall thickness above 0"},
        {{"--thickness", "nan", "p.stl"}, "--thickness takes a wall thickness above 0"},
        {{"--thickness"}, "--thickness takes a wall thickness above 0"},
        {{"--projected-area", "p.stl"}, "--projected-area needs a pull direction: --draft x, y or z"},
        {{"--draft", "z", "--projected-area", "--pressure", "-3", "p.stl"}, "--pressure takes a pressure in MPa above 0"},
        {{"--draft", "z", "--pressure", "40", "p.stl"}, "--pressure goes with --projected-area"},
        // With a picture they draw the thickness map or the outline instead of printing.
        {{"--thickness", "1", "--screenshot", "a.png", "p.stl"}, ""},
        {{"--draft", "z", "--projected-area", "--screenshot", "a.png", "p.stl"}, ""},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) line += arg + " ";
        EXPECT_EQ(parse_options(c.args).error, c.error) << line;
    }
    // One line sets all three options at once, to check that the parsed numbers reach their
    // fields.
    const Options o = parse_options({"--draft", "y", "--projected-area", "--pressure", "45", "--thickness", "0.8", "p.stl"}).options;
    EXPECT_TRUE(o.projected_area);
    EXPECT_EQ(o.pressure, 45.0);
    EXPECT_EQ(o.thickness_limit, 0.8);
    // Without --pressure the projected area uses a pressure of 30.
    EXPECT_EQ(parse_options({"--draft", "z", "--projected-area", "p.stl"}).options.pressure, 30.0);
}

// A wrong command line: its one-line reason and where the full usage is, not the usage itself.
TEST(Options, AWrongCommandLineTellsItsReasonAndPointsToHelp) {
    // argv is built from mutable strings because the entry takes char pointers, and it ends in a
    // null pointer as a C argv does. The count of 2 leaves that null out.
    std::string program = "kelto", bogus = "--bogus";
    char* argv[] = {program.data(), bogus.data(), nullptr};
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(read_command_line(2, argv).has_value());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "kelto: unknown option: --bogus\nTry 'kelto --help' for the list of options.\n");
}

}  // namespace
}  // namespace kelto
