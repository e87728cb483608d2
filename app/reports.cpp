/*
 * Computes and prints the command-line analysis reports over a ModelStore whose facets lie file
 * after file in one float array. The draft tally classifies each facet with the view's own angle
 * and band functions and sums counts and areas per row. The release tally counts trapped facets
 * per file, from either a fresh release check or the classes kept in Analyses. The section report
 * cuts once and measures segments, rectangles and outlines, and properties come per file.
 * print_reports runs them in the order draft, release, section, properties, each only when its
 * option asks.
 */
#include "app/reports.h"

#include "model/model_store.h"
#include "scene/draft.h"
#include "scene/properties.h"
#include "scene/release.h"
#include "scene/section.h"
#include "scene/section_outline.h"

#include <cmath>
#include <cstddef>

namespace kelto {
namespace {

// Index 0 answers for any axis outside 1 to 3; draft_axis_name and section_plane_name map such
// values to it, so axis 7 prints as ?.
constexpr const char* AXIS_LETTER[] = {"?", "X", "Y", "Z"};
constexpr const char* PLANE_NAME[] = {"?", "XY", "YZ", "ZX"};

// Half the length of the cross product of two edges, in double.
double facet_area(const float* f) {
    // A facet's vertices are read at float offsets 0, 6 and 12; offset 3 is where draft_tally
    // reads the normal.
    const double ax = f[0], ay = f[1], az = f[2];
    const double ux = f[6] - ax, uy = f[7] - ay, uz = f[8] - az;
    const double vx = f[12] - ax, vy = f[13] - ay, vz = f[14] - az;
    const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    return 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
}

// A share in percent; 0 when there is nothing to share (a model of degenerate facets).
double percent(double part, double whole) { return whole > 0.0 ? 100.0 * part / whole : 0.0; }

}  // namespace

const std::array<const char*, 19> DRAFT_ROW_LABELS{
    ">=+4.00",      "+3.50..+4.00", "+3.00..+3.50", "+2.50..+3.00", "+2.00..+2.50",
    "+1.50..+2.00", "+1.00..+1.50", "+0.50..+1.00", "+0.00..+0.50", "-0.50..+0.00",
    "-1.00..-0.50", "-1.50..-1.00", "-2.00..-1.50", "-2.50..-2.00", "-3.00..-2.50",
    "-3.50..-3.00", "-4.00..-3.50", "<=-4.00",      "no-normal",
};

static_assert(DRAFT_ROW_COUNT == 19);

const char* draft_axis_name(std::int32_t axis) { return AXIS_LETTER[axis >= 1 && axis <= 3 ? axis : 0]; }
const char* section_plane_name(std::int32_t axis) { return PLANE_NAME[axis >= 1 && axis <= 3 ? axis : 0]; }

DraftTally draft_tally(const ModelStore& store, std::int32_t axis, bool inverse) {
    DraftTally tally;
    const DraftScale scale = draft_scale(DraftColours{});  // the scale the view colours on
    const Vec3 d = draft_direction(axis);
    const std::int64_t n = store.total_facets;
    for (std::int64_t g = 0; g < n; ++g) {
        const float* facet = store.facets.data() + g * FLOATS_PER_FACET;
        // The same angle and the same band search that colour the facet in draft_colours
        // (or draft_colours_inv when reversed).
        const float e = draft_colour_angle(facet + 3, d, inverse, scale);
        // The band's row indexes both counts and areas, so rows follow the top-first order of
        // DRAFT_ROW_LABELS.
        const int row = draft_band(e, scale).row;
        const double area = facet_area(facet);
        tally.facets[static_cast<std::size_t>(row)] += 1;
        tally.area[static_cast<std::size_t>(row)] += area;
        tally.total_area += area;
        // A facet facing straight down the pull is released by the other half.
        if (e < 0.0f && e > -90.0f + UNDERCUT_FLOOR_BAND) {
            tally.undercut_facets += 1;
            tally.undercut_area += area;
        }
    }
    tally.total_facets = n;
    return tally;
}

void print_draft_report(const ModelStore& store, std::int32_t axis, bool inverse, std::FILE* out) {
    const DraftTally t = draft_tally(store, axis, inverse);
    std::fprintf(out, "draft %s%s: %lld facets\n", inverse ? "-" : "", draft_axis_name(axis),
                 static_cast<long long>(t.total_facets));
    // Each row's area is shown as a share of all area; for example, 2.5 of 10 prints 25.00%, and a
    // zero total prints 0.00%.
    for (std::size_t r = 0; r < DRAFT_ROW_LABELS.size(); ++r)
        std::fprintf(out, "%-12s %10lld %6.2f%%\n", DRAFT_ROW_LABELS[r], static_cast<long long>(t.facets[r]),
                     percent(t.area[r], t.total_area));
    std::fprintf(out, "undercut: %lld facets, %.2f%% of area\n", static_cast<long long>(t.undercut_facets),
                 percent(t.undercut_area, t.total_area));
}

namespace {

// The trapped facets of each file and the areas, `trapped(g)` telling whether facet g is.
template <class Trapped>
ReleaseTally tally_trapped(const ModelStore& store, Trapped trapped_at) {
    ReleaseTally tally;
    std::int64_t g = 0;
    // g keeps counting across files, so facet_counts must sum to the facets laid out in store
    // order; a count is pushed for every file, even one with nothing trapped.
    for (int i = 0; i < store.file_count; ++i) {
        std::int64_t trapped = 0;
        for (std::int32_t k = 0; k < store.facet_counts[static_cast<std::size_t>(i)]; ++k, ++g) {
            const double area = facet_area(store.facets.data() + g * FLOATS_PER_FACET);
            tally.total_area += area;
            // Every facet's area goes into the total before the trapped test, so the share is of
            // the whole surface.
            if (!trapped_at(static_cast<std::size_t>(g))) continue;
            ++trapped;
            tally.trapped_area += area;
        }
        tally.file_trapped.push_back(trapped);
        tally.trapped_facets += trapped;
    }
    return tally;
}

}  // namespace

ReleaseTally release_tally(const ModelStore& store, std::int32_t axis, ReleaseScope scope) {
    const std::vector<ReleaseClass> classes = release_check(store, axis, scope);
    // The classes are indexed by the same global facet number that tally_trapped walks.
    return tally_trapped(store, [&](std::size_t g) { return classes[g] == ReleaseClass::trapped; });
}

void print_release_report(const ReleaseTally& t, std::int32_t axis, bool inverse, std::FILE* out) {
    std::fprintf(out, "release %s%s: %lld trapped facets, %.2f%% of area\n", inverse ? "-" : "", AXIS_LETTER[axis],
                 static_cast<long long>(t.trapped_facets), percent(t.trapped_area, t.total_area));
    for (std::size_t i = 0; i < t.file_trapped.size(); ++i)
        std::fprintf(out, "file %zu: %lld trapped facets\n", i, static_cast<long long>(t.file_trapped[i]));
}

float section_report_position(const ModelStore& store, std::int32_t axis, const float* requested) {
    const int c = section_position_component(axis);
    // With no files, or an axis with no position component, the request is returned as is, or 0
    // without one.
    if (store.file_count <= 0 || c < 0) return requested ? *requested : 0.0f;
    if (!requested) return store.sel_centre[c];
    const PositionRange range = section_position_range(store, axis);
    const float v = *requested;
    // Clamped to the range: with lo 0 and hi 10, 12 gives 10, -3 gives 0, and 4 stays 4.
    return v > range.hi ? range.hi : (v > range.lo ? v : range.lo);
}

SectionReport section_report(const ModelStore& store, std::int32_t axis, float position) {
    SectionResult section;
    compute_section(store, section, axis, position);
    SectionReport r;
    r.axis = axis;
    r.position = position;
    // section.total is reported only when files are loaded, so an empty store says 0 segments.
    r.segments = store.file_count > 0 ? section.total : 0;
    for (int i = 0; i < store.file_count; ++i) {
        const auto f = static_cast<std::size_t>(i);
        const auto& s = section.segments[f];
        // Each segment is six floats, its two endpoints; the length adds their distances in
        // double.
        const auto n = static_cast<std::size_t>(section.counts[f]) * 6;
        for (std::size_t k = 0; k < n; k += 6) {
            const double dx = double(s[k + 3]) - s[k], dy = double(s[k + 4]) - s[k + 1],
                         dz = double(s[k + 5]) - s[k + 2];
            r.length += std::sqrt(dx * dx + dy * dy + dz * dz);
        }
        SectionReport::File file;
        file.segments = section.counts[f];
        const auto& rect = section.rects[f];
        file.min = file.max = {rect[0], rect[1], rect[2]};
        // The rectangle is 18 floats, six points of three coordinates; min and max start at the
        // first point and take in the other five.
        for (std::size_t p = 3; p < 18; p += 3)
            for (std::size_t k = 0; k < 3; ++k) {
                file.min[k] = std::fmin(file.min[k], rect[p + k]);
                file.max[k] = std::fmax(file.max[k], rect[p + k]);
            }
        file.outline = measure_outline(file_outline(store, section, i, axis));
        r.files.push_back(file);
    }
    return r;
}

void print_section_report(const ModelStore& store, std::int32_t axis, float position, std::FILE* out) {
    const SectionReport r = section_report(store, axis, position);
    std::fprintf(out, "section %s at %f: %d segments, length %f\n", section_plane_name(axis), double(position),
                 r.segments, r.length);
    for (std::size_t i = 0; i < r.files.size(); ++i) {
        const SectionReport::File& f = r.files[i];
        std::fprintf(out, "file %d: %d segments, rect (%f, %f, %f)-(%f, %f, %f)\n", int(i), f.segments,
                     double(f.min[0]), double(f.min[1]), double(f.min[2]), double(f.max[0]), double(f.max[1]),
                     double(f.max[2]));
        std::fprintf(out, "file %d outline: %d loops, %d open chains, area %f, perimeter %f\n", int(i),
                     f.outline.loops, f.outline.chains, f.outline.area, f.outline.perimeter);
    }
}

// One entry per loaded file, in load order; empty when nothing is loaded.
std::vector<MeshProperties> file_properties(const ModelStore& store) {
    std::vector<MeshProperties> all;
    for (int i = 0; i < store.file_count; ++i)
        all.push_back(mesh_properties(store.facets.data() + store.first_facet(i) * FLOATS_PER_FACET,
                                      store.facet_counts[static_cast<std::size_t>(i)]));
    return all;
}

void print_properties_report(const ModelStore& store, std::FILE* out) {
    // A coordinate that rounds to zero at six decimals is written as 0, not as -0.000000.
    const auto shown = [](double v) { return std::fabs(v) < 5e-7 ? 0.0 : v; };
    const std::vector<MeshProperties> all = file_properties(store);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const MeshProperties& p = all[i];
        std::fprintf(out, "properties file %zu: volume %f, area %f, centre (%f, %f, %f)\n", i, shown(p.volume),
                     shown(p.area), shown(p.centre[0]), shown(p.centre[1]), shown(p.centre[2]));
    }
}

