/*
 * Builds the --info --json document. info_json lists the loaded and the failed files, then adds
 * each report the options ask for, each built by its own helper from the same tallies the text
 * reports use. ordered_json keeps keys in insertion order, so the order of the additions in
 * info_json is the key order of the output. The whole tree is built in memory and dumped once at
 * the end.
 */
#include "app/json_report.h"

#include "app/mould_reports.h"
#include "app/health_command.h"
#include "app/reports.h"
#include "model/model_store.h"
#include "scene/properties.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace kelto {
namespace {

using Json = nlohmann::ordered_json;

// Percent of a whole, or 0 when the whole is zero or negative, so an empty model gives 0 rather
// than a division by zero: 25 of 200 gives 12.5.
double percent(double part, double whole) { return whole > 0.0 ? 100.0 * part / whole : 0.0; }

Json triple(float x, float y, float z) { return Json::array({double(x), double(y), double(z)}); }

Json draft_json(const ModelStore& store, std::int32_t axis, bool inverse) {
    const DraftTally t = draft_tally(store, axis, inverse);
    Json rows = Json::array();
    // One row per entry of DRAFT_ROW_LABELS, read from the tally's facets and area at the same
    // index; this percent and the undercut's are both taken of total_area.
    for (std::size_t r = 0; r < DRAFT_ROW_LABELS.size(); ++r)
        rows.push_back({{"band", DRAFT_ROW_LABELS[r]},
                        {"facets", t.facets[r]},
                        {"area", t.area[r]},
                        {"area_percent", percent(t.area[r], t.total_area)}});
    return {{"axis", draft_axis_name(axis)},
            {"inverse", inverse},
            {"facets", t.total_facets},
            {"rows", rows},
            {"undercut",
             {{"facets", t.undercut_facets},
              {"area", t.undercut_area},
              {"area_percent", percent(t.undercut_area, t.total_area)}}}};
}

Json release_json(const ModelStore& store, std::int32_t axis, bool inverse, ReleaseScope scope) {
    const ReleaseTally t = release_tally(store, axis, scope);
    // assembly is true exactly when the scope is the whole scene; files carries the tally's
    // trapped count per file unchanged.
    return {{"axis", draft_axis_name(axis)},
            {"inverse", inverse},
            {"assembly", scope == ReleaseScope::whole_scene},
            {"trapped_facets", t.trapped_facets},
            {"area", t.trapped_area},
            {"area_percent", percent(t.trapped_area, t.total_area)},
            {"files", t.file_trapped}};
}

// The position is the one the caller settled on, and it is written back as a double. Each file's
// rect gives its min and max corners as [x, y, z] arrays.
Json section_json(ModelStore& store, std::int32_t axis, float position) {
    const SectionReport r = section_report(store, axis, position);
    Json files = Json::array();
    for (const SectionReport::File& f : r.files)
        files.push_back({{"segments", f.segments},
                         {"rect", {{"min", triple(f.min[0], f.min[1], f.min[2])},
                                   {"max", triple(f.max[0], f.max[1], f.max[2])}}},
                         {"loops", f.outline.loops},
                         {"open_chains", f.outline.chains},
                         {"area", f.outline.area},
                         {"perimeter", f.outline.perimeter}});
    return {{"plane", section_plane_name(axis)},
            {"position", double(position)},
            {"segments", r.segments},
            {"length", r.length},
            {"files", files}};
}

// A number that is not one (a statistic of nothing measured) as null.
Json number_or_null(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

// "thickness" and "projected_area", when asked for: the figures of the text lines.
void add_mould_reports_json(const Options& options, const ModelStore& store, Json& doc) {
    // Present only when a thickness limit was given, with one entry per figure set thickness_tally
    // returns. min, median and max go through number_or_null, so a file with nothing measured
    // gives null.
    if (options.thickness_limit) {
        Json files = Json::array();
        for (const ThicknessFigures& f : thickness_tally(store, *options.thickness_limit))
            files.push_back({{"min", number_or_null(f.min)},
                             {"median", number_or_null(f.median)},
                             {"max", number_or_null(f.max)},
                             {"area", f.total_area},
                             {"thinner_area", f.thinner_area},
                             {"thinner_percent", f.thinner_percent},
                             {"unmeasured_area", f.unmeasured_area},
                             {"unmeasured_percent", f.unmeasured_percent}});
        doc["thickness"] = {{"limit", *options.thickness_limit}, {"files", files}};
    }
    const ViewSettings& s = options.settings;
    // The projected area needs a pull direction: when it is asked for without a draft axis in
    // X..Z, the key is left out.
    if (options.projected_area && s.draft_axis >= DRAFT_X && s.draft_axis <= DRAFT_Z) {
        const ProjectedAreas a = projected_area_tally(store, s.draft_axis);
        doc["projected_area"] = {{"axis", draft_axis_name(s.draft_axis)},
                                 {"inverse", s.draft_inverse},
                                 {"files", a.per_file},
                                 {"area", a.total},
                                 {"pressure", options.pressure},
                                 {"clamp_force_kn", clamp_force_kn(a.total, options.pressure)}};
    }
}

Json health_json(const ModelStore& store) {
    Json files = Json::array();
    const std::vector<HealthReport> reports = store_health(store);
    // Pairs report i with store.file_paths[i], so it relies on store_health returning one report
    // per file in the store's file order; the index is also written as "file".
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const HealthReport& r = reports[i];
        files.push_back({{"file", i},
                         {"path", store.file_paths[i]},
                         {"facets", r.facets},
                         {"shells", r.shells},
                         {"open_edges", r.open_edges},
                         {"holes", r.holes},
                         {"non_manifold_edges", r.non_manifold_edges},
                         {"inconsistent_edges", r.inconsistent_edges},
                         {"flipped_facets", r.flipped_facets},
                         {"degenerate_facets", r.degenerate_facets},
                         {"duplicate_facets", r.duplicate_facets},
                         {"intersecting_pairs", r.intersecting_pairs},
                         {"closed", r.closed()}});
    }
    return files;
}

}  // namespace

