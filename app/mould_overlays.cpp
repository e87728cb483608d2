/*
 * Brings the two mould overlays in Analyses into line with the store and the settings. The slow
 * measurements run through run_analysis_job, so a large scene gets a progress dialog and can be
 * cancelled. Each overlay is cleared when off, rebuilt when it no longer fits the store (or the
 * pull), or, for the thickness map, only recoloured. A cancel turns that overlay's setting off and
 * makes the refresh return false. The status and command-line helpers read or seed the same
 * ViewSettings fields.
 */
#include "app/mould_overlays.h"

#include "app/analysis_job.h"
#include "scene/scale_bar.h"

#include <string>

namespace kelto {
namespace {

// The dialog's text for a large scene, empty for a small one.
std::string progress_text(const ModelStore& store) {
    // Scenes under ANALYSIS_PROGRESS_FACETS get empty text; larger ones show their facet count as
    // format_thousands writes it.
    if (store.total_facets < ANALYSIS_PROGRESS_FACETS) return {};
    return format_thousands(store.total_facets) + " facets";
}

}  // namespace

bool refresh_mould_overlays(Ui& ui, const ModelStore& store, ViewSettings& settings, Analyses& analyses) {
    // Stays true unless one of the two jobs below is cancelled.
    bool finished = true;
    const ThicknessScale scale = thickness_scale(settings);
    if (!settings.thickness_map || store.file_count == 0) {
        analyses.thickness = {};
    } else if (!analyses.thickness.fits(store.total_facets)) {
        ThicknessMap made;
        // The job counts one step per file, and measure_thickness_map is handed the cancel flag
        // and the done counter.
        finished = run_analysis_job(ui, progress_text(store), store.file_count,
                                    [&](const std::atomic<bool>& cancel, std::atomic<int>& done) {
                                        made = measure_thickness_map(store, scale, &cancel, &done);
                                    });
        analyses.thickness = std::move(made);
        // The map made so far is still stored, but its switch goes off, so the next refresh clears
        // it.
        if (!finished) settings.thickness_map = false;
    } else if (!(analyses.thickness.scale == scale)) {
        // Only the colours change when the facets still fit and only the scale differs, so no new
        // measurement is made.
        colour_thickness_map(analyses.thickness, scale);
    }

    const bool outline = settings.projected_outline && settings.draft_axis != DRAFT_NONE && store.file_count > 0;
    if (!outline) {
        analyses.projected = {};
    } else if (!analyses.projected.fits(store.total_facets, settings.draft_axis, settings.draft_inverse)) {
        ProjectedOutline made;
        // A single step: the outline is made without the cancel flag and marks itself done when
        // finished.
        const bool done_outline = run_analysis_job(ui, progress_text(store), 1,
                                                   [&](const std::atomic<bool>&, std::atomic<int>& done) {
                                                       made = make_projected_outline(store, settings.draft_axis,
                                                                                     settings.draft_inverse);
                                                       done.store(1);
                                                   });
        analyses.projected = std::move(made);
        // A cancelled job leaves no outline at all and switches the setting off.
        if (!done_outline) {
            analyses.projected = {};
            settings.projected_outline = false;
            finished = false;
        }
    }
    return finished;
}

std::string projected_status(const ViewSettings& settings, const Analyses& analyses) {
    if (!settings.projected_outline || analyses.projected.empty()) return {};
    return projected_status_text(analyses.projected, settings.cavity_pressure);
}

void apply_mould_options(const Options& options, ViewSettings& settings) {
    if (options.thickness_limit) {
        // The limit is narrowed to float for the scale, whose limit and colour range then replace
        // the settings' values.
        const ThicknessScale scale = default_thickness_scale(static_cast<float>(*options.thickness_limit));
        settings.thickness_map = true;
        settings.thickness_limit = scale.limit;
        settings.thickness_low = scale.low;
        settings.thickness_high = scale.high;
    }
    if (options.projected_area) {
        settings.projected_outline = true;
        // The pressure is taken over only with the outline; without --projected-area the settings
        // keep their own.
        settings.cavity_pressure = options.pressure;
    }
}

}  // namespace kelto
