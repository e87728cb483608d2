// kelto-offscreen: pictures without a display, started by `kelto` (app/main.cpp) for
// --thumbnail and for --screenshot when no display can be opened; it reads the same command
// line and links neither the GUI toolkit nor any window-system code of its own.
#include "app/language_setting.h"
#include "app/offscreen_view.h"
#include "app/options.h"

#include <optional>

int main(int argc, char** argv) {
    kelto::start_in_chosen_language();
    const std::optional<kelto::Options> options = kelto::read_command_line(argc, argv);
    if (!options) return 2;
    return kelto::run_offscreen(*options);
}
