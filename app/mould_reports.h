// The mould maker's two quoting figures as reports of `kelto --thickness LIMIT` and
// `kelto --draft AXIS --projected-area [--pressure MPA]`, with or without --info.
//
// Thickness, per loaded file (each file is its own part: its rays meet only its own facets):
//   "thickness file I: min A, median B, max C, P% of area thinner than LIMIT"
// followed by ", U% of area unmeasured" when some of the file's area could not be measured
// (rays that left the part). Shares are of the file's whole surface area; the statistics are
// area-weighted over the measured area ("nan" when nothing was measured).
// Projected area along the pull, per file and then all files together (overlaps counted once):
//   "projected area file I: A"
//   "projected area Z: A, clamp force F kN at P MPa"        (the axis as the draft report writes it)
// Limits: writes only to the given stream or JSON object; prints nothing when neither is asked for.
#pragma once

#include "app/options.h"
#include "scene/projected_area.h"
#include "scene/thickness.h"

#include <cstdio>
#include <vector>

namespace kelto {

struct ModelStore;

// True when the options ask for a thickness or projected-area report.
bool wants_mould_reports(const Options& options);

// One file's thickness figures, as the report prints them.
struct ThicknessFigures {
    double min = 0.0, median = 0.0, max = 0.0;  // NaN when nothing was measured
    double thinner_percent = 0.0;                // of the whole surface area
    double unmeasured_percent = 0.0;
    double total_area = 0.0, thinner_area = 0.0, unmeasured_area = 0.0;
};
ThicknessFigures thickness_figures(const ThicknessReport& report, double limit);
std::vector<ThicknessFigures> thickness_tally(const ModelStore& store, double limit);

// The projected areas of every loaded file along the draft axis of the options.
ProjectedAreas projected_area_tally(const ModelStore& store, std::int32_t draft_axis);

void print_mould_reports(const Options& options, const ModelStore& store, std::FILE* out);

}  // namespace kelto
