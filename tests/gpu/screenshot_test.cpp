// `kelto --size 400x400 --screenshot out.png ... fixture.stl` as a user runs it, on the test
// display with the validation layer: the saved picture is
// read back and checked at pixels whose colour is computed here — the lit colour from the C++
// lighting reference, the draft colours and gradation-bar stops from the draft scale, the ghost
// as the lit colour blended at alpha 0.1 over white, the section outline and logo colours — and
// at pixels that must stay white. Every run must be free of validation messages.
#include "screenshot_png.h"

#include "interact/camera.h"
#include "render/trace.h"
#include "render/uniforms.h"
#include "scene/draft.h"
#include "scene/release.h"
#include "scene/section_cap.h"
#include "support/lighting_oracle.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using kelto::test::channel_distance;
using kelto::test::Picture;
using kelto::test::Rgb8;

constexpr int SIZE = 400;  // the view is SIZE x SIZE pixels
const Rgb8 WHITE{255, 255, 255};
const Rgb8 SECTION_LINE{255, 30, 30};
const Rgb8 LOGO{51, 102, 255};            // (0.2, 0.4, 1.0)
const glm::dvec4 FILE_0_COLOUR{88.0 / 255, 144.0 / 255, 216.0 / 255, 1.0 / 255};  // palette entry 0

struct Facet {
    glm::vec3 normal;
    glm::vec3 v[3];
};

void write_binary_stl(const std::string& path, const std::vector<Facet>& facets) {
    std::ofstream out(path, std::ios::binary);
    const char header[80] = "screenshot test fixture";
    out.write(header, sizeof header);
    const std::uint32_t count = static_cast<std::uint32_t>(facets.size());
    out.write(reinterpret_cast<const char*>(&count), 4);
    for (const Facet& f : facets) {
        const float record[12] = {f.normal.x, f.normal.y, f.normal.z, f.v[0].x, f.v[0].y, f.v[0].z,
                                  f.v[1].x,   f.v[1].y,   f.v[1].z,   f.v[2].x, f.v[2].y, f.v[2].z};
        out.write(reinterpret_cast<const char*>(record), sizeof record);
        const std::uint16_t attribute = 0;
        out.write(reinterpret_cast<const char*>(&attribute), 2);
    }
}

Facet facet(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    return {glm::normalize(glm::cross(b - a, c - a)), {a, b, c}};
}

// Two counter-clockwise triangles (seen from +Z) over an axis-aligned square at depth z; their
// shared edge runs from (x0, y0) to (x1, y1) when `main_diagonal`, else from (x1, y0) to (x0, y1).
std::vector<Facet> square(float x0, float y0, float x1, float y1, float z, bool main_diagonal) {
    const glm::vec3 a{x0, y0, z}, b{x1, y0, z}, c{x1, y1, z}, d{x0, y1, z};
    if (main_diagonal) return {facet(a, b, c), facet(a, c, d)};
    return {facet(b, c, d), facet(b, d, a)};
}

