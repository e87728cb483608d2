// Pictures without a display, as a user's script meets them: `kelto --screenshot` with DISPLAY
// unset, or naming a display that cannot be opened, saves byte for byte the PNG the window saves
// on the test display for the same command line; `kelto --thumbnail SIZE IN OUT` with no
// DISPLAY saves a square shaded picture of the part without any overlay. Every run is under the
// validation layer and must be free of its messages.
#include "screenshot_png.h"
#include "tests/model/stl_fixtures.h"

#include "render/trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelto::test {
namespace {

// Which display the program's environment names.
enum class Display { test, none, unopenable };

struct KeltoRun {
    int exit_code = -1;
    std::string output;  // stdout and stderr together
};

bool validation_reported(const std::string& output) {
    return output.find("Validation Error") != std::string::npos ||
           output.find("Validation Warning") != std::string::npos ||
           output.find("VUID-") != std::string::npos || output.find("SYNC-") != std::string::npos;
}

// Runs kelto with `args` under the validation layer, with `display` in its environment.
KeltoRun run_kelto(const TempDir& dir, std::vector<std::string> args, Display display,
                   const std::vector<std::pair<const char*, const char*>>& environment = {}) {
    const std::string log = (dir.path() / "kelto.log").string();
    args.insert(args.begin(), KELTO_EXE);
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        setenv("KELTO_NONINTERACTIVE", "1", 1);
        // Trace builds turn the layer on themselves.
        if (!trace_enabled) setenv("VK_INSTANCE_LAYERS", "VK_LAYER_KHRONOS_validation", 1);
        setenv("VK_LAYER_ENABLES", "VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT", 1);
        if (display == Display::none) unsetenv("DISPLAY");
        if (display == Display::unopenable) setenv("DISPLAY", ":32765", 1);
        for (const auto& [name, value] : environment) setenv(name, value, 1);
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

std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

Facet facet(std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c) {
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return {{n[0] / length, n[1] / length, n[2] / length}, {{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]}}};
}

// Two parts: a box, and a pyramid on top of it whose four sloped faces get four draft colours.
struct TwoParts {
    std::string box_stl, pyramid_stl;
    explicit TwoParts(const TempDir& dir) {
        box_stl = dir.write("box.stl", binary_stl(box({0, 0, 0}, {10, 6, 4})));
        const std::array<float, 3> a{0, 0, 4}, b{10, 0, 4}, c{10, 6, 4}, d{0, 6, 4}, apex{4, 2, 9};
        pyramid_stl = dir.write("pyramid.stl", binary_stl({facet(a, b, apex), facet(b, c, apex), facet(c, d, apex),
                                                           facet(d, a, apex), facet(a, c, b), facet(a, d, c)}));
    }
};

TEST(OffscreenProcess, AScreenshotWithoutADisplayIsTheWindowsPictureByteForByte) {
    TempDir dir;
    const TwoParts parts(dir);
    // Every overlay the window draws: triad, origin axes, bounding boxes, gradation bar, product
    // text, section outline; at --size and at the default size.
    const std::vector<std::vector<std::string>> command_lines = {
        {"--size", "320x240", "--origin", "--bounding", "each", "--draft", "z", "--release"},
        {"--view", "iso", "--section", "zx", "--display", "shading-wire", "--backface", "red"},
    };
    for (const std::vector<std::string>& options : command_lines) {
        std::string line;
        for (const std::string& o : options) line += o + " ";
        SCOPED_TRACE(line);
        std::string windowed;
        for (const Display display : {Display::test, Display::none, Display::unopenable}) {
            SCOPED_TRACE(display == Display::test ? "test display" : display == Display::none ? "no DISPLAY" : "unopenable DISPLAY");
            const auto png = dir.path() / "shot.png";
            std::filesystem::remove(png);
            std::vector<std::string> args = options;
            args.insert(args.end(), {"--screenshot", png.string(), parts.box_stl, parts.pyramid_stl});
            const KeltoRun run = run_kelto(dir, args, display);
            EXPECT_EQ(run.exit_code, 0) << run.output;
            EXPECT_FALSE(validation_reported(run.output)) << run.output;
            const std::string bytes = read_bytes(png);
            ASSERT_FALSE(bytes.empty());
            if (display == Display::test) windowed = bytes;
            else EXPECT_TRUE(bytes == windowed) << "the offscreen PNG differs from the windowed one";
        }
    }
}

// A device whose memory cannot hold one of the files (the test seam's heap of 500,000 bytes
// holds the small parts and the overlays, not a grid of 7,200 facets; one of 700,000 bytes holds
// the grid's facets but not the overlays beside them): with a display and without, the grid is
// refused with the GPU-memory box, the others are drawn and the pictures are the same; a
// thumbnail of the grid alone is not made.
TEST(OffscreenProcess, AFileTheDeviceCannotHoldIsRefusedAsTheWindowRefusesIt) {
    TempDir dir;
    const TwoParts parts(dir);
    const std::string grid = dir.write("grid.stl", binary_stl(square_grid(60)));
    std::string windowed;
    for (const char* heap : {"heap=500000", "heap=700000"}) {
        for (const Display display : {Display::test, Display::none}) {
            SCOPED_TRACE(std::string(heap) + (display == Display::test ? ", test display" : ", no DISPLAY"));
            const auto png = dir.path() / "shot.png";
            std::filesystem::remove(png);
            const KeltoRun run = run_kelto(
                dir, {"--size", "240x180", "--screenshot", png.string(), parts.box_stl, grid, parts.pyramid_stl},
                display, {{"KELTO_TEST_MEMORY", heap}});
            EXPECT_EQ(run.exit_code, 0) << run.output;
            EXPECT_FALSE(validation_reported(run.output)) << run.output;
            EXPECT_NE(run.output.find("   > " + grid + "\n   > このファイルは読み込みません。"), std::string::npos)
                << run.output;
            const std::string bytes = read_bytes(png);
            ASSERT_FALSE(bytes.empty());
            if (windowed.empty()) windowed = bytes;
            else EXPECT_TRUE(bytes == windowed) << "the picture differs from the first one";
        }
    }
    const std::vector<std::pair<const char*, const char*>> small_heap = {{"KELTO_TEST_MEMORY", "heap=500000"}};
    const auto thumbnail = dir.path() / "grid.png";
    const KeltoRun run = run_kelto(dir, {"--thumbnail", "64", grid, thumbnail.string()}, Display::none, small_heap);
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find("このファイルは読み込みません。"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("kelto: no thumbnail of " + grid), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(thumbnail));
}

// The font textures and the uniform buffers come from the device's memory too: when the test
// seam leaves none for them, the run ends with the GPU-memory message and exit code 1 instead of
// aborting, with a display and without. Fonts are made before any file is drawn, so their loss
// stops the start-up; a uniform buffer is made with the scene, so the file is refused first (its
// box), then the empty scene still has no uniform buffer and the run stops.
TEST(OffscreenProcess, FontTexturesAndUniformBuffersTheDeviceCannotHoldEndWithTheMemoryMessage) {
    TempDir dir;
    const TwoParts parts(dir);
    const std::string stop = "[ GPUメモリ取得中 ... ]\n\n   > \"メモリの取得ができませんでした。\n   > 終了します。";
    const std::string refused = "   > " + parts.box_stl + "\n   > このファイルは読み込みません。";
    struct Case {
        const char* seam;
        bool file_refused;
    };
    for (const Case& c : {Case{"texture=0", false}, Case{"uniform=0", true}}) {
        for (const Display display : {Display::test, Display::none}) {
            SCOPED_TRACE(std::string(c.seam) + (display == Display::test ? ", test display" : ", no DISPLAY"));
            const auto png = dir.path() / "shot.png";
            const KeltoRun run = run_kelto(dir, {"--size", "120x90", "--screenshot", png.string(), parts.box_stl},
                                           display, {{"KELTO_TEST_MEMORY", c.seam}});
            EXPECT_EQ(run.exit_code, 1) << run.output;
            EXPECT_NE(run.output.find(stop), std::string::npos) << run.output;
            EXPECT_EQ(run.output.find(refused) != std::string::npos, c.file_refused) << run.output;
            EXPECT_FALSE(validation_reported(run.output)) << run.output;
            EXPECT_FALSE(std::filesystem::exists(png));
        }
    }
}

// A grid large enough for the store to keep its facets at a fixed address (2.9 MB), which a
// device that can import host memory reads in place: the picture is the copied scene's byte for
// byte, in one buffer or in chunks that start inside a page, with a display and without. When
// the draft colours do not fit beside it, the grid is given up after its facets were imported
// and the picture is that of the other parts alone.
TEST(OffscreenProcess, AScenesFacetsReadInPlaceDrawAsCopiedOnes) {
    TempDir dir;
    const TwoParts parts(dir);
    std::vector<Facet> squares;
    for (int i = 0; i < 200; ++i)
        for (int j = 0; j < 100; ++j) {
            const float x = 0.05f * static_cast<float>(i) - 5.0f, y = 0.05f * static_cast<float>(j) - 5.0f;
            const float z = 0.1f * static_cast<float>((i * 7 + j * 3) % 11);
            squares.push_back(facet({x, y, z}, {x + 0.05f, y, z}, {x + 0.05f, y + 0.05f, z + 0.2f}));
            squares.push_back(facet({x, y, z}, {x + 0.05f, y + 0.05f, z + 0.2f}, {x, y + 0.05f, z}));
        }
    const std::string grid = dir.write("grid.stl", binary_stl(squares));
    using Environment = std::vector<std::pair<const char*, const char*>>;
    const auto shot = [&](const std::vector<std::string>& files, Display display, const Environment& environment) {
        const auto png = dir.path() / "shot.png";
        std::filesystem::remove(png);
        std::vector<std::string> args{"--size", "320x240", "--draft", "z", "--screenshot", png.string()};
        args.insert(args.end(), files.begin(), files.end());
        const KeltoRun run = run_kelto(dir, args, display, environment);
        EXPECT_EQ(run.exit_code, 0) << run.output;
        EXPECT_FALSE(validation_reported(run.output)) << run.output;
        return std::make_pair(read_bytes(png), run.output);
    };
    const std::vector<std::string> scene{parts.box_stl, grid, parts.pyramid_stl};
    const std::string copied = shot(scene, Display::test, {{"KELTO_TEST_HIDE", "VK_EXT_external_memory_host"}}).first;
    ASSERT_FALSE(copied.empty());
    const std::vector<std::pair<Display, Environment>> in_place = {
        {Display::test, {}},
        {Display::none, {}},
        {Display::test, {{"KELTO_TEST_MEMORY", "allocation=1000000"}}},
    };
    for (const auto& [display, environment] : in_place) {
        SCOPED_TRACE(environment.empty() ? "one buffer" : "chunks");
        EXPECT_TRUE(shot(scene, display, environment).first == copied) << "the picture differs from the copied scene's";
    }

    // 4.5 MB of heap: the grid's facets (2.9 MB) and the overlays, not its draft colours as well.
    const auto [without_grid, output] = shot(scene, Display::test, {{"KELTO_TEST_MEMORY", "heap=4500000"}});
    EXPECT_NE(output.find("   > " + grid + "\n   > このファイルは読み込みません。"), std::string::npos) << output;
    EXPECT_TRUE(without_grid == shot({parts.box_stl, parts.pyramid_stl}, Display::test, {}).first);
}

// The product text's corner of a square picture of `side` pixels (the bottom-left).
bool in_product_text_corner(int x, int y, int side) { return y >= side - 50 && x < 300; }

TEST(OffscreenProcess, AThumbnailIsTheShadedPartAloneInASquare) {
    TempDir dir;
    const TwoParts parts(dir);
    constexpr int SIDE = 200;
    const auto thumbnail_png = dir.path() / "thumbnail.png";
    const KeltoRun thumbnail =
        run_kelto(dir, {"--thumbnail", std::to_string(SIDE), parts.pyramid_stl, thumbnail_png.string()}, Display::none);
    EXPECT_EQ(thumbnail.exit_code, 0) << thumbnail.output;
    EXPECT_FALSE(validation_reported(thumbnail.output)) << thumbnail.output;
    Picture picture;
    ASSERT_TRUE(read_png(thumbnail_png.string(), picture));
    ASSERT_EQ(picture.width, SIDE);
    ASSERT_EQ(picture.height, SIDE);

    // The same part shaded and seen from the isometric side through the screenshot, with the
    // triad and the boxes switched off:
    // the two agree everywhere but in the product text's corner, where the thumbnail has none.
    const auto shaded_png = dir.path() / "shaded.png";
    const KeltoRun shaded = run_kelto(dir,
                                 {"--size", "200x200", "--display", "shading", "--view", "iso", "--no-coordinate", "--bounding", "none",
                                  "--screenshot", shaded_png.string(), parts.pyramid_stl},
                                 Display::none);
    ASSERT_EQ(shaded.exit_code, 0) << shaded.output;
    Picture reference;
    ASSERT_TRUE(read_png(shaded_png.string(), reference));
    int part_pixels = 0, text_pixels = 0;
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            EXPECT_EQ(picture.alpha_at(x, y), 255);
            if (picture.at(x, y) != Rgb8{255, 255, 255}) ++part_pixels;
            if (picture.at(x, y) == reference.at(x, y)) continue;
            ++text_pixels;
            EXPECT_TRUE(in_product_text_corner(x, y, SIDE)) << "an overlay at " << x << ", " << y;
        }
    EXPECT_GT(text_pixels, 0) << "the reference shows the product text; the thumbnail must not";
    EXPECT_GT(part_pixels, SIDE * SIDE / 10) << "the part fills the picture";
    EXPECT_NE(picture.at(SIDE / 2, SIDE / 2), (Rgb8{255, 255, 255})) << "the part sits in the middle";
}

