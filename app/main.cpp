// kelto: the command-line front. It parses the options, answers --help, --version and --info
// itself (the reports need neither the GUI toolkit nor Vulkan, so this executable links
// neither and a report run loads none of their libraries), and for everything else replaces
// itself with the viewer (`kelto-viewer` next to it), keeping the process, the arguments and the
// exit code.
#include "app/info_command.h"
#include "app/options.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The viewer executable beside this one (found through /proc/self/exe, so a link or a relative
// launch still finds it).
std::string viewer_path() {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return KELTO_VIEWER_NAME;
    const std::string exe(self, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    return exe.substr(0, slash + 1) + KELTO_VIEWER_NAME;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const kelto::ParseResult parsed = kelto::parse_options(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "kelto: %s\n\n%s", parsed.error.c_str(), kelto::usage_text().c_str());
        return 2;
    }
    const kelto::Options& options = parsed.options;
    if (options.help) {
        std::fputs(kelto::usage_text().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("Kelto version 0.80");
        return 0;
    }
    if (options.info) return kelto::run_info(options);
    const std::string viewer = viewer_path();
    std::fflush(nullptr);
    execv(viewer.c_str(), argv);
    std::fprintf(stderr, "kelto: cannot start the viewer %s: %s\n", viewer.c_str(), std::strerror(errno));
    return 1;
}
