// kelto-offscreen: pictures without a display, started by `kelto` (app/main.cpp) for
// --thumbnail and for --screenshot when no display can be opened; it reads the same command
// line and links neither the GUI toolkit nor any window-system code of its own.
#include "app/language_setting.h"
// A picture that cannot get the memory it needs (its image, the PNG being encoded) ends with
// the memory message and exit code 1.
#include "app/analysis_guard.h"
#include "app/offscreen_view.h"
#include "app/options.h"
#include "model/stl_reader.h"

#include <cstdio>
#include <exception>
#include <optional>

int main(int argc, char** argv) {
    kelto::start_in_chosen_language();
    const std::optional<kelto::Options> options = kelto::read_command_line(argc, argv);
    if (!options) return 2;
    try {
        return kelto::run_offscreen(*options);
    } catch (const std::exception& e) {
        if (!kelto::out_of_memory(e)) throw;
        std::fprintf(stderr, "%s\n", kelto::OUT_OF_MEMORY_MESSAGE);
        return 1;
    }
}
