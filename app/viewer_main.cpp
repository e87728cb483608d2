// kelto-viewer: the windowed viewer, started by `kelto` (app/main.cpp) for every command line
// that needs a window; it reads the same command line.
#include "app/options.h"
#include "app/viewer.h"

#include <optional>

int main(int argc, char** argv) {
    const std::optional<kelto::Options> options = kelto::read_command_line(argc, argv);
    if (!options) return 2;
    return kelto::run_viewer(*options, argc, argv);
}
