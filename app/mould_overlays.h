// The view's two mould overlays kept in step with the store and the settings: the thickness map
// (肉厚) and the projected outline along the pull (投影面積), held in Analyses.
//
// refresh_mould_overlays makes an overlay that is on and stale (the store changed, or the pull),
// recolours the thickness map when only its scale changed, and clears an overlay that is off.
// Large scenes are measured by run_analysis_job with the progress dialog; a cancel switches the
// overlay off again (and leaves it empty). Pure logic over the store, the settings and the Ui seam.
#pragma once

#include "app/options.h"
#include "model/model_store.h"
#include "model/view_settings.h"
#include "platform/ui.h"
#include "scene/analyses.h"

#include <string>

namespace kelto {

// False when the user cancelled a measurement (the overlay is then off).
bool refresh_mould_overlays(Ui& ui, const ModelStore& store, ViewSettings& settings, Analyses& analyses);

// The command line's --thickness LIMIT (the map on, on the scale from the limit to four times it)
// and --projected-area [--pressure MPA] (the outline on, with its pressure) for a picture or the view.
void apply_mould_options(const Options& options, ViewSettings& settings);

// The status line of the projected outline while it is shown (projected_status_text at the
// settings' pressure); empty otherwise.
std::string projected_status(const ViewSettings& settings, const Analyses& analyses);

}  // namespace kelto
