/*
 * Builds one health report per loaded file and a one-line text for each, and runs the command-line
 * repair. store_health cuts the store's single facet array into per-file slices using first_facet
 * and facet_counts, and analyses each slice in load order. health_line and print_health_report
 * turn those reports into the numbered lines. run_repair loads one input, mends its facets, writes
 * them as binary STL and prints what changed, then the health line of the result.
 */
#include "app/health_command.h"

#include "app/command_line_scene.h"
#include "model/model_store.h"
#include "model/stl_writer.h"
#include "platform/console_ui.h"
#include "platform/translation.h"
#include "scene/health_repair.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace kelto {
namespace {

// Every figure in the printed lines goes through this, so counts come out grouped by thousands as
// in the status line.
std::string n(std::int64_t v) { return format_thousands(v); }

}  // namespace

std::vector<HealthReport> store_health(const ModelStore& store) {
    std::vector<HealthReport> reports;
    for (int file = 0; file < store.file_count; ++file) {
        // first_facet is a facet index; scaling it by FLOATS_PER_FACET gives the slice's float
        // offset into store.facets.
        const std::int64_t first = store.first_facet(file);
        reports.push_back(analyse_health(store.facets.data() + first * FLOATS_PER_FACET,
                                         store.facet_counts[static_cast<std::size_t>(file)]));
    }
    return reports;
}

std::string health_line(int file, const HealthReport& r) {
    return "health file " + std::to_string(file) + ": " + n(r.facets) + " facets, " + n(r.shells) + " shells, " +
           n(r.open_edges) + " open edges, " + n(r.holes) + " holes, " + n(r.non_manifold_edges) +
           " non-manifold edges, " + n(r.inconsistent_edges) + " inconsistent edges, " + n(r.flipped_facets) +
           " flipped facets, " + n(r.degenerate_facets) + " degenerate facets, " + n(r.duplicate_facets) +
           " duplicate facets, " + n(r.intersecting_pairs) + " intersecting facet pairs, " +
           (r.closed() ? "closed" : "open");
}

void print_health_report(const std::vector<HealthReport>& reports, std::FILE* out) {
    // The position in the vector becomes the file number, so reports must be in load order, as
    // store_health gives them.
    for (std::size_t i = 0; i < reports.size(); ++i)
        std::fprintf(out, "%s\n", health_line(static_cast<int>(i), reports[i]).c_str());
}

int run_repair(const Options& options) {
    const std::string& out_path = options.repair_out;
    const std::string& in_path = options.files.front();
    std::error_code ec;
    // With the error_code overload, paths that cannot be compared (OUT not created yet, for
    // instance) give false, so the run goes on; only an existing OUT that is IN itself stops it.
    if (std::filesystem::equivalent(in_path, out_path, ec)) {
        std::fprintf(stderr, "kelto: --repair never writes over the file it mends: %s\n", out_path.c_str());
        return 1;
    }
    ConsoleUi ui(stdout);
    auto store = std::make_unique<ModelStore>(ui);
    // Any result other than 1 ends the run with exit code 1 before anything is repaired or
    // written.
    if (add_command_line_files(*store, options.files) != 1) return 1;

    // Only file 0's facets, at the start of the store, are repaired.
    const RepairResult repaired = repair_mesh(store->facets.data(), store->facet_counts[0]);
    const RepairSummary& s = repaired.summary;
    // The repaired buffer holds whole facets, so dividing by FLOATS_PER_FACET gives its facet
    // count for the STL header and the report.
    const std::int64_t count = static_cast<std::int64_t>(repaired.facets.size() / FLOATS_PER_FACET);
    std::string error;
    if (!write_binary_stl(out_path, repaired.facets.data(), count, "binary STL repaired by Kelto", error)) {
        std::fprintf(stderr, "kelto: cannot write %s: %s\n", out_path.c_str(), shown_text(error).c_str());
        return 1;
    }
    std::printf("repair: removed %s degenerate facets and %s duplicate facets, turned %s flipped facets and "
                "%s shells outwards, filled %s holes with %s facets\n",
                n(s.degenerate_removed).c_str(), n(s.duplicates_removed).c_str(), n(s.facets_turned).c_str(),
                n(s.groups_turned).c_str(), n(s.holes_filled).c_str(), n(s.facets_added).c_str());
    std::printf("repair: wrote %s (%s facets)\n", out_path.c_str(), n(count).c_str());
    std::printf("%s\n", health_line(0, s.after).c_str());
    // The extra line appears only when the repair left the mesh open, and it lists the open,
    // non-manifold and inconsistent edge counts.
    if (!s.after.closed())
        std::printf("repair: %s is still open: %s open edges in %s holes, %s non-manifold edges, "
                    "%s inconsistent edges\n",
                    out_path.c_str(), n(s.after.open_edges).c_str(), n(s.after.holes).c_str(),
                    n(s.after.non_manifold_edges).c_str(), n(s.after.inconsistent_edges).c_str());
    return 0;
}

}  // namespace kelto
