// kelto-viewer: the windowed viewer, started by `kelto` (app/main.cpp) for every command line
// that needs a window; it reads the same command line.
#include "app/options.h"
#include "app/viewer.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const kelto::ParseResult parsed = kelto::parse_options(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "kelto: %s\n\n%s", parsed.error.c_str(), kelto::usage_text().c_str());
        return 2;
    }
    return kelto::run_viewer(parsed.options, argc, argv);
}