// An axis-aligned box with outward normals.
std::vector<Facet> box(float h) {
    std::vector<Facet> f;
    const glm::vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                            {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    const int quads[6][4] = {{4, 5, 6, 7}, {1, 0, 3, 2}, {5, 1, 2, 6}, {0, 4, 7, 3}, {7, 6, 2, 3}, {0, 1, 5, 4}};
    for (const auto& q : quads) {
        f.push_back(facet(p[q[0]], p[q[1]], p[q[2]]));
        f.push_back(facet(p[q[0]], p[q[2]], p[q[3]]));
    }
    return f;
}

// ---- Running kelto --------------------------------------------------------------------------

struct Shot {
    int exit_code = -1;
    std::string output;  // stdout and stderr together
    Picture picture;
};

bool validation_reported(const std::string& output) {
    return output.find("Validation Error") != std::string::npos ||
           output.find("Validation Warning") != std::string::npos ||
           output.find("VUID-") != std::string::npos || output.find("SYNC-") != std::string::npos;
}

std::string temp_path(const std::string& name) {
    return testing::TempDir() + "kelto_shot_" + std::to_string(getpid()) + "_" + name;
}

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes the fixture, runs kelto on it with `options` (and `environment` added) and reads the
// picture back.
Shot take_screenshot(const std::string& name, const std::vector<Facet>& fixture, std::vector<std::string> options,
                     const std::vector<std::string>& environment = {}) {
    const std::string stl = temp_path(name + ".stl");
    const std::string png = temp_path(name + ".png");
    const std::string log = temp_path(name + ".log");
    write_binary_stl(stl, fixture);
    std::remove(png.c_str());

    std::vector<std::string> args = {KELTO_EXE, "--size", std::to_string(SIZE) + "x" + std::to_string(SIZE),
                                     "--screenshot", png};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(stl);

    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        putenv(strdup("KELTO_NONINTERACTIVE=1"));
        // Trace builds turn the layer on themselves.
        if (!kelto::trace_enabled) putenv(strdup("VK_INSTANCE_LAYERS=VK_LAYER_KHRONOS_validation"));
        putenv(strdup("VK_LAYER_ENABLES=VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT"));
        for (const std::string& e : environment) putenv(strdup(e.c_str()));
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(KELTO_EXE, argv.data());
        _exit(127);
    }
    Shot shot;
    const auto end = std::chrono::steady_clock::now() + 120s;  // lavapipe under the layer is slow
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            status = -1;
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    shot.exit_code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    shot.output = read_text(log);
    kelto::test::read_png(png, shot.picture);
    for (const std::string& p : {stl, png, log}) std::remove(p.c_str());
    return shot;
}

// The run ended well and the picture is the view's size.
void expect_clean_run(const Shot& shot) {
    EXPECT_EQ(shot.exit_code, 0) << shot.output;
    EXPECT_FALSE(validation_reported(shot.output)) << shot.output;
    ASSERT_EQ(shot.picture.width, SIZE);
    ASSERT_EQ(shot.picture.height, SIZE);
}

// ---- Where things land and what colour they get ---------------------------------------------

// The camera after the fit of the first frame, and the uniform block the shaders read.
struct Scene {
    kelto::Camera camera;
    kelto::UniformData uniforms;

    explicit Scene(const std::vector<Facet>& fixture) {
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (const Facet& f : fixture)
            for (const glm::vec3& v : f.v) {
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
        const glm::vec3 centre = (lo + hi) * 0.5f;
        const glm::vec3 extent = hi - lo;
        kelto::CameraBounds bounds;
        bounds.file_count = 1;
        bounds.centre = {centre.x, centre.y, centre.z};
        bounds.max_size = std::max({extent.x, extent.y, extent.z});
        kelto::camera_resize(camera, bounds, SIZE, SIZE, true);
        kelto::UniformDataCoordinate triad;
        kelto::update_uniform_blocks(camera, uniforms, triad);
    }

    // Window pixel coordinates (x right, y down, pixel centres at +0.5) of a model point.
    glm::dvec2 screen(glm::vec3 p) const {
        const glm::vec4 clip = uniforms.mvp * glm::vec4(p, 1.0f);
        return {(clip.x / clip.w + 1.0) * 0.5 * SIZE, (clip.y / clip.w + 1.0) * 0.5 * SIZE};
    }

    // The lit colour at the centre of pixel (x, y) of a facet drawn with `colour`: the reference lit
    // at the facet's point under that pixel (weights corrected for perspective), clamped as the
    // colour attachment does.
    glm::dvec4 lit_at(const Facet& f, glm::dvec4 colour, int x, int y, bool back = false) const {
        const glm::dvec2 a = screen(f.v[0]), b = screen(f.v[1]), c = screen(f.v[2]);
        const glm::dvec2 p{x + 0.5, y + 0.5};
        const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        const double wb = ((p.x - a.x) * (c.y - a.y) - (c.x - a.x) * (p.y - a.y)) / area;
        const double wc = ((b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y)) / area;
        const double w[3] = {1.0 - wb - wc, wb, wc};
        glm::dvec3 point(0.0);
        double total = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double over_w = w[k] / (uniforms.mvp * glm::vec4(f.v[k], 1.0f)).w;
            point += over_w * glm::dvec3(f.v[k]);
            total += over_w;
        }
        const glm::dvec4 sum = kelto::oracle::lit_colour(uniforms, colour, point / total, f.normal, back);
        return glm::clamp(sum, 0.0, 1.0);
    }
};

