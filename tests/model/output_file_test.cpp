// Files written whole or not at all: a failed write leaves the file that was there, and a path
// that names anything but a regular file is refused and left as it was. Every FIFO, device and
// link is made by the test in its own folder.
#include "model/output_file.h"
#include "stl_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kelto::test {
namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in the folder: a failed write leaves no temporary file behind.
std::vector<std::string> names_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(OutputFile, WritesNewFilesAndReplacesOldOnesKeepingTheirPermissions) {
    TempDir dir;
    std::string error;
    const std::string fresh = (dir.path() / "fresh.svg").string();
    ASSERT_TRUE(write_file_whole(fresh, "new", error)) << error;
    EXPECT_EQ(contents(fresh), "new");

    const std::string old = dir.write("old.svg", std::string(100000, 'x'));
    ASSERT_EQ(::chmod(old.c_str(), 0640), 0);
    ASSERT_TRUE(write_file_whole(old, "short", error)) << error;
    EXPECT_EQ(contents(old), "short");
    struct stat st {};
    ASSERT_EQ(::stat(old.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"fresh.svg", "old.svg"}));
}

TEST(OutputFile, RefusesEverythingButARegularFileAndLeavesItUntouched) {
    TempDir dir;
    const std::string target = dir.write("target.png", "kept");
    const std::string fifo = (dir.path() / "fifo.png").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = (dir.path() / "link.png").string();
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    const std::string dangling = (dir.path() / "dangling.png").string();
    ASSERT_EQ(::symlink((dir.path() / "nowhere").c_str(), dangling.c_str()), 0);
    const std::string folder = (dir.path() / "folder.png").string();
    std::filesystem::create_directory(folder);
    std::vector<std::pair<std::string, mode_t>> refused = {
        {fifo, S_IFIFO}, {link, S_IFLNK}, {dangling, S_IFLNK}, {folder, S_IFDIR}};
    // A device node of this folder's own (the numbers of the null device), when allowed to make one.
    const std::string device = (dir.path() / "device.png").string();
    if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) refused.push_back({device, S_IFCHR});

    for (const auto& [path, type] : refused) {
        std::string error;
        // A FIFO nobody reads must not hold the write up: it is refused before anything opens it.
        EXPECT_FALSE(write_file_whole(path, "picture", error)) << path;
        EXPECT_EQ(error, NOT_A_REGULAR_FILE_REASON) << path;
        EXPECT_FALSE(writable_target(path)) << path;
        struct stat st {};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path;
        EXPECT_EQ(st.st_mode & S_IFMT, type) << path;
    }
    EXPECT_EQ(contents(target), "kept");
    EXPECT_TRUE(writable_target(target));
    EXPECT_TRUE(writable_target((dir.path() / "missing.png").string()));

    std::string error;
    EXPECT_FALSE(write_file_whole((dir.path() / "no-folder" / "x.png").string(), "x", error));
    EXPECT_EQ(error, std::strerror(ENOENT));
}

// In a child process whose files may not grow past 1000 bytes, as on a full disk: the old file
// keeps its bytes and no temporary file is left.
bool a_failed_write_keeps_the_old_file(const TempDir& dir) {
    const std::string path = dir.write("drawing.dxf", "the old drawing");
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    std::string error;
    const bool written = write_file_whole(path, std::string(5000, 'n'), error);
    return !written && error == std::strerror(EFBIG) && contents(path) == "the old drawing" &&
           names_in(dir.path()) == std::vector<std::string>{"drawing.dxf"};
}

TEST(OutputFileDeathTest, AFailedWriteKeepsTheOldFile) {
    TempDir dir;
    EXPECT_EXIT(std::exit(a_failed_write_keeps_the_old_file(dir) ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kelto::test
