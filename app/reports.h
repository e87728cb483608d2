// Text reports of `kelto --info`: the draft report (--draft) and the section report
// (--section), computed by the same functions the view uses, so a script sees exactly the
// bands and the outline the window would show.
//
// Draft report: "draft X: N facets" (or "-X" with --draft-inverse), 19 rows "label count
// area%" from the top of the scale down ending in "no-normal", then "undercut: N facets, P%
// of area". Section report: "section XY at POS: N segments, length L", then per file a line with
// its segments and rectangle and one with its joined outline: loops, open chains, the area the
// loops enclose (holes subtract) and their perimeter, in the plane's own axes. Release report
// (--release, after the draft report): "release Z: N trapped facets, P% of area" (or "-Z"), then
// "file I: N trapped facets" per loaded file. Properties report (--properties, last): per file
// "properties file I: volume V, area A, centre (X, Y, Z)" (scene/properties.h).
// Limits: writes only to the given stream; prints nothing for options that ask for neither.
#pragma once

#include "app/options.h"
#include "scene/properties.h"
#include "scene/release.h"
#include "scene/section_outline.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace kelto {

struct ModelStore;
struct Analyses;

// Runs the analyses the options ask for over the loaded files and prints their reports.
void print_reports(const Options& options, ModelStore& store, std::FILE* out);

// The draft report's numbers: facets and area per row (top of the scale first), the totals
// and the undercut share: facets with E < 0, except those facing straight down the pull
// (E within UNDERCUT_FLOOR_BAND of -90: a box's bottom, which the other half releases).
struct DraftTally {
    std::array<std::int64_t, 19> facets{};
    std::array<double, 19> area{};
    std::int64_t total_facets = 0;
    double total_area = 0.0;
    std::int64_t undercut_facets = 0;
    double undercut_area = 0.0;
};
inline constexpr float UNDERCUT_FLOOR_BAND = 0.01f;  // degrees
DraftTally draft_tally(const ModelStore& store, std::int32_t axis, bool inverse);
void print_draft_report(const ModelStore& store, std::int32_t axis, bool inverse, std::FILE* out);

// The release report's numbers: the facets a two-part mould along the axis cannot release, over
// all files and per file, and their share of the surface area. Reversing the axis changes none.
struct ReleaseTally {
    std::int64_t trapped_facets = 0;
    double trapped_area = 0.0;
    double total_area = 0.0;
    std::vector<std::int64_t> file_trapped;  // one per loaded file, in load order
};
ReleaseTally release_tally(const ModelStore& store, std::int32_t axis, ReleaseScope scope);
void print_release_report(const ReleaseTally& tally, std::int32_t axis, bool inverse, std::FILE* out);

// The release tally of what the view shows: counted from the classes the draft pass kept in the
// analyses (Analyses::release_classes), without checking again; nullopt while they are not there
// (the check is off, or they no longer match the facets). The window's status bar shows it as
// release_summary_text: "型抜き判定 Z: 抜けない面 N facets, 面積の P%" ("-Z" reversed).
std::optional<ReleaseTally> kept_release_tally(const ModelStore& store, const Analyses& analyses);
std::string release_summary_text(const ReleaseTally& tally, std::int32_t axis, bool inverse);

// The plane's position for the section report: the given one clamped into the models'
// range along the axis, as the combo box clamps; without one, the centre of the bounds.
float section_report_position(const ModelStore& store, std::int32_t axis, const float* requested);
void print_section_report(const ModelStore& store, std::int32_t axis, float position, std::FILE* out);

// The section report's numbers: the cut at `position` (computed afresh), its segments
// and outline length, and per file its segments, rectangle and joined outline's measures.
struct SectionReport {
    std::int32_t axis = 0;
    float position = 0.0f;
    std::int32_t segments = 0;
    double length = 0.0;
    struct File {
        std::int32_t segments = 0;
        std::array<float, 3> min{}, max{};  // the section rectangle's corners
        OutlineMeasures outline;
    };
    std::vector<File> files;
};
SectionReport section_report(const ModelStore& store, std::int32_t axis, float position);

// The volume, surface area and centre of volume of every loaded file, in load order.
std::vector<MeshProperties> file_properties(const ModelStore& store);
void print_properties_report(const ModelStore& store, std::FILE* out);

// The draft rows' labels, top of the scale first; the axis letters and plane names by value.
extern const std::array<const char*, 19> DRAFT_ROW_LABELS;
const char* draft_axis_name(std::int32_t axis);
const char* section_plane_name(std::int32_t axis);

}  // namespace kelto