Rgb8 to_rgb8(glm::dvec3 c) {
    return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
            static_cast<int>(std::lround(c.b * 255))};
}
Rgb8 to_rgb8(kelto::Rgb c) { return to_rgb8(glm::dvec3(c.r, c.g, c.b)); }

// The pixel of the 3 x 3 block around (x, y) nearest to `want` — for thin lines, whose
// rasterised pixels may sit one off the computed position.
Rgb8 nearest_around(const Picture& picture, int x, int y, Rgb8 want) {
    Rgb8 best = picture.at(x, y);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (picture.contains(x + dx, y + dy) && channel_distance(picture.at(x + dx, y + dy), want) < channel_distance(best, want))
                best = picture.at(x + dx, y + dy);
    return best;
}

constexpr int TOLERANCE = 3;  // of 255, for computed colours

#define EXPECT_PIXEL_NEAR(picture, x, y, want)                                                          \
    EXPECT_LE(channel_distance((picture).at((x), (y)), (want)), TOLERANCE)                               \
        << "pixel (" << (x) << ", " << (y) << ") is (" << (picture).at((x), (y)).r << ", "               \
        << (picture).at((x), (y)).g << ", " << (picture).at((x), (y)).b << "), want (" << (want).r << ", " \
        << (want).g << ", " << (want).b << ")"

// The product text at the bottom left: somewhere in full logo colour, and every pixel there
// either white or the logo colour blended over white (blue stays 255, green falls by 3/4 of red).
void expect_logo(const Picture& picture) {
    int full = 0;
    for (int y = SIZE - 50; y < SIZE; ++y)
        for (int x = 0; x < 300; ++x) {
            const Rgb8 p = picture.at(x, y);
            if (channel_distance(p, LOGO) <= 2) ++full;
            if (p == WHITE) continue;
            EXPECT_GE(p.b, 253) << x << ", " << y;
            EXPECT_NEAR(255 - p.g, 0.75 * (255 - p.r), 3.0) << x << ", " << y;
        }
    EXPECT_GT(full, 10);
}

// ---- The pictures ---------------------------------------------------------------------------

// Shading, front view: one triangle facing the viewer, lit; white around it; the logo.
//
//   +--------------------------+
//   |          /\              |
//   |         /  \   lit       |
//   |        /____\            |
//   | Kelto ver.0.80           |
//   +--------------------------+
TEST(Screenshot, ShadedFacetHasTheLitColourOnWhite) {
    const Facet triangle = facet({-50, -40, 0}, {50, -40, 0}, {0, 50, 0});
    const std::vector<Facet> fixture{triangle};
    const Shot shot = take_screenshot("shading", fixture, {"--display", "shading", "--bounding", "none"});
    expect_clean_run(shot);
    const Picture& p = shot.picture;
    const Scene scene(fixture);

    for (glm::vec3 inside : {glm::vec3(0, 0, 0), glm::vec3(-25, -30, 0), glm::vec3(20, -20, 0), glm::vec3(0, 30, 0)}) {
        const glm::dvec2 s = scene.screen(inside);
        const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
        EXPECT_PIXEL_NEAR(p, x, y, to_rgb8(glm::dvec3(scene.lit_at(triangle, FILE_0_COLOUR, x, y))));
    }
    for (glm::ivec2 corner : {glm::ivec2(SIZE - 3, 3), glm::ivec2(SIZE - 3, SIZE - 3), glm::ivec2(SIZE / 2, SIZE - 3)})
        EXPECT_EQ(p.at(corner.x, corner.y), WHITE);
    // Outside the triangle, just beside its slanted edges.
    for (glm::vec3 outside : {glm::vec3(-35, 20, 0), glm::vec3(35, 20, 0)}) {
        const glm::dvec2 s = scene.screen(outside);
        EXPECT_EQ(p.at(static_cast<int>(s.x), static_cast<int>(s.y)), WHITE);
    }
    expect_logo(p);
}

