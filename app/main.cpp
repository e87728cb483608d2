// kelto: the STL viewer, or with --info a command-line loader and reporter.
#include "app/info_command.h"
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
    return kelto::run_viewer(options, argc, argv);
}
