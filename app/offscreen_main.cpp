// kelto-offscreen: pictures without a display, started by `kelto` (app/main.cpp) for
// --thumbnail and for --screenshot when no display can be opened; it reads the same command
// line and links neither the GUI toolkit nor any window-system code of its own.
#include "app/offscreen_view.h"
#include "app/options.h"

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
    return kelto::run_offscreen(parsed.options);
}
