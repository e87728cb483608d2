/*
 * Computes and prints the thickness and projected-area reports of the loaded store. Thickness is
 * measured file by file over each file's slice of the store's flat facet array and turned into
 * ThicknessFigures with area shares. The projected areas come from one call over the whole array,
 * with the per-file facet counts. print_mould_reports writes the thickness lines first, then the
 * projected lines.
 */
#include "app/mould_reports.h"

#include "app/reports.h"
#include "model/model_store.h"

#include <cmath>

namespace kelto {
namespace {

// A whole of 0 or less gives 0 instead of a division: 5 of 200 is 2.5, and anything of 0 is 0.
double percent(double part, double whole) { return whole > 0.0 ? 100.0 * part / whole : 0.0; }

// The draft axis (DRAFT_X .. DRAFT_Z) as the analyses' axis index (0 x, 1 y, 2 z).
int axis_index(std::int32_t draft_axis) { return draft_axis - DRAFT_X; }

}  // namespace

bool wants_mould_reports(const Options& options) { return options.thickness_limit.has_value() || options.projected_area; }

ThicknessFigures thickness_figures(const ThicknessReport& report, double limit) {
    ThicknessFigures f;
    f.min = report.min;
    f.median = report.median;
    f.max = report.max;
    f.total_area = report.total_area;
    f.thinner_area = report.area_thinner_than(limit);
    f.unmeasured_area = report.unmeasured_area;
    // Shares are of the total area, so a file with no area reads 0% rather than NaN.
    f.thinner_percent = percent(f.thinner_area, f.total_area);
    f.unmeasured_percent = percent(f.unmeasured_area, f.total_area);
    return f;
}

std::vector<ThicknessFigures> thickness_tally(const ModelStore& store, double limit) {
    std::vector<ThicknessFigures> files;
    // File i's facets start first_facet(i) times FLOATS_PER_FACET floats into the store's array,
    // so each measurement sees only that file's facets.
    for (int i = 0; i < store.file_count; ++i)
        files.push_back(thickness_figures(
            measure_thickness(store.facets.data() + store.first_facet(i) * FLOATS_PER_FACET,
                              store.facet_counts[static_cast<std::size_t>(i)]),
            limit));
    return files;
}

ProjectedAreas projected_area_tally(const ModelStore& store, std::int32_t draft_axis) {
    // Only the first file_count counts are passed, one per loaded file.
    std::vector<std::int64_t> counts(store.facet_counts.begin(), store.facet_counts.begin() + store.file_count);
    return projected_areas(store.facets.data(), counts, axis_index(draft_axis));
}

void print_mould_reports(const Options& options, const ModelStore& store, std::FILE* out) {
    if (options.thickness_limit) {
        const double limit = *options.thickness_limit;
        const std::vector<ThicknessFigures> files = thickness_tally(store, limit);
        for (std::size_t i = 0; i < files.size(); ++i) {
            const ThicknessFigures& f = files[i];
            // Files are numbered from 0 in the order the store holds them.
            std::fprintf(out, "thickness file %zu: min %f, median %f, max %f, %.2f%% of area thinner than %g", i, f.min,
                         f.median, f.max, f.thinner_percent, limit);
            // The unmeasured share is printed only when some area went unmeasured.
            if (f.unmeasured_area > 0.0) std::fprintf(out, ", %.2f%% of area unmeasured", f.unmeasured_percent);
            std::fputc('\n', out);
        }
    }
    const ViewSettings& s = options.settings;
    // Without a draft axis from x to z, no projected lines are printed at all.
    if (options.projected_area && s.draft_axis >= DRAFT_X && s.draft_axis <= DRAFT_Z) {
        const ProjectedAreas areas = projected_area_tally(store, s.draft_axis);
        for (std::size_t i = 0; i < areas.per_file.size(); ++i)
            std::fprintf(out, "projected area file %zu: %f\n", i, areas.per_file[i]);
        // A leading minus marks the inverse pull. The clamp force uses the command line's
        // pressure, not the settings' cavity pressure.
        std::fprintf(out, "projected area %s%s: %f, clamp force %f kN at %g MPa\n", s.draft_inverse ? "-" : "",
                     draft_axis_name(s.draft_axis), areas.total, clamp_force_kn(areas.total, options.pressure),
                     options.pressure);
    }
}

}  // namespace kelto
