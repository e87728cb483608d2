// kelto: the command-line front. It parses the options, answers --help, --version, --info and --export
// itself (the reports need neither the GUI toolkit nor Vulkan, so this executable links
// neither and a report run loads none of their libraries), replaces itself with
// `kelto-offscreen` for pictures without a display (--thumbnail, --screenshot with no DISPLAY)
// and with the viewer (`kelto-viewer`) for everything else, keeping the process, the arguments
// and the exit code (app/programs.h).
#include "app/info_command.h"
#include "app/mesh_export.h"
#include "app/options.h"
#include "app/programs.h"

#include <cstdio>
#include <optional>

int main(int argc, char** argv) {
    const std::optional<kelto::Options> read = kelto::read_command_line(argc, argv);
    if (!read) return 2;
    const kelto::Options& options = *read;
    if (options.help) {
        std::fputs(kelto::usage_text().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("Kelto version 0.80");
        return 0;
    }
    if (options.info) return kelto::run_info(options);
    if (!options.export_out.empty()) return kelto::run_export(options);
    // Pictures need no window: a thumbnail never, a screenshot when no display is named (the
    // viewer hands over in turn when the display it names cannot be opened).
    if (options.thumbnail_size > 0 || (!options.screenshot.empty() && !kelto::display_named()))
        return kelto::run_sibling(kelto::OFFSCREEN_PROGRAM, argv);
    return kelto::run_sibling(kelto::VIEWER_PROGRAM, argv);
}
