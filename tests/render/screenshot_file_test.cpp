// Writing the screenshot's PNG file: a picture that was not written whole is reported with its
// reason and leaves no partial file behind; a path that names no regular file is refused.
#include "render/screenshot.h"
#include "model/output_file.h"
#include "tests/model/stl_fixtures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

namespace kelto::test {
namespace {

constexpr int W = 64, H = 48;

// Noise, so the PNG stays about as large as the pixels (some 12 kB).
std::vector<std::uint8_t> picture() {
    std::vector<std::uint8_t> rgba(W * H * 4);
    std::mt19937 random(3);
    for (std::uint8_t& b : rgba) b = static_cast<std::uint8_t>(random());
    return rgba;
}

std::string head_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string head(8, '\0');
    in.read(head.data(), 8);
    return head;
}

TEST(ScreenshotFile, WritesAWholePngOrReportsWhyNot) {
    TempDir dir;
    const std::vector<std::uint8_t> rgba = picture();
    std::string error;

    const std::string fresh = (dir.path() / "fresh.png").string();
    ASSERT_TRUE(write_png_file(fresh, rgba.data(), W, H, error)) << error;
    EXPECT_EQ(head_of(fresh), "\x89PNG\r\n\x1a\n");
    const std::string existing = dir.write("existing.png", std::string(100000, 'x'));
    ASSERT_TRUE(write_png_file(existing, rgba.data(), W, H, error)) << error;
    EXPECT_EQ(std::filesystem::file_size(existing), std::filesystem::file_size(fresh));

    struct Case {
        const char* name;
        std::string path;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"a folder that does not exist", (dir.path() / "none" / "x.png").string(), std::strerror(ENOENT)},
    };
    // Made here, never the machine's own: a FIFO nobody reads, a device that takes nothing.
    const std::string fifo = (dir.path() / "fifo.png").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    cases.push_back({"a FIFO nobody reads", fifo, NOT_A_REGULAR_FILE_REASON});
    const std::string full = (dir.path() / "full.png").string();
    if (mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0)
        cases.push_back({"a device that is always full", full, NOT_A_REGULAR_FILE_REASON});
    for (const Case& c : cases) {
        error.clear();
        EXPECT_FALSE(write_png_file(c.path, rgba.data(), W, H, error)) << c.name;
        EXPECT_EQ(error, "cannot write " + c.path + ": " + c.reason) << c.name;
    }
    // What the path named is left as it was.
    struct stat st {};
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    if (stat(full.c_str(), &st) == 0) {
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
}

// In a child process whose files may not grow past 1000 bytes, as on a full disk.
bool a_file_cut_short_is_removed(const std::string& path) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    const std::vector<std::uint8_t> rgba = picture();  // encodes to far more than 1000 bytes
    std::string error;
    const bool written = write_png_file(path, rgba.data(), W, H, error);
    return !written && error == "cannot write " + path + ": " + std::strerror(EFBIG) &&
           !std::filesystem::exists(path);
}

TEST(ScreenshotFileDeathTest, AFileCutShortIsRemoved) {
    TempDir dir;
    const std::string path = (dir.path() / "short.png").string();
    EXPECT_EXIT(std::exit(a_file_cut_short_is_removed(path) ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kelto::test
