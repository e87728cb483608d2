// `kelto check --html` as a user's script runs it: the program checks a folder and writes a page
// with a picture of every part it could read, drawn offscreen (no display named), and says
// nothing on stdout or stderr but its summary line.
#include "screenshot_png.h"
#include "tests/app/check_parts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelto::test {
namespace {

namespace fs = std::filesystem;

struct KeltoRun {
    int exit_code = -1;
    std::string output;  // stdout and stderr together
};

KeltoRun run_kelto(const TempDir& dir, std::vector<std::string> args) {
    const std::string log = (dir.path() / "kelto.log").string();
    args.insert(args.begin(), KELTO_EXE);
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        unsetenv("DISPLAY");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(KELTO_EXE, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

TEST(CheckProcess, PageWithAPictureOfEveryPartItCouldRead) {
    TempDir dir;
    fs::create_directories(dir.path() / "parts" / "sub");
    dir.write("parts/box.stl", binary_stl(box({0, 0, 0}, {10, 20, 30})));
    dir.write("parts/tapered.stl", binary_stl(tapered_block(20, 10, 10, 3.0)));
    dir.write("parts/sub/sphere.stl", binary_stl(sphere(8, 12)));
    dir.write("parts/sub/broken.stl", "solid x\nno facet here\n");
    dir.write("parts/sub/readme.txt", "a note");
    const fs::path page = dir.path() / "page";
    const KeltoRun r = run_kelto(dir, {"check", "-j", "2", "--draft", "z", "--min-draft", "1", "--html", page.string(),
                                       (dir.path() / "parts").string()});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.output, "checked 4 files: 2 pass, 1 fail, 1 error\n");

    std::ifstream in(page / "index.html");
    std::stringstream html;
    html << in.rdbuf();
    // Rows in the order the files were found (box, broken, sphere, tapered): the failed box
    // and the unreadable file first, the broken one without a picture.
    const std::string text = html.str();
    const std::regex img("<img src=\"(part-[0-9]{4}\\.png)\"");
    std::vector<std::string> pictures;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), img); it != std::sregex_iterator(); ++it)
        pictures.push_back((*it)[1]);
    EXPECT_EQ(pictures, (std::vector<std::string>{"part-0001.png", "part-0003.png", "part-0004.png"}));
    EXPECT_FALSE(fs::exists(page / "part-0002.png"));
    EXPECT_LT(text.find("box.stl"), text.find("broken.stl"));
    EXPECT_LT(text.find("broken.stl"), text.find("sphere.stl"));
    for (const std::string& name : pictures) {
        SCOPED_TRACE(name);
        Picture picture;
        ASSERT_TRUE(read_png((page / name).string(), picture));
        EXPECT_EQ(picture.width, 256);
        EXPECT_EQ(picture.height, 256);
        // The part fills the middle; the corner is background.
        EXPECT_NE(picture.at(128, 128), picture.at(2, 2));
    }
}

}  // namespace
}  // namespace kelto::test