// Back faces in red: the same triangle wound the other way shows its back, lit with the
// reversed normal in (1, 0, 0, 0).
TEST(Screenshot, BackFaceInRedIsLitWithTheReversedNormal) {
    const Facet back = facet({-50, -40, 0}, {0, 50, 0}, {50, -40, 0});  // normal -Z, away from the viewer
    const std::vector<Facet> fixture{back};
    const Shot hidden = take_screenshot("back_hidden", fixture, {"--bounding", "none", "--no-coordinate"});
    const Shot red = take_screenshot("back_red", fixture, {"--backface", "red", "--bounding", "none", "--no-coordinate"});
    expect_clean_run(hidden);
    expect_clean_run(red);
    const Scene scene(fixture);
    const glm::dvec2 s = scene.screen({0, 0, 0});
    const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
    EXPECT_EQ(hidden.picture.at(x, y), WHITE);
    EXPECT_PIXEL_NEAR(red.picture, x, y, to_rgb8(glm::dvec3(scene.lit_at(back, {1, 0, 0, 0}, x, y, true))));
}

// Hidden lines removed: a small square in front of a larger one. The far square's diagonal
// shows outside the near square and disappears behind it; the near square's diagonal shows.
//
//   +-----------------------+
//   |                    /  |   far diagonal, visible
//   |        +-----+   /    |
//   |        | \   |        |   near square: its own diagonal visible,
//   |        |   \ |        |   the far diagonal hidden behind it
//   |        +-----+        |
//   |  /                    |
//   +-----------------------+
TEST(Screenshot, HiddenLineModeRemovesEdgesBehindFacets) {
    std::vector<Facet> fixture = square(-50, -50, 50, 50, -10, true);
    for (const Facet& f : square(-20, -20, 20, 20, 10, false)) fixture.push_back(f);
    const Shot shot = take_screenshot("hlr", fixture, {"--display", "hlr", "--bounding", "none", "--no-coordinate"});
    expect_clean_run(shot);
    const Picture& p = shot.picture;
    const Scene scene(fixture);
    const glm::dvec4 w6{88 * 0.6 / 255, 144 * 0.6 / 255, 216 * 0.6 / 255, 1.0 / 255};

    struct Case {
        const char* what;
        glm::vec3 point;  // on an edge
        const Facet* lit_by;  // the facet whose edge it is, or null when the edge must be hidden
    } cases[] = {
        {"far diagonal, uncovered", {35, 35, -10}, &fixture[0]},
        {"far diagonal, uncovered, other end", {-38, -38, -10}, &fixture[0]},
        {"near diagonal", {10, -10, 10}, &fixture[2]},
        {"far diagonal behind the near square", {10, 10, -10}, nullptr},
        {"far diagonal behind the near square, other side", {-8, -8, -10}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const glm::dvec2 s = scene.screen(c.point);
        const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
        if (!c.lit_by) {
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) EXPECT_EQ(p.at(x + dx, y + dy), WHITE) << dx << ", " << dy;
            continue;
        }
        const Rgb8 want = to_rgb8(glm::dvec3(scene.lit_at(*c.lit_by, w6, x, y)));
        EXPECT_LE(channel_distance(nearest_around(p, x, y, want), want), 4);
    }
    // Inside the squares, off every edge: the white fill.
    for (glm::vec3 fill : {glm::vec3(-5, 12, 10), glm::vec3(30, -30, -10)}) {
        const glm::dvec2 s = scene.screen(fill);
        EXPECT_EQ(p.at(static_cast<int>(s.x), static_cast<int>(s.y)), WHITE);
    }
}