// A hollow box cut through its walls, seen from the top: the walls' ring is the cut face, filled
// in the part's colour darkened (88, 144, 216 at 0.65, under the removed half's faint ghost);
// without the fill the culled inside would let the white background through there.
TEST(OffscreenProcess, ASectionShowsItsCutFaceFilled) {
    TempDir dir;
    std::vector<Facet> facets = box({0, 0, 0}, {60, 40, 30});
    for (Facet f : box({5, 5, 5}, {55, 35, 25})) {  // the cavity: the same box turned inside out
        std::swap(f.v[1], f.v[2]);
        for (float& n : f.normal) n = -n;
        facets.push_back(f);
    }
    const std::string stl = dir.write("hollow.stl", binary_stl(facets));
    const auto png = dir.path() / "cut.png";
    const KeltoRun run = run_kelto(dir,
                                   {"--size", "200x160", "--view", "top", "--no-coordinate", "--bounding", "none",
                                    "--section", "xy", "--screenshot", png.string(), stl},
                                   Display::none);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_FALSE(validation_reported(run.output)) << run.output;
    Picture picture;
    ASSERT_TRUE(read_png(png.string(), picture));
    const int y = picture.height / 2;
    int x = 0;
    while (x < picture.width && channel_distance(picture.at(x, y), {255, 255, 255}) < 40) ++x;
    ASSERT_LT(x, picture.width / 2) << "the part's left wall on the middle row";
    const Rgb8 cap{57, 94, 140};
    EXPECT_LE(channel_distance(picture.at(x + 3, y), cap), 25) << x;
    EXPECT_LE(channel_distance(picture.at(picture.width - 1 - x - 3, y), cap), 25) << "the right wall";
    EXPECT_GT(channel_distance(picture.at(picture.width / 2, y), {255, 255, 255}), 40) << "the cavity's floor";
}

