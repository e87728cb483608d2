/*
 * Turns health reports into drawable geometry, problem-list rows, a camera focus and status text
 * for the files in a ModelStore. Each entry point first checks, through health_reports_fit or
 * id_in_range, that the reports match the store's file and facet counts. The later code indexes
 * the store's floats and the report vectors by those numbers without further checks. Geometry is
 * written as interleaved vertices of six floats, a position then a colour. Points that are not
 * finite are left out. A HealthProblemId (file, kind, index) is turned into facets or line
 * segments by problem_facets and problem_lines, which the highlight and the focus both use.
 */
#include "scene/health_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace kelto {
namespace {

using Point = std::array<double, 3>;

// The file's facets start at its first facet number times FLOATS_PER_FACET floats into the shared
// array; facet numbers in a report count from this pointer.
const float* file_facets(const ModelStore& store, std::int32_t file) {
    return store.facets.data() + store.first_facet(file) * FLOATS_PER_FACET;
}

// Each facet holds three corners of six floats each; only the first three floats of a corner are
// read, widened to double.
Point corner(const float* facets, std::int64_t facet, int k) {
    const float* p = facets + facet * FLOATS_PER_FACET + k * 6;
    return {p[0], p[1], p[2]};
}

bool finite(const Point& p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }
Point to_point(const HealthPoint& p) { return {p[0], p[1], p[2]}; }

Point sub(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point add(const Point& a, const Point& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Point scale(const Point& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Point cross(const Point& a, const Point& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Appends one vertex as six floats, the point narrowed back to float followed by the colour; both
// g.lines and g.facets use this layout.
void put_vertex(std::vector<float>& out, const Point& p, const std::array<float, 3>& c) {
    out.insert(out.end(), {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]), c[0], c[1], c[2]});
}

// A line with a non-finite end is dropped whole, so g.lines keeps whole vertex pairs.
void put_line(std::vector<float>& out, const Point& a, const Point& b, const std::array<float, 3>& c) {
    if (!finite(a) || !finite(b)) return;
    put_vertex(out, a, c);
    put_vertex(out, b, c);
}

// Appends the facet as one triangle of three vertices, or nothing when any corner is not finite,
// so g.facets keeps whole triangles.
void put_facet(std::vector<float>& out, const float* facets, std::int64_t facet, const std::array<float, 3>& c) {
    const Point p[3] = {corner(facets, facet, 0), corner(facets, facet, 1), corner(facets, facet, 2)};
    if (!finite(p[0]) || !finite(p[1]) || !finite(p[2])) return;
    for (const Point& q : p) put_vertex(out, q, c);
}

// Outlines the facet with its three sides, 0 to 1, 1 to 2 and 2 back to 0, which makes six line
// vertices.
void put_facet_sides(std::vector<float>& out, const float* facets, std::int64_t facet, const std::array<float, 3>& c) {
    const Point p[3] = {corner(facets, facet, 0), corner(facets, facet, 1), corner(facets, facet, 2)};
    if (!finite(p[0]) || !finite(p[1]) || !finite(p[2])) return;
    for (int k = 0; k < 3; ++k) put_line(out, p[k], p[(k + 1) % 3], c);
}

// The facets of a problem (flipped group, crossing pair); empty for the edge problems.
std::vector<std::int64_t> problem_facets(const HealthReport& r, const HealthProblemId& id) {
    switch (id.kind) {
        case HealthProblemKind::flipped_group: {
            const HealthGroup& g = r.flipped_groups[static_cast<std::size_t>(id.index)];
            // A group is the count entries of r.flipped from first on; for example, first 4 and
            // count 3 give r.flipped[4], [5] and [6].
            return {r.flipped.begin() + g.first, r.flipped.begin() + g.first + g.count};
        }
        case HealthProblemKind::crossing: {
            const auto& pair = r.intersecting[static_cast<std::size_t>(id.index)];
            return {pair[0], pair[1]};
        }
        default: return {};
    }
}

// The problem's lines as point pairs (holes, edges); empty for the facet problems.
std::vector<std::array<Point, 2>> problem_lines(const HealthReport& r, const HealthProblemId& id) {
    std::vector<std::array<Point, 2>> lines;
    if (id.kind == HealthProblemKind::hole) {
        const HealthHole& h = r.hole_loops[static_cast<std::size_t>(id.index)];
        // The loop closes on itself: (k + 1) % count wraps the last segment back to the first
        // point, so a loop of 4 points gives 4 segments, the last from point 3 to point 0.
        for (std::int64_t k = 0; k < h.count; ++k)
            lines.push_back({to_point(r.hole_points[static_cast<std::size_t>(h.first + k)]),
                             to_point(r.hole_points[static_cast<std::size_t>(h.first + (k + 1) % h.count)])});
    } else if (id.kind == HealthProblemKind::non_manifold_edge) {
        const HealthEdge& e = r.non_manifold[static_cast<std::size_t>(id.index)];
        lines.push_back({to_point(e.a), to_point(e.b)});
    }
    return lines;
}

// The number of problems of one kind in the report, which is the bound an index must stay under.
std::size_t kind_count(const HealthReport& r, HealthProblemKind kind) {
    switch (kind) {
        case HealthProblemKind::hole: return r.hole_loops.size();
        case HealthProblemKind::non_manifold_edge: return r.non_manifold.size();
        case HealthProblemKind::flipped_group: return r.flipped_groups.size();
        case HealthProblemKind::crossing: return r.intersecting.size();
    }
    return 0;
}

bool id_in_range(const ModelStore& store, const std::vector<HealthReport>& reports, const HealthProblemId& id) {
    // Checks the reports against the store first, so id.file then indexes both safely, and then
    // checks the index against its kind's count; a negative file or index fails.
    if (!health_reports_fit(store, reports) || id.file < 0 || id.file >= store.file_count || id.index < 0) return false;
    return static_cast<std::size_t>(id.index) < kind_count(reports[static_cast<std::size_t>(id.file)], id.kind);
}

std::string fixed3(double v) {
    char text[64];
    // Three decimals, so 1.23456 gives 1.235.
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

// Needs v sorted ascending; the binary search gives wrong answers otherwise.
bool contains_sorted(const std::vector<std::int64_t>& v, std::int64_t x) { return std::binary_search(v.begin(), v.end(), x); }

}  // namespace

// True only when there is one report per file and each report's facet count equals the file's
// count in the store, so reports made for other contents fail here.
bool health_reports_fit(const ModelStore& store, const std::vector<HealthReport>& reports) {
    if (reports.size() != static_cast<std::size_t>(store.file_count)) return false;
    for (std::size_t f = 0; f < reports.size(); ++f)
        if (reports[f].facets != store.facet_counts[f]) return false;
    return true;
}

HealthOverlayGeometry health_overlay_geometry(const ModelStore& store, const HealthResults& results) {
    HealthOverlayGeometry g;
    // Reports that do not fit give empty geometry, so no facet is read by a number outside its
    // file.
    if (!health_reports_fit(store, results.reports)) return g;
    for (std::int32_t file = 0; file < store.file_count; ++file) {
        const HealthReport& r = results.reports[static_cast<std::size_t>(file)];
        const float* facets = file_facets(store, file);
        for (const HealthEdge& e : r.open) put_line(g.lines, to_point(e.a), to_point(e.b), HEALTH_OPEN_COLOUR);
        for (const HealthEdge& e : r.non_manifold)
            put_line(g.lines, to_point(e.a), to_point(e.b), HEALTH_NON_MANIFOLD_COLOUR);
        // Degenerate facets get their sides as lines as well as their triangle.
        for (std::int64_t f : r.degenerate) {
            put_facet_sides(g.lines, facets, f, HEALTH_DEGENERATE_COLOUR);
            put_facet(g.facets, facets, f, HEALTH_DEGENERATE_COLOUR);
        }
        for (std::int64_t f : r.flipped) put_facet(g.facets, facets, f, HEALTH_FLIPPED_COLOUR);
        // Each facet of a crossing pair is filled; a facet in several pairs is emitted once per
        // pair.
        for (const auto& pair : r.intersecting)
            for (std::int64_t f : pair) put_facet(g.facets, facets, f, HEALTH_CROSSING_COLOUR);
    }
    // The highlight is appended after every problem, so its vertices come last in both arrays.
    if (results.highlight && id_in_range(store, results.reports, *results.highlight)) {
        const HealthProblemId& id = *results.highlight;
        const HealthReport& r = results.reports[static_cast<std::size_t>(id.file)];
        const float* facets = file_facets(store, id.file);
        for (const auto& line : problem_lines(r, id)) put_line(g.lines, line[0], line[1], HEALTH_HIGHLIGHT_COLOUR);
        // Highlighted facets are both filled and outlined; edge problems have no facets and show
        // only through problem_lines.
        for (std::int64_t f : problem_facets(r, id)) {
            put_facet(g.facets, facets, f, HEALTH_HIGHLIGHT_COLOUR);
            put_facet_sides(g.lines, facets, f, HEALTH_HIGHLIGHT_COLOUR);
        }
    }
    return g;
}

std::vector<HealthProblemRow> health_problem_rows(std::int32_t file, const HealthReport& r, std::size_t limit) {
    std::vector<HealthProblemRow> rows;
    // Lists at most limit rows of one kind, numbered from 1, each with its id and a size text from
    // size_of. When there are more, one extra row without an id counts the rest; for example, 250
    // holes with limit 100 give rows 1 to 100 and one row for the other 150.
    const auto kind_rows = [&](HealthProblemKind kind, const char* name, auto size_of) {
        const std::size_t count = kind_count(r, kind);
        for (std::size_t i = 0; i < std::min(count, limit); ++i)
            rows.push_back({HealthProblemId{file, kind, static_cast<std::int64_t>(i)},
                            std::string(name) + " " + format_thousands(static_cast<std::int64_t>(i) + 1), size_of(i)});
        if (count > limit)
            rows.push_back({std::nullopt, std::string(name) + " … 他 " + format_thousands(static_cast<std::int64_t>(count - limit)) + " 件", ""});
    };
    // A hole is sized by its number of edges.
    kind_rows(HealthProblemKind::hole, "穴", [&](std::size_t i) { return format_thousands(r.hole_loops[i].count) + " 辺"; });
    kind_rows(HealthProblemKind::non_manifold_edge, "非多様体エッジ", [&](std::size_t i) {
        const HealthEdge& e = r.non_manifold[i];
        const Point d = sub(to_point(e.a), to_point(e.b));
        // A non-manifold edge is sized by its length, the distance from a to b.
        return "長さ " + fixed3(std::sqrt(dot(d, d)));
    });
    kind_rows(HealthProblemKind::flipped_group, "裏返しの面", [&](std::size_t i) { return format_thousands(r.flipped_groups[i].count) + " 面"; });
    // A crossing row shows its two facet numbers.
    kind_rows(HealthProblemKind::crossing, "交差", [&](std::size_t i) {
        return "面 " + format_thousands(r.intersecting[i][0]) + " / " + format_thousands(r.intersecting[i][1]);
    });
    return rows;
}

std::optional<HealthFocus> health_problem_focus(const ModelStore& store, const std::vector<HealthReport>& reports,
                                                const HealthProblemId& id) {
    if (!id_in_range(store, reports, id)) return std::nullopt;
    const HealthReport& r = reports[static_cast<std::size_t>(id.file)];
    const float* facets = file_facets(store, id.file);

    // The problem's corners, and its facets' normals summed by area (twice the area each).
    std::vector<Point> points;
    Point normal_sum{0, 0, 0};
    const std::vector<std::array<Point, 2>> lines = problem_lines(r, id);
    // Both ends of every line are added; a closed loop repeats each point, which leaves the box
    // unchanged.
    for (const auto& line : lines) points.insert(points.end(), {line[0], line[1]});
    for (std::int64_t f : problem_facets(r, id)) {
        const Point p[3] = {corner(facets, f, 0), corner(facets, f, 1), corner(facets, f, 2)};
        points.insert(points.end(), {p[0], p[1], p[2]});
        normal_sum = add(normal_sum, cross(sub(p[1], p[0]), sub(p[2], p[0])));
    }
    // Non-finite corners are dropped before the box is taken; when none are left there is no
    // focus.
    std::erase_if(points, [](const Point& p) { return !finite(p); });
    if (points.empty()) return std::nullopt;

    HealthFocus focus;
    // The box over the remaining points becomes focus.min and focus.max.
    Point lo = points[0], hi = points[0];
    for (const Point& p : points)
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
    for (int k = 0; k < 3; ++k) focus.min[k] = static_cast<float>(lo[k]), focus.max[k] = static_cast<float>(hi[k]);

    const Vec3& a = store.file_min[static_cast<std::size_t>(id.file)];
    const Vec3& b = store.file_max[static_cast<std::size_t>(id.file)];
    const Point centre{(double(a.x) + b.x) / 2, (double(a.y) + b.y) / 2, (double(a.z) + b.z) / 2};
    // outward runs from the centre of the file's bounds to the middle of the problem's box; the
    // chosen side is later turned onto its half.
    const Point outward = sub(scale(add(lo, hi), 0.5), centre);
    Point side{0, 0, 0};
    switch (id.kind) {
        case HealthProblemKind::hole:
            // The loop's area vector (Newell), which faces across the opening.
            for (const auto& line : lines) side = add(side, cross(line[0], line[1]));
            break;
        case HealthProblemKind::non_manifold_edge: {
            // Takes from outward its part along the edge, which leaves a direction square to the
            // edge; for example, an edge along x with outward (2, 3, 0) gives side (0, 3, 0). A
            // zero-length edge keeps outward.
            const Point along = sub(lines[0][1], lines[0][0]);
            const double l2 = dot(along, along);
            side = l2 > 0 ? sub(outward, scale(along, dot(outward, along) / l2)) : outward;
            // The centre on the edge's line: the isometric side, square to the edge.
            const Point iso{1.0, -1.0, 1.0};
            // The test compares squared lengths against l2, so the fallback does not depend on the
            // part's scale.
            if (l2 > 0 && dot(side, side) <= 1e-12 * l2) side = sub(iso, scale(along, dot(iso, along) / l2));
            break;
        }
        // A flipped group is viewed along the sum of its facets' normals weighted by area.
        case HealthProblemKind::flipped_group: side = normal_sum; break;
        case HealthProblemKind::crossing: side = outward; break;
    }
    // The smallest positive normal double, so only zero, subnormal or non-finite sides fall back.
    const double tiny = std::numeric_limits<double>::min();
    // Falls back to outward, then to the normal sum, then to the isometric direction; any usable
    // side is turned to lie on outward's half.
    if (!finite(side) || dot(side, side) <= tiny) side = dot(outward, outward) > tiny ? outward : normal_sum;
    if (!finite(side) || dot(side, side) <= tiny) side = {1.0, -1.0, 1.0};  // the isometric side
    else if (dot(side, outward) < 0) side = scale(side, -1.0);
    for (int k = 0; k < 3; ++k) focus.side[k] = static_cast<float>(side[k]);
    return focus;
}

std::string health_facet_problems(const HealthReport& r, std::int64_t facet) {
    std::vector<const char*> names;
    // An edge problem belongs to the facet when the edge records that facet.
    const auto on_edge = [facet](const std::vector<HealthEdge>& edges) {
        return std::any_of(edges.begin(), edges.end(), [facet](const HealthEdge& e) { return e.facet == facet; });
    };
    // Degenerate and duplicate are searched as sorted lists; flipped and the edge lists are
    // scanned in full.
    if (contains_sorted(r.degenerate, facet)) names.push_back("縮退");
    if (contains_sorted(r.duplicate, facet)) names.push_back("重複");
    if (on_edge(r.open)) names.push_back("開いた辺");
    if (on_edge(r.non_manifold)) names.push_back("非多様体エッジ");
    if (std::find(r.flipped.begin(), r.flipped.end(), facet) != r.flipped.end()) names.push_back("裏返し");
    if (std::any_of(r.intersecting.begin(), r.intersecting.end(),
                    [facet](const auto& pair) { return pair[0] == facet || pair[1] == facet; }))
        names.push_back("交差");
    std::string text;
    // The separator goes before every name but the first; a facet with no problems gives an empty
    // string.
    for (const char* name : names) text += (text.empty() ? "" : "、") + std::string(name);
    return text;
}

std::string health_status_text(std::int32_t file, const HealthReport& r) {
    // Every count goes through format_thousands; the line ends with whether the report is closed.
    const auto n = [](std::int64_t v) { return format_thousands(v); };
    return "健全性チェック ファイル " + std::to_string(file) + ": " + n(r.facets) + " facets, " + n(r.shells) +
           " shells, " + n(r.open_edges) + " open edges, " + n(r.holes) + " holes, " + n(r.non_manifold_edges) +
           " non-manifold edges, " + n(r.inconsistent_edges) + " inconsistent edges, " + n(r.flipped_facets) +
           " flipped facets, " + n(r.degenerate_facets) + " degenerate facets, " + n(r.duplicate_facets) +
           " duplicate facets, " + n(r.intersecting_pairs) + " intersecting facet pairs, " +
           (r.closed() ? "closed" : "open");
}

}  // namespace kelto
