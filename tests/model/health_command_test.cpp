// `kelto --health` and `kelto --repair` on files written by the tests: the health line after the
// status lines, the JSON figures, the repaired file read back, and the files a repair must never
// touch or leave behind.
#include "app/health_command.h"
#include "app/info_command.h"
#include "model/stl_writer.h"
#include "stl_fixtures.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kelto::test {
namespace {

struct Outcome {
    int exit_code;
    std::string out, err;
};

// Starts capturing stdout and stderr before calling fn and collects both afterwards, so every line
// the command prints lands in the returned Outcome rather than on the test's own output.
template <class Fn>
Outcome captured(Fn fn) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int code = fn();
    return {code, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
}

// Turns on both info and health, so stdout holds the status lines first and the health lines after
// them, which is the order the first test checks.
Outcome health(const std::vector<std::string>& files, bool json = false) {
    Options o;
    o.info = o.health = true;
    o.json = json;
    o.files = files;
    return captured([&] { return run_info(o); });
}

Outcome repair(const std::string& out, const std::string& in) {
    Options o;
    o.repair_out = out;
    o.files = {in};
    return captured([&] { return run_repair(o); });
}

std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Drops facet 11 of the twelve-facet box, leaving one triangular hole: each of its three edges is
// now used by a single facet, hence "3 open edges, 1 holes" in the expected line.
std::vector<Facet> box_less_a_facet() {
    std::vector<Facet> b = box({0, 0, 0}, {1, 1, 1});
    b.erase(b.begin() + 11);
    return b;
}

// Swapping two corners of facet 4 reverses its winding, so the mesh stays closed but that facet
// faces the wrong way; the repair must turn it back.
std::vector<Facet> box_turned_facet() {
    std::vector<Facet> b = box({0, 0, 0}, {1, 1, 1});
    std::swap(b[4].v[1], b[4].v[2]);
    return b;
}

// The signed volume the facets of a binary STL file enclose.
double volume_of(const std::string& bytes) {
    std::uint32_t n = 0;
    std::memcpy(&n, bytes.data() + 80, 4);
    double v = 0.0;
    for (std::uint32_t i = 0; i < n; ++i) {
        float p[9];
        std::memcpy(p, bytes.data() + 84 + 50 * std::size_t{i} + 12, sizeof p);
        // The determinant of the three corners over six is the signed volume of the tetrahedron
        // they form with the origin; summed over a closed, outward-wound mesh it is the enclosed
        // volume, so a unit cube gives 1.0.
        v += (double(p[0]) * (double(p[4]) * p[8] - double(p[5]) * p[7]) -
              double(p[1]) * (double(p[3]) * p[8] - double(p[5]) * p[6]) +
              double(p[2]) * (double(p[3]) * p[7] - double(p[4]) * p[6])) / 6.0;
    }
    return v;
}

TEST(HealthCommand, PrintsAHealthLinePerFileAfterTheStatusLines) {
    TempDir dir;
    const std::string closed = dir.write("box.stl", binary_stl(box({0, 0, 0}, {1, 1, 1})));
    const std::string open = dir.write("open.stl", binary_stl(box_less_a_facet()));
    const Outcome r = health({closed, open});
    EXPECT_EQ(r.exit_code, 0);
    const std::string lines =
        "health file 0: 12 facets, 1 shells, 0 open edges, 0 holes, 0 non-manifold edges, 0 inconsistent edges, "
        "0 flipped facets, 0 degenerate facets, 0 duplicate facets, 0 intersecting facet pairs, closed\n"
        "health file 1: 11 facets, 1 shells, 3 open edges, 1 holes, 0 non-manifold edges, 0 inconsistent edges, "
        "0 flipped facets, 0 degenerate facets, 0 duplicate facets, 0 intersecting facet pairs, open\n";
    // Guards the substr below, whose start would otherwise underflow when the output is shorter
    // than the expected lines.
    ASSERT_GE(r.out.size(), lines.size());
    EXPECT_EQ(r.out.substr(r.out.size() - lines.size()), lines);
    EXPECT_EQ(r.out.find("[ 選択ファイル ]"), 0u);

    HealthReport big;
    big.facets = 1234567;
    big.open_edges = 1000;
    // 1234567 is printed as 1,234,567 and 1000 as 1,000; fields left unset show as 0, as the "0
    // shells" shows.
    EXPECT_EQ(health_line(3, big).substr(0, 52), "health file 3: 1,234,567 facets, 0 shells, 1,000 ope");

    const Outcome j = health({open}, true);
    const nlohmann::json doc = nlohmann::json::parse(j.out);
    const nlohmann::json& h = doc.at("health").at(0);
    EXPECT_EQ(h.at("facets"), 11);
    EXPECT_EQ(h.at("open_edges"), 3);
    EXPECT_EQ(h.at("holes"), 1);
    EXPECT_EQ(h.at("closed"), false);
}

TEST(HealthCommand, RepairClosesTheBoxLessAFacetAndTheBoxWithAFacetTurned) {
    TempDir dir;
    for (const auto& [name, facets] : {std::pair{"open", box_less_a_facet()}, std::pair{"turned", box_turned_facet()}}) {
        SCOPED_TRACE(name);
        const std::string in = dir.write(std::string(name) + ".stl", binary_stl(facets));
        const std::string out = (dir.path() / (std::string(name) + "-repaired.stl")).string();
        const std::string before = bytes_of(in);
        const Outcome r = repair(out, in);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        // Both inputs come back with 12 facets: the hole is filled with one facet, and the turned
        // facet is kept rather than dropped.
        EXPECT_NE(r.out.find("repair: wrote " + out + " (12 facets)\n"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("still open"), std::string::npos);
        EXPECT_EQ(bytes_of(in), before);
        const std::string written = bytes_of(out);
        // 84 header and count bytes plus 12 records of 50 bytes gives 684.
        ASSERT_EQ(written.size(), 84u + 12 * 50);
        EXPECT_NEAR(volume_of(written), 1.0, 1e-6);
        const Outcome again = health({out});
        EXPECT_NE(again.out.find("0 inconsistent edges, 0 flipped facets, 0 degenerate facets, 0 duplicate facets, "
                                 "0 intersecting facet pairs, closed\n"),
                  std::string::npos)
            << again.out;
    }
}

TEST(HealthCommand, RepairSaysWhatStaysOpenAndNeverTouchesItsInput) {
    TempDir dir;
    // Two boxes on one edge: the non-manifold edge is no hole; the repair cannot close it.
    std::vector<Facet> two = box({0, 0, 0}, {1, 1, 1});
    for (const Facet& f : box({1, 1, 0}, {2, 2, 1})) two.push_back(f);
    const std::string in = dir.write("two.stl", binary_stl(two));
    const Outcome r = repair((dir.path() / "two-repaired.stl").string(), in);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("two-repaired.stl is still open: 0 open edges in 0 holes, 1 non-manifold edges"),
              std::string::npos)
        << r.out;

    const std::string before = bytes_of(in);
    // The "." spelling names the input through a different string, so the refusal has to come from
    // comparing files rather than path texts.
    const Outcome same = repair((dir.path() / "." / "two.stl").string(), in);
    EXPECT_EQ(same.exit_code, 1);
    EXPECT_NE(same.err.find("never writes over"), std::string::npos);
    EXPECT_EQ(bytes_of(in), before);

    const Outcome nowhere = repair((dir.path() / "missing" / "out.stl").string(), in);
    EXPECT_EQ(nowhere.exit_code, 1);
    EXPECT_NE(nowhere.err.find("cannot write"), std::string::npos);
}

TEST(StlWriter, ReplacesAFileWholeAndLeavesNothingBehindWhenItCannot) {
    TempDir dir;
    // Six floats per corner, position then normal: corners (0,0,0), (1,0,0) and (0,1,0), each with
    // normal (0,0,1). The writer puts the normal first, so record[2] is its z, record[6] the
    // second corner's x and record[10] the third corner's y.
    const std::vector<float> facet = {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1};
    const std::string path = dir.write("old.stl", "old contents");
    std::string error;
    ASSERT_TRUE(write_binary_stl(path, facet.data(), 1, "header", error)) << error;
    const std::string b = bytes_of(path);
    // 84 bytes of header and count plus one 50-byte record.
    ASSERT_EQ(b.size(), 134u);
    EXPECT_EQ(b.substr(0, 6), "header");
    float record[12];
    std::memcpy(record, b.data() + 84, sizeof record);
    EXPECT_EQ(record[2], 1.0f);  // the normal first
    EXPECT_EQ(record[6], 1.0f);  // then the corners
    EXPECT_EQ(record[10], 1.0f);

    // A folder in the way is refused and stays; no temporary file is left in either case.
    std::filesystem::create_directory(dir.path() / "folder.stl");
    EXPECT_FALSE(write_binary_stl((dir.path() / "folder.stl").string(), facet.data(), 1, "", error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "folder.stl"));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    // Only old.stl and folder.stl remain: the successful write and the refused one both left no
    // extra entry.
    EXPECT_EQ(entries, 2u);
}

}  // namespace
}  // namespace kelto::test