// Draft colouring against +Y, shading mode: a facet facing the viewer stands at 0 degrees
// (red), one tilted 2 degrees towards +Y is green; the gradation bar at the top right shows the
// scale, stop after stop, from row 40 down in 16 segments of (350 - 40) / 16 rows.
//
//   +---------------------[bar]+
//   |   red  |  green      |  | |
//   |        |             |  | |
//   +--------------------------+
// The release check on screen, seen from above: a facet facing the pull under a roof is painted
// magenta over its draft colour, one with nothing above it keeps the colour it has without the
// check. The roof faces down, a hidden back face from above.
TEST(Screenshot, TrappedFacetsAreMagentaOverTheDraftColours) {
    std::vector<Facet> fixture = square(-40, -10, -10, 10, 0, true);               // under the roof
    for (const Facet& f : square(10, -10, 40, 10, 0, true)) fixture.push_back(f);  // open to the sky
    for (const Facet& f : square(-40, -10, -10, 10, 10, true)) fixture.push_back(facet(f.v[0], f.v[2], f.v[1]));
    const std::vector<std::string> options = {"--display", "shading", "--draft", "z", "--bounding", "none", "--no-coordinate"};
    std::vector<std::string> with_check = options;
    with_check.push_back("--release");
    const Shot plain = take_screenshot("release_off", fixture, options);
    const Shot checked = take_screenshot("release_on", fixture, with_check);
    expect_clean_run(plain);
    expect_clean_run(checked);
    const Scene scene(fixture);
    const glm::dvec2 under = scene.screen({-25, 0, 0});
    const glm::dvec2 open = scene.screen({25, 0, 0});
    const int ux = static_cast<int>(under.x), uy = static_cast<int>(under.y);
    const int ox = static_cast<int>(open.x), oy = static_cast<int>(open.y);
    EXPECT_PIXEL_NEAR(checked.picture, ux, uy, to_rgb8(kelto::RELEASE_TRAPPED_COLOUR));
    EXPECT_PIXEL_NEAR(plain.picture, ux, uy, plain.picture.at(ox, oy));
    EXPECT_EQ(checked.picture.at(ox, oy), plain.picture.at(ox, oy));
    EXPECT_NE(plain.picture.at(ox, oy), to_rgb8(kelto::RELEASE_TRAPPED_COLOUR));
}

TEST(Screenshot, DraftColoursAndGradationBar) {
    const float tilt = glm::radians(2.0f);
    // Right half: rises towards the viewer going down, so its normal leans towards +Y.
    const float dz = 80.0f * std::tan(tilt);
    std::vector<Facet> fixture = square(-50, -40, -5, 40, 0, true);
    for (const Facet& f : square(5, -40, 50, 40, 0, true)) {
        Facet g = f;
        for (glm::vec3& v : g.v) v.z = (40.0f - v.y) / 80.0f * dz;
        g = facet(g.v[0], g.v[1], g.v[2]);
        fixture.push_back(g);
    }
    ASSERT_NEAR(glm::degrees(std::asin(fixture[2].normal.y)), 2.0, 1e-4);
    const Shot shot = take_screenshot("draft", fixture, {"--display", "shading", "--draft", "y", "--bounding", "none", "--no-coordinate"});
    expect_clean_run(shot);
    const Picture& p = shot.picture;
    const Scene scene(fixture);

    const glm::dvec2 left = scene.screen({-25, 0, 0});
    const glm::dvec2 right = scene.screen({25, 0, dz / 2});
    EXPECT_PIXEL_NEAR(p, static_cast<int>(left.x), static_cast<int>(left.y), to_rgb8(kelto::DRAFT_STOPS[8]));
    EXPECT_PIXEL_NEAR(p, static_cast<int>(right.x), static_cast<int>(right.y), to_rgb8(kelto::DRAFT_STOPS[4]));

    // The bar: columns 0..8 of a 90 x 350 viewport at the top right; segment k from row y_k
    // (stop k) to row y_(k+1) (stop k + 1), red at the foot of segment 7, the muted red at the top of 8.
    const int column = SIZE - 90 + 4;
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE("segment " + std::to_string(k));
        const double top_row = 40.0 + (350.0 - 40.0) * k / 16.0;
        const double rows = (350.0 - 40.0) / 16.0;
        const kelto::Rgb top = k == 8 ? kelto::DRAFT_STOP_8_LOWER : kelto::DRAFT_STOPS[k];
        const kelto::Rgb bottom = kelto::DRAFT_STOPS[k + 1];
        for (int row : {static_cast<int>(top_row) + 1, static_cast<int>(top_row + rows / 2), static_cast<int>(top_row + rows) - 1}) {
            const double f = (row + 0.5 - top_row) / rows;
            const glm::dvec3 want = glm::dvec3(top.r, top.g, top.b) * (1.0 - f) + glm::dvec3(bottom.r, bottom.g, bottom.b) * f;
            EXPECT_PIXEL_NEAR(p, column, row, to_rgb8(want));
        }
    }
    // Above the bar, and left of it above the model: white.
    EXPECT_EQ(p.at(column, 20), WHITE);
    EXPECT_EQ(p.at(SIZE - 90 - 3, 60), WHITE);
    expect_logo(p);
}

