#include "app/info_command.h"

#include "app/analysis_guard.h"
#include "app/command_line_scene.h"
#include "app/health_command.h"
#include "app/json_report.h"
#include "app/mould_reports.h"
#include "app/reports.h"
#include "model/model_store.h"
#include "model/stl_reader.h"
#include "platform/console_ui.h"
#include "platform/translation.h"
#include "scene/section.h"
#include "scene/section_drawing.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kelto {
namespace {

// --section-out: the cut the section report shows, saved as a drawing.
bool write_section_out(const Options& options, ModelStore& store) {
    const std::int32_t axis = options.settings.section_axis;
    const float* requested = options.section_position ? &*options.section_position : nullptr;
    const float position = section_report_position(store, axis, requested);
    SectionResult section;
    compute_section(store, section, axis, position);
    std::string error;
    if (write_section_drawing(section_drawing(store, section, axis, position), options.section_out, error)) return true;
    std::fprintf(stderr, "kelto: cannot write %s: %s\n", options.section_out.c_str(), shown_text(error).c_str());
    return false;
}

}  // namespace

int run_info(const Options& options) {
    if (options.files.empty()) {
        std::fprintf(stderr, "kelto: %s needs at least one file\n%s", options.info ? "--info" : "a report", HELP_HINT);
        return 2;
    }
    // With --json the status lines stay out of stdout: the document carries the files. The
    // thickness, projected-area and properties reports alone print only their own lines.
    ConsoleUi ui(options.json || !options.info ? nullptr : stdout);
    auto store = std::make_unique<ModelStore>(ui);
    // The status lines need only the counts and bounds: the facets are kept for the draft,
    // release, section and properties reports alone.
    const ViewSettings& s = options.settings;
    store->keep_facets = s.draft_axis != DRAFT_NONE || s.section_axis != SECTION_NONE || !options.section_out.empty() ||
                         options.properties || wants_mould_reports(options) || options.health;
    std::vector<LoadFailure> failed;
    const bool all_loaded =
        add_command_line_files(*store, options.files, &failed) == static_cast<int>(options.files.size());
    try {
        if (options.json) {
            std::fputs(info_json(options, *store, failed).c_str(), stdout);
        } else {
            if (options.health) print_health_report(store_health(*store), stdout);
            if (options.info) print_reports(options, *store, stdout);
            else if (options.properties) print_properties_report(*store, stdout);
            print_mould_reports(options, *store, stdout);
        }
        if (!options.section_out.empty() && !write_section_out(options, *store)) return 1;
    } catch (const std::exception& e) {
        if (!out_of_memory(e)) throw;
        std::fflush(stdout);
        ui.message_box(OUT_OF_MEMORY_MESSAGE);
        return 1;
    }
    // A report that did not reach its reader (a full disk, a closed pipe) is no success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "kelto: cannot write the report: %s\n", std::strerror(errno));
        return 1;
    }
    return all_loaded ? 0 : 1;
}

}  // namespace kelto
