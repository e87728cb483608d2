// Pictures of the health check: `kelto --health --screenshot` draws each file's problems over the
// part, in the window and without a display alike (the same PNG byte for byte), under the
// validation layer. The parts are seen from above (--view top) in a 300 x 300 picture, so where a
// problem lands is known: the box 10 x 6 x 4 spans 300 / 1.4 = 214 pixels across, centred.
//
//      +---------------------------+        top face, seen from above
//      | \  facet 11          C3   |        C1 (150, 150): the centre, on the diagonal
//      |    \                      |        C2 (96, 118):  inside facet 11 (x 2.5, y 4.5)
//      |  C2    \ C1               |        C3 (204, 182): inside facet 10 (x 7.5, y 1.5)
//      |           \      C3       |
//      |   facet 10   \            |
//      +---------------------------+
//
// With facet 11 left out, the hole's three open edges are red lines, one along the diagonal
// through C1. With facet 10 turned round (facing into the box, so culled like a back face), it is
// tinted light blue, unlit: C3 is that colour exactly.
#include "screenshot_png.h"
#include "tests/model/stl_fixtures.h"

#include "render/trace.h"
#include "scene/health_overlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelto::test {
namespace {

struct KeltoRun {
    int exit_code = -1;
    std::string output;
};

// Runs kelto under the validation layer, with the test display or none.
KeltoRun run_kelto(const TempDir& dir, std::vector<std::string> args, bool display) {
    const std::string log = (dir.path() / "kelto.log").string();
    args.insert(args.begin(), KELTO_EXE);
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        setenv("KELTO_NONINTERACTIVE", "1", 1);
        if (!trace_enabled) setenv("VK_INSTANCE_LAYERS", "VK_LAYER_KHRONOS_validation", 1);
        if (!display) unsetenv("DISPLAY");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(KELTO_EXE, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    KeltoRun run;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}

bool validation_reported(const std::string& output) {
    return output.find("Validation Error") != std::string::npos || output.find("VUID-") != std::string::npos;
}

std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

Rgb8 rgb8(const std::array<float, 3>& c) {
    return {static_cast<int>(std::lround(c[0] * 255)), static_cast<int>(std::lround(c[1] * 255)),
            static_cast<int>(std::lround(c[2] * 255))};
}

// The picture of `part` from above, with or without --health, in the window and offscreen; both
// must be the same PNG.
Picture top_view(const TempDir& dir, const std::string& part, bool health) {
    std::string first;
    Picture picture;
    for (const bool display : {true, false}) {
        SCOPED_TRACE(display ? "test display" : "no DISPLAY");
        const auto png = dir.path() / "shot.png";
        std::filesystem::remove(png);
        std::vector<std::string> args = {"--size", "300x300", "--view", "top", "--no-coordinate", "--bounding", "none"};
        if (health) args.push_back("--health");
        args.insert(args.end(), {"--screenshot", png.string(), part});
        const KeltoRun run = run_kelto(dir, args, display);
        EXPECT_EQ(run.exit_code, 0) << run.output;
        EXPECT_FALSE(validation_reported(run.output)) << run.output;
        const std::string bytes = read_bytes(png);
        if (first.empty()) {
            first = bytes;
            EXPECT_TRUE(read_png(png.string(), picture));
        } else {
            EXPECT_TRUE(bytes == first) << "the offscreen PNG differs from the windowed one";
        }
    }
    return picture;
}

TEST(HealthPicture, AHoleIsOutlinedInRedAndAFlippedFacetTinted) {
    TempDir dir;
    std::vector<Facet> open = box({0, 0, 0}, {10, 6, 4});
    open.pop_back();  // facet 11
    std::vector<Facet> flipped = box({0, 0, 0}, {10, 6, 4});
    std::swap(flipped[10].v[1], flipped[10].v[2]);
    const std::string open_stl = dir.write("open.stl", binary_stl(open));
    const std::string flipped_stl = dir.write("flipped.stl", binary_stl(flipped));
    const Rgb8 red = rgb8(HEALTH_OPEN_COLOUR), blue = rgb8(HEALTH_FLIPPED_COLOUR);

    const Picture hole = top_view(dir, open_stl, true);
    ASSERT_EQ(hole.width, 300);
    // The diagonal edge through the centre, three pixels wide: red on and beside it.
    for (const auto& [x, y] : {std::pair{150, 150}, std::pair{151, 150}, std::pair{150, 151}, std::pair{149, 150}})
        EXPECT_EQ(hole.at(x, y), red) << x << ", " << y;
    EXPECT_NE(hole.at(96, 118), red);  // through the hole, well away from its edges
    const Picture plain_hole = top_view(dir, open_stl, false);
    EXPECT_NE(plain_hole.at(150, 150), red);

    const Picture turned = top_view(dir, flipped_stl, true);
    EXPECT_LE(channel_distance(turned.at(204, 182), blue), 1);
    EXPECT_GT(channel_distance(turned.at(96, 118), blue), 40);  // facet 11 is sound and lit
    const Picture plain_turned = top_view(dir, flipped_stl, false);
    EXPECT_GT(channel_distance(plain_turned.at(204, 182), blue), 40);
}

}  // namespace
}  // namespace kelto::test
