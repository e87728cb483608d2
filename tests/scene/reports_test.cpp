// The text reports of `kelto --info --draft ...` and `--section ...` on small fixtures.
#include "app/reports.h"

#include "app/json_report.h"

#include "model/model_store.h"
#include "mould_parts.h"
#include "scene_store_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace kelto {
namespace {

using test::box;
using test::Facet;
using test::SceneStore;

// Checks the text reports from print_reports, and the release part of the JSON from info_json,
// against expected output for small scenes built with the scene fixture or loaded from binary STL
// files written to a temporary directory. Each test fills Options to ask for the draft, section or
// release report and compares the whole text or searched lines. Report runs print_reports into a
// temporary file, sizes the string by ftell at the end of writing, rewinds and reads back, then
// trims the string to the bytes actually read.
std::string report(const Options& options, ModelStore& store) {
    std::FILE* f = std::tmpfile();
    print_reports(options, store, f);
    std::string text(static_cast<std::size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    const std::size_t got = std::fread(text.data(), 1, text.size(), f);
    std::fclose(f);
    text.resize(got);
    return text;
}

// Asks for the info output with a draft axis and whether the pull is reversed; every other setting
// keeps its default.
Options draft_options(std::int32_t axis, bool inverse) {
    Options o;
    o.info = true;
    o.settings.draft_axis = axis;
    o.settings.draft_inverse = inverse;
    return o;
}

// A 10-unit cube (facets of area 50: two on top, two below, eight walls), a small facet
// leaning 0.25 degrees into an undercut and a facet without a normal (area 0.5 each). The
// cube's bottom faces straight down the pull: the other half releases it, so the undercut
// holds the leaning facet alone.
void draft_fixture(SceneStore& s) {
    std::vector<Facet> f = box({0, 0, 0}, {10, 10, 10});
    // 0.25 degrees in radians; the normal (cos, 0, -sin) points just below horizontal, so against
    // +Z its draft is -0.25 and lands in the -0.50..+0.00 row.
    const float lean = 0.25f * 3.14159265f / 180.0f;
    f.push_back({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {std::cos(lean), 0.0f, -std::sin(lean)}});
    // An all-zero normal is counted in the no-normal row, not in any angle row.
    f.push_back({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}});
    s.add(f);
}

TEST(DraftReport, RowsFromTheTopOfTheScaleWithCountsAndAreaShares) {
    SceneStore s;
    draft_fixture(s);
    // Areas: 12 cube facets of 50 plus two of 0.5 give 601, so 100/601 = 16.64%, 400/601 = 66.56%
    // and 0.5/601 = 0.08%.
    EXPECT_EQ(report(draft_options(DRAFT_Z, false), *s.store),
              "draft Z: 14 facets\n"
              ">=+4.00               2  16.64%\n"
              "+3.50..+4.00          0   0.00%\n"
              "+3.00..+3.50          0   0.00%\n"
              "+2.50..+3.00          0   0.00%\n"
              "+2.00..+2.50          0   0.00%\n"
              "+1.50..+2.00          0   0.00%\n"
              "+1.00..+1.50          0   0.00%\n"
              "+0.50..+1.00          0   0.00%\n"
              "+0.00..+0.50          8  66.56%\n"
              "-0.50..+0.00          1   0.08%\n"
              "-1.00..-0.50          0   0.00%\n"
              "-1.50..-1.00          0   0.00%\n"
              "-2.00..-1.50          0   0.00%\n"
              "-2.50..-2.00          0   0.00%\n"
              "-3.00..-2.50          0   0.00%\n"
              "-3.50..-3.00          0   0.00%\n"
              "-4.00..-3.50          0   0.00%\n"
              "<=-4.00               2  16.64%\n"
              "no-normal             1   0.08%\n"
              "undercut: 1 facets, 0.08% of area\n");
}

TEST(DraftReport, InverseMeasuresAgainstTheReversedDirection) {
    SceneStore s;
    draft_fixture(s);
    const std::string text = report(draft_options(DRAFT_Z, true), *s.store);
    EXPECT_EQ(text.substr(0, text.find('\n')), "draft -Z: 14 facets");
    // Against -Z the leaning facet reads +0.25, joining the eight walls: 400.5/601 = 66.64%, and
    // nothing is left undercut.
    EXPECT_NE(text.find("\n+0.00..+0.50          9  66.64%\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nundercut: 0 facets, 0.00% of area\n"), std::string::npos) << text;
    // Against X the cube's two X faces are the only steep ones; walls and the rest are flat.
    const std::string x = report(draft_options(DRAFT_X, false), *s.store);
    EXPECT_EQ(x.substr(0, x.find('\n')), "draft X: 14 facets");
    // The leaning facet's normal is nearly +X, so it joins the two +X faces: 100.5/601 = 16.72%.
    EXPECT_NE(x.find("\n>=+4.00               3  16.72%\n"), std::string::npos) << x;
}

// An empty position asks for the centre of the scene's bounds along the section axis.
Options section_options(std::int32_t axis, std::optional<float> pos) {
    Options o;
    o.info = true;
    o.settings.section_axis = axis;
    o.section_position = pos;
    return o;
}

TEST(SectionReport, CentreByDefaultAndClampedIntoTheBounds) {
    SceneStore s;
    s.add(box({0, 0, 0}, {10, 10, 10}));
    s.add(box({20, 0, 0}, {22, 2, 8}));
    // The z range 0..10 gives 5; each box's four walls cut into two segments each, 8 per file,
    // with length 40 + 8 = 48.
    EXPECT_EQ(report(section_options(SECTION_XY, std::nullopt), *s.store),
              "section XY at 5.000000: 16 segments, length 48.000000\n"
              "file 0: 8 segments, rect (0.000000, 0.000000, 5.000000)-(10.000000, 10.000000, 5.000000)\n"
              "file 0 outline: 1 loops, 0 open chains, area 100.000000, perimeter 40.000000\n"
              "file 1: 8 segments, rect (20.000000, 0.000000, 5.000000)-(22.000000, 2.000000, 5.000000)\n"
              "file 1 outline: 1 loops, 0 open chains, area 4.000000, perimeter 8.000000\n");
    // 1e9 is clamped to the top of the bounds, 10, where only the cube's top rim lies; the bar, 8
    // tall, gives no segments and an all-zero rect.
    EXPECT_EQ(report(section_options(SECTION_XY, 1e9f), *s.store),
              "section XY at 10.000000: 4 segments, length 40.000000\n"
              "file 0: 4 segments, rect (0.000000, 0.000000, 10.000000)-(10.000000, 10.000000, 10.000000)\n"
              "file 0 outline: 1 loops, 0 open chains, area 100.000000, perimeter 40.000000\n"
              "file 1: 0 segments, rect (0.000000, 0.000000, 0.000000)-(0.000000, 0.000000, 0.000000)\n"
              "file 1 outline: 0 loops, 0 open chains, area 0.000000, perimeter 0.000000\n");
    // At the bottom faces the cut is the one just below them: nothing.
    const std::string bottom = report(section_options(SECTION_XY, -3.0f), *s.store);
    EXPECT_EQ(bottom.substr(0, bottom.find('\n')), "section XY at 0.000000: 0 segments, length 0.000000");
    // The centre of all loaded files along x is 11.
    EXPECT_EQ(report(section_options(SECTION_YZ, std::nullopt), *s.store).substr(0, 52),
              "section YZ at 11.000000: 0 segments, length 0.000000");
    const std::string zx = report(section_options(SECTION_ZX, 1.0f), *s.store);
    // At y = 1 both boxes are cut: the cube's outline is 40 long and the bar's 2 by 8 outline 20,
    // 60 in all.
    EXPECT_EQ(zx.substr(0, zx.find('\n')), "section ZX at 1.000000: 16 segments, length 60.000000") << zx;
}

// A binary STL of the facets, as a CAD export would write it.
void write_binary_stl(const std::string& path, const std::vector<Facet>& facets) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const char header[80] = "solid written as binary";  // binary despite the "solid" start
    std::fwrite(header, 1, sizeof header, f);
    const auto count = std::uint32_t(facets.size());
    // Binary layout: 80-byte header, a 32-bit facet count, then per facet 12 floats (normal first,
    // then the three corners) and a 16-bit attribute, 50 bytes each.
    std::fwrite(&count, 4, 1, f);
    for (const Facet& t : facets) {
        const float v[12] = {t.n.x, t.n.y, t.n.z, t.a.x, t.a.y, t.a.z, t.b.x, t.b.y, t.b.z, t.c.x, t.c.y, t.c.z};
        std::fwrite(v, 4, 12, f);
        const std::uint16_t attribute = 0;
        std::fwrite(&attribute, 2, 1, f);
    }
    std::fclose(f);
}