// A section parallel to XY through a box, front view: the front face lies in the removed half
// and shows as a faint ghost; through it one sees the cut face, filled flat in a darker tone of
// the part's colour (CAP_TONE of it, unlit), which hides the box's far face behind it. The cut's
// outline, seen face on, runs round the box in the section colour.
//
//   +--------------------+
//   |   +============+   |   == outline (255, 30, 30)
//   |   |###ghost#####   |   ## the cap, under the ghost
//   |   +============+   |
//   +--------------------+
TEST(Screenshot, SectionShowsTheGhostOfTheRemovedHalfAndTheOutline) {
    const std::vector<Facet> fixture = box(40);
    const Shot shot = take_screenshot("section", fixture, {"--display", "shading", "--section", "xy:10", "--bounding", "none", "--no-coordinate"});
    expect_clean_run(shot);
    const Picture& p = shot.picture;
    const Scene scene(fixture);

    // The front face (z = +40) is fixture[0] and [1]; the far face (z = -40) fixture[2] and [3].
    const glm::dvec4 ghost{88.0 / 255, 144.0 / 255, 216.0 / 255, 0.1};
    struct {
        glm::vec2 point;
        const Facet& front;  // the triangles under it
        const Facet& far;
    } inside[] = {{{20, -25}, fixture[0], fixture[2]}, {{-30, 10}, fixture[1], fixture[2]}, {{25, 30}, fixture[1], fixture[3]}};
    for (const auto& c : inside) {
        const glm::dvec2 s = scene.screen({c.point, 40});
        const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
        const glm::dvec3 cap = glm::dvec3(FILE_0_COLOUR) * double(kelto::CAP_TONE);
        const glm::dvec3 front(scene.lit_at(c.front, ghost, x, y));
        EXPECT_PIXEL_NEAR(p, x, y, to_rgb8(front * 0.1 + cap * 0.9));
    }
    for (glm::vec3 on_outline : {glm::vec3(-40, 0, 10), glm::vec3(40, 15, 10), glm::vec3(0, 40, 10), glm::vec3(-20, -40, 10)}) {
        const glm::dvec2 s = scene.screen(on_outline);
        EXPECT_EQ(nearest_around(p, static_cast<int>(s.x), static_cast<int>(s.y), SECTION_LINE), SECTION_LINE);
    }
    EXPECT_EQ(p.at(SIZE - 3, SIZE / 2), WHITE);
    expect_logo(p);
}

// The vertex buffers uploaded through the staging ring (as on a device whose device-local
// memory the host cannot write) give the same picture, pixel for pixel, as those written in
// place: models, draft colours, the section ghost and outline, the overlays.
TEST(Screenshot, TheStagingRingDrawsTheSamePictureAsTheUploadInPlace) {
    const std::vector<Facet> fixture = box(40);
    const std::vector<std::string> options = {"--display", "shading-wire", "--draft", "z", "--section", "xy:10",
                                              "--bounding", "all", "--origin"};
    const Shot in_place = take_screenshot("in_place", fixture, options);
    const Shot staged = take_screenshot("staged", fixture, options, {"KELTO_TEST_HIDE=host-visible-device-memory"});
    expect_clean_run(in_place);
    expect_clean_run(staged);
    EXPECT_TRUE(in_place.picture.rgba == staged.picture.rgba);
}

}  // namespace