void print_reports(const Options& options, ModelStore& store, std::FILE* out) {
    const ViewSettings& s = options.settings;
    if (s.draft_axis >= DRAFT_X && s.draft_axis <= DRAFT_Z)
        print_draft_report(store, s.draft_axis, s.draft_inverse, out);
    // The release report needs a valid draft axis as well as the release flag, and it prints after
    // the draft report.
    if (s.draft_axis >= DRAFT_X && s.draft_axis <= DRAFT_Z && s.draft_release)
        print_release_report(release_tally(store, s.draft_axis, release_scope(s)), s.draft_axis, s.draft_inverse, out);
    if (s.section_axis >= SECTION_XY && s.section_axis <= SECTION_ZX) {
        // Without a requested position, the plane goes to the selection centre along the axis.
        const float* requested = options.section_position ? &*options.section_position : nullptr;
        print_section_report(store, s.section_axis, section_report_position(store, s.section_axis, requested),
                             out);
    }
    if (options.properties) print_properties_report(store, out);
}

std::optional<ReleaseTally> kept_release_tally(const ModelStore& store, const Analyses& analyses) {
    const std::vector<std::uint8_t>& classes = analyses.release_classes;
    // The kept classes are used only when there is one per loaded facet and the facet array
    // matches; if a load or removal changed the count, they are ignored and nullopt is returned.
    if (classes.empty() || classes.size() != static_cast<std::size_t>(store.total_facets) ||
        store.facets.size() != classes.size() * FLOATS_PER_FACET)
        return std::nullopt;
    return tally_trapped(store, [&](std::size_t g) { return classes[g] == static_cast<std::uint8_t>(ReleaseClass::trapped); });
}

std::string release_summary_text(const ReleaseTally& tally, std::int32_t axis, bool inverse) {
    char share[32];
    // For example, a trapped area of 1.234 out of a total of 10 prints as 12.34%.
    std::snprintf(share, sizeof share, "%.2f%%", percent(tally.trapped_area, tally.total_area));
    return std::string("型抜き判定 ") + (inverse ? "-" : "") + AXIS_LETTER[axis] + ": 抜けない面 " +
           format_thousands(tally.trapped_facets) + " facets, 面積の " + share;
}

}  // namespace kelto
