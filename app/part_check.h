// One part of `kelto check`: the file read into a store of its own, the checks the options ask
// for run over its facets, and one row of figures and a result. No window, no GPU; one call
// holds one file's facets at a time, so a worker's memory does not grow with the folder.
//
// A row's figures, always: "facets", "size_x", "size_y", "size_z" (the bounding box), "volume"
// and "area" (scene/properties.h); then per check that ran: --closed "open_edges",
// "non_manifold_edges", "inconsistent_edges"; --min-draft "steep_percent" (the share of the area
// whose draft angle has a magnitude below the limit); --release "trapped_percent"; --thin
// "thin_percent" and "unmeasured_percent". The result is "pass", "fail" (`failed` names the
// checks: "closed", "draft", "release", "thin", "max-facets") or "error" when the file cannot be
// read or a check cannot run on it (`error` says why; the figures up to then stay): a wall
// thickness needs a closed mesh, and at least some rays that stay inside it.
// The draft angle is taken from the stored normal, as the draft colours take it; a facet stored
// without one (length 0) from the order of its corners.
#pragma once

#include "app/check_options.h"
#include "model/model_store.h"

#include <string>
#include <vector>

namespace kelto {

struct Figure {
    std::string key;
    double value = 0.0;
    bool count = false;  // a whole number: written without decimals
};

struct CheckRow {
    std::string file;                 // the path as found
    std::string result;               // "pass", "fail" or "error"
    std::vector<std::string> failed;  // the failed checks' names
    std::string error;                // why the file is an error
    std::vector<Figure> figures;
};

// The checks of `options` over `count` facets (18 floats each) of a part whose bounding box has
// the sides `size`; the row without its file.
CheckRow judge_part(const float* facets, std::int64_t count, const Vec3& size, const CheckOptions& options);

// The file at `path` read and judged.
CheckRow check_part(const std::string& path, const CheckOptions& options);

// The share of the area (in percent) of the facets whose draft angle against the axis has a
// magnitude below `degrees`.
double steep_area_percent(const float* facets, std::int64_t count, std::int32_t axis, double degrees);

}  // namespace kelto
