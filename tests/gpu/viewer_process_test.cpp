// `kelto [options] FILE... --screenshot FILE.png` as a process on the test display: files that
// fail show their box and the rest still loads and is drawn; a picture that cannot be saved ends
// the viewer with exit code 1 and the reason on stderr.
#include "app/load_failure.h"
#include "tests/model/stl_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace kelto::test {
namespace {

struct KeltoRun {
    int exit_code = -1;
    std::string output;  // stdout and stderr together
};

// `environment` goes before the program: variables, or `env -u NAME`.
KeltoRun run_kelto(const TempDir& dir, const std::string& args,
                   const std::string& environment = "KELTO_NONINTERACTIVE=1") {
    const std::string log = (dir.path() / "kelto.log").string();
    const std::string command =
        "env " + environment + " timeout 60 '" KELTO_EXE "' " + args + " > '" + log + "' 2>&1 < /dev/null";
    const int status = std::system(command.c_str());
    KeltoRun run;
    run.exit_code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}

std::string shell_arg(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// In a window with boxes on stderr, in a window whose boxes would wait for a click, and
// offscreen: the messages name the failed files, the others are drawn and saved, and the run
// ends with exit code 1, never waiting on a box.
TEST(ViewerProcess, FailedFilesAreToldOnStderrTheOthersSavedAndTheRunFails) {
    TempDir dir;
    const std::string good = dir.write("part.stl", binary_stl({facet_between(0, 0, 0, 10, 10, 2)}));
    const std::string broken =
        dir.write("broken.stl", replace_all(text_stl({facet_between(0, 0, 0, 1, 1, 1)}), "vertex", "vortex"));
    const std::string files = shell_arg(dir.path() / "missing.stl") + " " + shell_arg(broken) + " " + shell_arg(good);
    for (const std::string environment : {"KELTO_NONINTERACTIVE=1", "-u KELTO_NONINTERACTIVE", "-u DISPLAY"}) {
        SCOPED_TRACE(environment);
        const auto png = dir.path() / "out.png";
        std::filesystem::remove(png);
        const KeltoRun run =
            run_kelto(dir, "--size 160x120 --display hlr --screenshot " + shell_arg(png) + " " + files, environment);
        EXPECT_EQ(run.exit_code, 1) << run.output;
        EXPECT_NE(run.output.find((dir.path() / "missing.stl").string() + "\n"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(broken + "\n4 行目: 「vertex」がありません。"), std::string::npos) << run.output;
        ASSERT_TRUE(std::filesystem::exists(png));
        EXPECT_GT(std::filesystem::file_size(png), 8u);
    }
    // A garbage file alone: its message, a picture of nothing, exit code 1.
    const std::string garbage = dir.write("garbage.stl", std::string(300, 'g'));
    const KeltoRun alone = run_kelto(dir, "--screenshot " + shell_arg(dir.path() / "g.png") + " " + shell_arg(garbage),
                                     "-u KELTO_NONINTERACTIVE");
    EXPECT_EQ(alone.exit_code, 1) << alone.output;
    EXPECT_NE(alone.output.find(garbage + "\n"), std::string::npos) << alone.output;
}

TEST(ViewerProcess, APictureThatCannotBeSavedEndsWithExitCode1AndTheReason) {
    TempDir dir;
    const std::string good = dir.write("part.stl", binary_stl({facet_between(0, 0, 0, 10, 10, 2)}));
    const auto png = dir.path() / "no-such-folder" / "out.png";
    const KeltoRun run = run_kelto(dir, "--size 160x120 --screenshot " + shell_arg(png) + " " + shell_arg(good));
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find("kelto: "), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(png));
}

}  // namespace
}  // namespace kelto::test
