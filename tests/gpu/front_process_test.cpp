// `kelto` as a process, the front half: the reports of --info run without loading the GUI
// toolkit or Vulkan, and a command line that needs a window finds no viewer beside a lone copy
// of the front and says so.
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

struct FrontRun {
    int exit_code = -1;
    std::string out, err;
};

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

FrontRun run(const TempDir& dir, const std::string& env, const std::string& exe, const std::string& args) {
    const auto out = dir.path() / "out.txt", err = dir.path() / "err.txt";
    const std::string command = env + " KELTO_NONINTERACTIVE=1 timeout 60 '" + exe + "' " + args + " > '" +
                                out.string() + "' 2> '" + err.string() + "'";
    const int status = std::system(command.c_str());
    FrontRun r;
    r.exit_code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

TEST(FrontProcess, InfoLoadsNeitherTheGuiToolkitNorVulkan) {
    TempDir dir;
    const std::string part = dir.write("part.stl", binary_stl({facet_between(0, 0, 0, 10, 20, 30)}));
    // The dynamic loader names every library it loads.
    const FrontRun r = run(dir, "LD_DEBUG=libs", KELTO_EXE, "--info --draft z '" + part + "'");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("1  facets"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("libstdc++"), std::string::npos) << "LD_DEBUG gave no library list";
    for (const char* lib : {"libQt6", "libvulkan", "libxcb", "libGL"})
        EXPECT_EQ(r.err.find(lib), std::string::npos) << lib << " loaded by --info";
}

TEST(FrontProcess, AWindowWithoutTheViewerBesideTheFrontEndsWithExitCode1AndTheReason) {
    TempDir dir;
    const auto lone = dir.path() / "kelto";
    std::filesystem::copy_file(KELTO_EXE, lone);
    const FrontRun r = run(dir, "", lone.string(), "--size 160x120");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("kelto: cannot start the viewer"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("kelto-viewer"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kelto::test
