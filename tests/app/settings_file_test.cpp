// The per-user settings file: one path on any HOME (made with its folders on the first write,
// nothing else beside it), read and written only when it is a regular file itself — a link or
// a device there is left as it is — and the recent-file list read back at most 8 long.
#include "app/file_lists.h"
#include "app/file_open.h"
#include "app/settings_file.h"
#include "tests/model/stl_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace kelto::test {
namespace {

TEST(SettingsFile, OnePathFromTheEnvironment) {
    const std::string tail = "/Corvane Software/Kelto v0.8.conf";
    struct Case {
        const char* config_home;
        const char* home;
        std::string path;
    };
    const Case cases[] = {
        {nullptr, "/home/u", "/home/u/.config" + tail},
        {"", "/home/u/", "/home/u/.config" + tail},
        {"/cfg/", "/home/u", "/cfg" + tail},
        {"relative", "/home/u", "/home/u/.config" + tail},
        {nullptr, nullptr, ""},
        {nullptr, "relative", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settings_file_path(c.config_home, c.home), c.path)
            << (c.config_home ? c.config_home : "-") << " " << (c.home ? c.home : "-");
}

// HOME (and no XDG_CONFIG_HOME) pointed at a fresh folder for one test.
class PrivateHome : public ::testing::Test {
protected:
    TempDir home;
    std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    void SetUp() override {
        ::setenv("HOME", home.path().c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override { ::setenv("HOME", old_home.c_str(), 1); }
    std::string settings() const { return (home.path() / ".config/Corvane Software/Kelto v0.8.conf").string(); }
    // Every entry under HOME, folders included, relative to it.
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(home.path()))
            out.push_back(std::filesystem::relative(e.path(), home.path()).string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(PrivateHome, TheFirstWriteOnAHomeWithoutConfigMakesTheOneFileAndNothingElse) {
    EXPECT_EQ(read_last_path(), "");
    write_last_path("/parts/a");
    EXPECT_EQ(entries(), (std::vector<std::string>{".config", ".config/Corvane Software",
                                                   ".config/Corvane Software/Kelto v0.8.conf"}));
    EXPECT_EQ(read_last_path(), "/parts/a");
    struct stat st {};
    ASSERT_EQ(::stat((home.path() / ".config/Corvane Software").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PrivateHome, ALinkOrADeviceInTheSettingsPlaceIsNeitherReadNorWritten) {
    std::filesystem::create_directories(home.path() / ".config/Corvane Software");
    const std::string linked = "[Settings]\nLastPath=/from/the/link\n";
    const std::string target = home.write("elsewhere.conf", linked);
    ASSERT_EQ(::symlink(target.c_str(), settings().c_str()), 0);
    EXPECT_EQ(read_last_path(), "");
    write_last_path("/parts/b");
    write_recent_files({"/parts/b/x.stl"});
    struct stat st {};
    ASSERT_EQ(::lstat(settings().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), linked);  // the target as it was

    // A device node of the test's own (the null device's numbers) in the settings' place.
    std::filesystem::remove(settings());
    if (::mknod(settings().c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) return;
    write_last_path("/parts/c");
    EXPECT_EQ(read_last_path(), "");
    ASSERT_EQ(::lstat(settings().c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(PrivateHome, TheRecentFilesAreReadAtMostEightLong) {
    std::vector<std::string> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back("/parts/" + std::to_string(i) + ".stl");
    write_recent_files(twelve);
    const std::vector<std::string> read = read_recent_files();
    ASSERT_EQ(read.size(), RECENT_FILE_COUNT);
    EXPECT_EQ(read, std::vector<std::string>(twelve.begin(), twelve.begin() + 8));
}

}  // namespace
}  // namespace kelto::test
