// kelto: the command-line front. It parses the options, answers --help, --version, --info, the
// other reports, --export and `kelto check` itself (they need neither the GUI toolkit nor Vulkan, so this
// executable links neither and a report run loads none of their libraries), replaces itself with
// `kelto-offscreen` for pictures without a display (--thumbnail, --screenshot with no DISPLAY)
// and with the viewer (`kelto-viewer`) for everything else, keeping the process, the arguments
// and the exit code (app/programs.h), in an environment prepared for them
// (app/launch_environment.h).
#include "app/check_command.h"
#include "app/health_command.h"
#include "app/info_command.h"
#include "app/language_setting.h"
#include "app/launch_environment.h"
#include "app/mould_reports.h"
#include "app/mesh_export.h"
#include "app/options.h"
#include "app/programs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    kelto::start_in_chosen_language();
    if (argc > 1 && std::string(argv[1]) == "check")
        return kelto::run_check(std::vector<std::string>(argv + 2, argv + argc));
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
    // --thickness and --projected-area are reports, except in a picture or an export, which draw
    // or carry them.
    const bool mould_picture = !options.screenshot.empty() || !options.export_out.empty();
    if (options.info || options.properties || (kelto::wants_mould_reports(options) && !mould_picture)) {
        const int code = kelto::run_info(options);
        // The report is only delivered once stdout is closed without an error.
        if (std::fclose(stdout) != 0) {
            std::fprintf(stderr, "kelto: cannot write the report: %s\n", std::strerror(errno));
            return 1;
        }
        return code;
    }
    if (!options.repair_out.empty()) return kelto::run_repair(options);
    if (!options.export_out.empty()) return kelto::run_export(options);
    kelto::prepare_launch_environment();
    // Pictures need no window: a thumbnail never, a screenshot when no display is named (the
    // viewer hands over in turn when the display it names cannot be opened).
    if (options.thumbnail_size > 0 || (!options.screenshot.empty() && !kelto::display_named()))
        return kelto::run_sibling(kelto::OFFSCREEN_PROGRAM, argv);
    return kelto::run_sibling(kelto::VIEWER_PROGRAM, argv);
}