std::string info_json(const Options& options, ModelStore& store, const std::vector<LoadFailure>& failed) {
    Json files = Json::array();
    // Walks file_count entries of the store's parallel per-file arrays (paths, sizes, facet
    // counts); files that failed to load go into failed, each with its reason.
    for (int i = 0; i < store.file_count; ++i) {
        const auto f = static_cast<std::size_t>(i);
        const Vec3& size = store.file_size[f];
        files.push_back({{"path", store.file_paths[f]},
                         {"size", triple(size.x, size.y, size.z)},
                         {"facets", store.facet_counts[f]}});
    }
    Json failures = Json::array();
    for (const LoadFailure& f : failed) failures.push_back({{"path", f.path}, {"reason", f.reason}});
    Json doc{{"files", files}, {"failed", failures}};
    // Added right after files and failed, so health follows them in the key order.
    if (options.health) doc["health"] = health_json(store);
    const ViewSettings& s = options.settings;
    // Draft and release both need a draft axis in X..Z; release also needs draft_release and takes
    // its scope from the settings.
    if (s.draft_axis >= DRAFT_X && s.draft_axis <= DRAFT_Z) doc["draft"] = draft_json(store, s.draft_axis, s.draft_inverse);
    if (s.draft_axis >= DRAFT_X && s.draft_axis <= DRAFT_Z && s.draft_release)
        doc["release"] = release_json(store, s.draft_axis, s.draft_inverse, release_scope(s));
    if (s.section_axis >= SECTION_XY && s.section_axis <= SECTION_ZX) {
        // Passes null when no section position was given, leaving the choice to
        // section_report_position from the axis alone; the position it returns is the one the
        // document reports.
        const float* requested = options.section_position ? &*options.section_position : nullptr;
        doc["section"] =
            section_json(store, s.section_axis, section_report_position(store, s.section_axis, requested));
    }
    if (options.properties) {
        Json all = Json::array();
        for (const MeshProperties& p : file_properties(store))
            all.push_back({{"volume", p.volume},
                           {"area", p.area},
                           {"centre", Json::array({p.centre[0], p.centre[1], p.centre[2]})}});
        doc["properties"] = all;
    }
    // Called last, so thickness and projected_area come after properties in the output.
    add_mould_reports_json(options, store, doc);
    // Paths that are not valid UTF-8 are written with replacement characters, never a throw.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace kelto