TEST(OffscreenProcess, AThumbnailThatCannotBeMadeEndsWithExitCode1AndTheReason) {
    TempDir dir;
    const TwoParts parts(dir);
    const std::string missing = (dir.path() / "missing.stl").string();
    const std::string not_stl = dir.write("empty.stl", "");
    const std::string unwritable = (dir.path() / "no-such-folder" / "out.png").string();
    const std::string out = (dir.path() / "out.png").string();
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string message;  // a piece of the output
    };
    const Case cases[] = {
        {{"--thumbnail", "128", missing, out}, 1, "kelto: no thumbnail of " + missing},
        {{"--thumbnail", "128", not_stl, out}, 1, "kelto: no thumbnail of " + not_stl},
        {{"--thumbnail", "128", parts.box_stl, unwritable}, 1, "kelto: cannot write " + unwritable},
        {{"--thumbnail", "0", parts.box_stl, out}, 2, "kelto: --thumbnail takes SIZE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2] + " " + c.args[3]);
        const KeltoRun run = run_kelto(dir, c.args, Display::none);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_FALSE(validation_reported(run.output)) << run.output;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// Under an address-space limit too small for the driver to start (it faults inside its pipeline
// compilation), the picture ends with the program's memory message and exit code 1, not a crash
// without a word; no picture is written. The run is without the validation layer: the driver's
// own start-up is what runs out.
TEST(OffscreenProcess, TooLittleAddressSpaceForTheDriverEndsWithTheMemoryMessage) {
    bool lavapipe = false;
    std::error_code error;
    for (const auto& icd : std::filesystem::directory_iterator("/usr/share/vulkan/icd.d", error))
        lavapipe |= icd.path().filename().string().rfind("lvp_icd", 0) == 0;
    if (!lavapipe) GTEST_SKIP() << "no lavapipe";
    TempDir dir;
    const TwoParts parts(dir);
    const std::string out = (dir.path() / "out.png").string();
    const std::string log = (dir.path() / "kelto.log").string();
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        setenv("KELTO_NONINTERACTIVE", "1", 1);
        unsetenv("DISPLAY");
        unsetenv("VK_INSTANCE_LAYERS");
        const rlimit limit{600'000'000, 600'000'000};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
        std::string exe = KELTO_EXE, flag = "--screenshot", picture = out, part = parts.box_stl;
        char* argv[] = {exe.data(), flag.data(), picture.data(), part.data(), nullptr};
        execv(KELTO_EXE, argv);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                   << text.str();
    if (WEXITSTATUS(status) == 0) GTEST_SKIP() << "this device starts within the limit";
    EXPECT_EQ(WEXITSTATUS(status), 1) << text.str();
    EXPECT_NE(text.str().find("メモリが不足しています。"), std::string::npos) << text.str();
    EXPECT_FALSE(std::filesystem::exists(out));
}

// The thickness map seen from the top: a plate is one colour over its whole face, its hue the
// scale's at the plate's thickness (the shading scales all three channels alike); the bar shows
// the scale and the two swatches in their exact colours.
TEST(OffscreenProcess, APlatesThicknessMapIsOneColourOfTheScale) {
    TempDir dir;
    const struct {
        float thickness;
        double red_over_green;  // of the scale colour at that thickness, on 1 (red) .. 4 (blue)
        bool marked;            // thinner than the limit 1: magenta
    } plates[] = {{2.0f, 2.0 / 3.0, false}, {0.5f, 0.0, true}};
    for (const auto& plate : plates) {
        const std::string stl = dir.write("plate.stl", binary_stl(box({0, 0, 0}, {40, 30, plate.thickness})));
        const auto png = dir.path() / "plate.png";
        const KeltoRun run = run_kelto(dir,
                                       {"--size", "320x240", "--view", "top", "--no-coordinate", "--bounding", "none",
                                        "--thickness", "1", "--screenshot", png.string(), stl},
                                       Display::none);
        ASSERT_EQ(run.exit_code, 0) << run.output;
        EXPECT_FALSE(validation_reported(run.output)) << run.output;
        Picture picture;
        ASSERT_TRUE(read_png(png.string(), picture));
        const int cx = picture.width / 2 - 45, cy = picture.height / 2;  // left of the bar's corner
        const Rgb8 centre = picture.at(cx, cy);
        for (const auto& [dx, dy] : {std::pair{-30, -20}, std::pair{30, 20}, std::pair{-30, 20}})
            EXPECT_LE(channel_distance(picture.at(cx + dx, cy + dy), centre), 2) << plate.thickness;
        if (plate.marked) {
            EXPECT_LE(std::abs(centre.r - centre.b), 2) << "magenta";
            EXPECT_LT(centre.g, 10);
        } else {
            EXPECT_NEAR(static_cast<double>(centre.r) / centre.g, plate.red_over_green, 0.03);
            EXPECT_LT(centre.b, 10);
        }
        // The bar at the top-right corner: its top end blue, the mark and the grey swatches.
        const int bar_x = picture.width - 90 + 4;
        EXPECT_LE(channel_distance(picture.at(bar_x, 61), {0, 0, 255}), 8);
        EXPECT_EQ(picture.at(bar_x, 12), (Rgb8{255, 0, 255}));
        EXPECT_EQ(picture.at(bar_x, 32), (Rgb8{153, 153, 153}));
    }
}

// The projected outline down the pull: a square frame of four bars (overlapping at the corners)
// is filled in the outline's colour, unlit, and its hole shows the white background.
TEST(OffscreenProcess, TheProjectedOutlineIsFilledSeenDownThePullWithItsHoleOpen) {
    TempDir dir;
    std::vector<std::string> files;
    const std::array<std::array<float, 6>, 4> bars{{{0, 0, 0, 30, 5, 4}, {0, 25, 0, 30, 30, 4},
                                                    {0, 0, 0, 5, 30, 4}, {25, 0, 0, 30, 30, 4}}};
    for (std::size_t k = 0; k < bars.size(); ++k) {
        const auto& b = bars[k];
        files.push_back(dir.write("bar" + std::to_string(k) + ".stl", binary_stl(box({b[0], b[1], b[2]}, {b[3], b[4], b[5]}))));
    }
    const auto png = dir.path() / "outline.png";
    std::vector<std::string> args{"--size", "300x300", "--no-coordinate", "--bounding", "none",
                                  "--draft", "z", "--projected-area", "--screenshot", png.string()};
    args.insert(args.end(), files.begin(), files.end());
    const KeltoRun run = run_kelto(dir, args, Display::none);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_FALSE(validation_reported(run.output)) << run.output;
    Picture picture;
    ASSERT_TRUE(read_png(png.string(), picture));
    const int c = picture.width / 2;
    EXPECT_EQ(picture.at(c, c), (Rgb8{255, 255, 255})) << "the hole";
    // Along the middle row from the left: the background, then the frame's left bar in the fill.
    int x = 0;
    while (x < c && picture.at(x, c) == (Rgb8{255, 255, 255})) ++x;
    ASSERT_LT(x, c) << "the frame on the middle row";
    const Rgb8 fill{158, 199, 245};
    EXPECT_LE(channel_distance(picture.at(x + 6, c), fill), 2);
    EXPECT_LE(channel_distance(picture.at(picture.width - 1 - x - 6, c), fill), 2) << "the right bar";
}

}  // namespace
}  // namespace kelto::test
