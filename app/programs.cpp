/*
 * Finds the sibling programs through the running executable's path, hands the process over to one
 * with execv, and answers environment questions about validation layers and the display.
 */
#include "app/programs.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#ifndef KELTO_TRACE_ENABLED
#define KELTO_TRACE_ENABLED 0
#endif

namespace kelto {

std::string sibling_program(const char* name) {
    char self[PATH_MAX];
    // readlink does not terminate the buffer, so the string's length comes from n; on failure the
    // bare name is returned.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return name;
    const std::string exe(self, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    // Without a slash, rfind gives npos and npos + 1 wraps to 0, which leaves just the name.
    return exe.substr(0, slash + 1) + name;
}

int run_sibling(const char* name, char** argv) {
    const std::string program = sibling_program(name);
    // Flushed first, because exec discards anything still buffered in stdio.
    std::fflush(nullptr);
    execv(program.c_str(), argv);
    std::fprintf(stderr, "kelto: cannot start the %s %s: %s\n",
                 std::strcmp(name, VIEWER_PROGRAM) == 0 ? "viewer" : "offscreen renderer", program.c_str(),
                 std::strerror(errno));
    return 1;
}

bool teardown_checked() {
    if (KELTO_TRACE_ENABLED) return true;
    for (const char* name : {"VK_INSTANCE_LAYERS", "VK_LOADER_LAYERS_ENABLE"}) {
        const char* layers = std::getenv(name);
        if (layers && std::strstr(layers, "validation")) return true;
    }
    return false;
}

void end_process_now(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

bool display_named() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

}  // namespace kelto