TEST(Reports, FilesLoadedByAddFile) {
    // The process id keeps each run's files in a directory of its own.
    const auto dir = std::filesystem::temp_directory_path() / ("kelto_reports_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string cube = (dir / "cube.stl").string(), bar = (dir / "bar.stl").string();
    write_binary_stl(cube, box({0, 0, 0}, {10, 10, 10}));
    write_binary_stl(bar, box({20, 0, 0}, {22, 2, 8}));
    RecordingUi ui;
    ModelStore store(ui);
    // Loaded through the real file path rather than the fixture, so the binary reader is part of
    // what is checked.
    ASSERT_TRUE(store.add_file(cube));
    ASSERT_TRUE(store.add_file(bar));

    Options o;
    o.settings.draft_axis = DRAFT_Z;
    o.settings.section_axis = SECTION_XY;
    const std::string text = report(o, store);
    EXPECT_EQ(text.substr(0, text.find('\n')), "draft Z: 24 facets");
    // Both tops face up the pull: (100 + 4) over 600 + 72 total area = 15.48%.
    EXPECT_NE(text.find("\n>=+4.00               4  15.48%\n"), std::string::npos) << text;
    // The section report follows the draft report's undercut line directly in the same output.
    EXPECT_NE(text.find("\nundercut: 0 facets, 0.00% of area\n"
                        "section XY at 5.000000: 16 segments, length 48.000000\n"
                        "file 0: 8 segments, rect (0.000000, 0.000000, 5.000000)-(10.000000, 10.000000, 5.000000)\n"
              "file 0 outline: 1 loops, 0 open chains, area 100.000000, perimeter 40.000000\n"
                        "file 1: 8 segments, rect (20.000000, 0.000000, 5.000000)-(22.000000, 2.000000, 5.000000)\n"
              "file 1 outline: 1 loops, 0 open chains, area 4.000000, perimeter 8.000000\n"),
              std::string::npos)
        << text;
    // Removes the temporary STL files and their directory.
    std::filesystem::remove_all(dir);
}

// The block with a side hole pulled along z: the hole's floor and ceiling (two facets each, 480
// of the 4888 units of area) cannot come out; a plain box beside it releases everything. The
// reversed pull names "-Z" and finds the same facets.
TEST(ReleaseReport, TrappedFacetsOverAllFilesAndPerFile) {
    SceneStore s;
    const test::MouldPart block = test::block_with_side_hole();
    std::vector<Facet> facets;
    for (std::size_t f = 0; f < block.size(); ++f) {
        const float* p = block.facets.data() + f * FLOATS_PER_FACET;
        facets.push_back({{p[0], p[1], p[2]}, {p[6], p[7], p[8]}, {p[12], p[13], p[14]}, {p[3], p[4], p[5]}});
    }
    s.add(test::box({50, 0, 0}, {60, 10, 10}));
    // The plain box is added first, so it is file 0 and the block is file 1.
    s.add(facets);
    Options o = draft_options(DRAFT_Z, false);
    o.settings.draft_release = true;
    // 480 trapped units over 5488 in all gives 8.75%.
    const std::string text = report(o, *s.store);
    // The release lines are the tail of the output, so everything from here is compared whole.
    const std::size_t at = text.find("release ");
    ASSERT_NE(at, std::string::npos) << text;
    // 4888 + the box's 600.
    EXPECT_EQ(text.substr(at), "release Z: 4 trapped facets, 8.75% of area\n"
                               "file 0: 0 trapped facets\n"
                               "file 1: 4 trapped facets\n");
    // The release section must come after the draft report's undercut line.
    EXPECT_LT(text.find("undercut:"), at) << "after the draft report";

    // Reversing the pull changes the axis name to -Z but traps the same four facets.
    o.settings.draft_inverse = true;
    const std::string inverse = report(o, *s.store);
    EXPECT_NE(inverse.find("release -Z: 4 trapped facets, 8.75% of area\nfile 0: 0 trapped facets\n"), std::string::npos);

    // The same numbers in the JSON document.
    const std::string json = info_json(o, *s.store);
    EXPECT_NE(json.find("\"release\": {\n    \"axis\": \"Z\",\n    \"inverse\": true,\n    \"assembly\": false,\n    \"trapped_facets\": 4,"),
              std::string::npos)
        << json;

    // With release turned off, neither the text nor the JSON has a release section.
    o.settings.draft_release = false;
    EXPECT_EQ(report(o, *s.store).find("release "), std::string::npos);
    EXPECT_EQ(info_json(o, *s.store).find("\"release\""), std::string::npos);
}

TEST(Reports, NothingAskedNothingPrinted) {
    SceneStore s;
    s.add(box({0, 0, 0}, {1, 1, 1}));
    // Default Options ask for no report, so the output is empty.
    EXPECT_EQ(report(Options{}, *s.store), "");
}

}  // namespace
}  // namespace kelto
