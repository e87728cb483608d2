/*
 * Mends one file's facets in four passes over one working copy of 18-float facets, calling
 * analyse_health before each pass so that each pass sees what the previous one left. First,
 * degenerate facets and copies are dropped and flipped facets are turned. Next, simple hole loops
 * are filled with CGAL's polyline triangulation. Then patch facets that came out degenerate or
 * duplicated are removed again. Last, each orientation group whose signed volume is negative is
 * turned round. Normals are written once, at the end, and a final analysis becomes the summary's
 * report.
 */
#include "scene/health_repair.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace kelto {
namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;

// Three corners of six floats each: position x, y, z, then the normal's three components.
constexpr std::size_t FLOATS = 18;

// Holes with more corners are left: filling them is slow and rarely what the part wants.
constexpr std::int64_t MAX_HOLE_CORNERS = 20000;

// Integer division, so trailing floats short of a whole facet are not counted.
std::int64_t count_of(const std::vector<float>& facets) { return static_cast<std::int64_t>(facets.size() / FLOATS); }

// The normal floats are left zero here; set_normals fills them at the end of repair_mesh.
void push_facet(std::vector<float>& out, const HealthPoint& a, const HealthPoint& b, const HealthPoint& c) {
    for (const HealthPoint* p : {&a, &b, &c}) out.insert(out.end(), {(*p)[0], (*p)[1], (*p)[2], 0.0f, 0.0f, 0.0f});
}

// Moving all six floats of each corner reverses the winding and carries each corner's old normal
// floats along with it, without negating them.
void turn_round(float* facet) {
    // Swap the second and third corners.
    for (std::size_t k = 0; k < 6; ++k) std::swap(facet[6 + k], facet[12 + k]);
}

// Each facet's unit normal from its corners, written to all three corners.
void set_normals(std::vector<float>& facets) {
    for (std::size_t f = 0; f + FLOATS <= facets.size(); f += FLOATS) {
        float* p = facets.data() + f;
        const double ux = double(p[6]) - p[0], uy = double(p[7]) - p[1], uz = double(p[8]) - p[2];
        const double vx = double(p[12]) - p[0], vy = double(p[13]) - p[1], vz = double(p[14]) - p[2];
        // The normal is (b − a) × (c − a) in double, scaled to unit length; a = (0,0,0), b =
        // (1,0,0), c = (0,1,0) gives (0,0,1). A facet of no area gets the zero normal rather than
        // a division by zero.
        double n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double& c : n) c = len > 0.0 ? c / len : 0.0;
        for (std::size_t v = 0; v < 3; ++v)
            for (std::size_t k = 0; k < 3; ++k) p[6 * v + 3 + k] = static_cast<float>(n[k]);
    }
}

// Fills a simple loop; the new facets run the loop's edges against its direction, as the facets
// beside the hole (whose open sides make the loop) need. False when CGAL finds no triangulation.
bool fill_hole(const HealthReport& r, const HealthHole& hole, std::vector<float>& out, std::int64_t& added) {
    // The loop is a run of hole.count points starting at hole.first in the report's hole_points;
    // the patch comes back as index triples into that run.
    const auto first = static_cast<std::size_t>(hole.first);
    const auto n = static_cast<std::size_t>(hole.count);
    std::vector<Point> loop;
    loop.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const HealthPoint& p = r.hole_points[first + i];
        loop.emplace_back(p[0], p[1], p[2]);
    }
    std::vector<CGAL::Triple<int, int, int>> patch;
    namespace PMP = CGAL::Polygon_mesh_processing;
    // The option that turns off the cubic algorithm is set only for loops of more than 200
    // corners.
    PMP::triangulate_hole_polyline(loop, std::back_inserter(patch),
                                   CGAL::parameters::use_2d_constrained_delaunay_triangulation(true)
                                       .do_not_use_cubic_algorithm(n > 200));
    if (patch.empty()) return false;
    // Which way the patch runs: look for a loop edge i -> i+1 in its facets.
    bool along = false;
    // If any patch facet holds a loop edge i → i+1 (n − 1 → 0 wrapping round) in its own winding,
    // the patch runs with the loop. In that case every facet is written with its second and third
    // corners swapped. One such edge decides the whole patch.
    for (const auto& t : patch) {
        const int c[3] = {t.first, t.second, t.third};
        for (int k = 0; k < 3; ++k) {
            const int a = c[k], b = c[(k + 1) % 3];
            if (b == (a + 1) % static_cast<int>(n)) along = true;
        }
    }
    // Corners are read from the report's points, not from `out`, so growing `out` here does not
    // move the points being read.
    for (const auto& t : patch) {
        const HealthPoint& a = r.hole_points[first + static_cast<std::size_t>(t.first)];
        const HealthPoint& b = r.hole_points[first + static_cast<std::size_t>(t.second)];
        const HealthPoint& c = r.hole_points[first + static_cast<std::size_t>(t.third)];
        if (along) push_facet(out, a, c, b);
        else push_facet(out, a, b, c);
        ++added;
    }
    return true;
}

// A loop qualifies only with 3 to MAX_HOLE_CORNERS corners and no corner comparing equal to an
// earlier one, i.e. a loop that does not touch itself; any other loop is counted in holes_left.
bool simple_loop(const HealthReport& r, const HealthHole& hole) {
    if (hole.count < 3 || hole.count > MAX_HOLE_CORNERS) return false;
    std::set<HealthPoint> seen;
    for (std::int64_t i = 0; i < hole.count; ++i)
        if (!seen.insert(r.hole_points[static_cast<std::size_t>(hole.first + i)]).second) return false;
    return true;
}

}  // namespace

RepairResult repair_mesh(const float* facets, std::int64_t facet_count) {
    RepairResult result;
    RepairSummary& s = result.summary;
    std::vector<float>& work = result.facets;

    // Degenerate facets and copies out, flipped facets turned.
    {
        const HealthReport first = analyse_health(facets, facet_count);
        s.degenerate_removed = first.degenerate_facets;
        s.duplicates_removed = first.duplicate_facets;
        s.facets_turned = first.flipped_facets;
        // A mark of 1 leaves the facet out and 2 copies it turned; a negative facet_count gives an
        // empty list, so nothing is copied.
        std::vector<std::uint8_t> drop(static_cast<std::size_t>(std::max<std::int64_t>(0, facet_count)), 0);
        for (const std::int64_t f : first.degenerate) drop[static_cast<std::size_t>(f)] = 1;
        for (const std::int64_t f : first.duplicate) drop[static_cast<std::size_t>(f)] = 1;
        for (const std::int64_t f : first.flipped) drop[static_cast<std::size_t>(f)] = 2;
        work.reserve((drop.size() - static_cast<std::size_t>(s.degenerate_removed + s.duplicates_removed)) * FLOATS);
        for (std::size_t f = 0; f < drop.size(); ++f) {
            if (drop[f] == 1) continue;
            work.insert(work.end(), facets + f * FLOATS, facets + (f + 1) * FLOATS);
            // The facet is turned after copying, so the input array is only read.
            if (drop[f] == 2) turn_round(work.data() + work.size() - FLOATS);
        }
    }

    // Simple holes filled.
    {
        // This report is taken once, before any filling, while fill_hole appends to `work`; the
        // loops it lists keep their corners in the report, so appending does not change them.
        const HealthReport open = analyse_health(work.data(), count_of(work));
        for (const HealthHole& hole : open.hole_loops) {
            if (simple_loop(open, hole) && fill_hole(open, hole, work, s.facets_added)) ++s.holes_filled;
            else ++s.holes_left;
        }
    }

    // A patch facet of no area (a loop along a line) or one the part has already (a loop around
    // a single facet's place) is no mend: out again.
    if (s.facets_added > 0) {
        // Analysing originals and patches together puts a patch facet with no area, or one
        // repeating an existing facet, on the degenerate or duplicate list.
        const HealthReport filled = analyse_health(work.data(), count_of(work));
        std::vector<std::uint8_t> drop(static_cast<std::size_t>(count_of(work)), 0);
        for (const std::int64_t f : filled.degenerate) drop[static_cast<std::size_t>(f)] = 1;
        for (const std::int64_t f : filled.duplicate) drop[static_cast<std::size_t>(f)] = 1;
        std::size_t kept = 0;
        for (std::size_t f = 0; f < drop.size(); ++f) {
            if (drop[f]) continue;
            // Compacts in place: kept never exceeds f, so each copy moves a facet down onto a slot
            // already read. Every dropped facet comes off facets_added, e.g. 12 added and 2
            // dropped leaves 10.
            if (kept != f) std::copy_n(work.data() + f * FLOATS, FLOATS, work.data() + kept * FLOATS);
            ++kept;
        }
        s.facets_added -= static_cast<std::int64_t>(drop.size() - kept);
        work.resize(kept * FLOATS);
    }

    // Groups enclosing a negative volume turned outwards.
    {
        // groups holds each facet's orientation group, or a negative value for a facet in none;
        // the group count is the largest number plus one.
        std::vector<std::int32_t> groups;
        analyse_health(work.data(), count_of(work), nullptr, nullptr, &groups);
        std::int32_t group_count = 0;
        for (const std::int32_t g : groups) group_count = std::max(group_count, g + 1);
        std::vector<double> volume(static_cast<std::size_t>(group_count), 0.0);
        for (std::size_t f = 0; f < groups.size(); ++f) {
            if (groups[f] < 0) continue;
            const float* p = work.data() + f * FLOATS;
            const double ax = p[0], ay = p[1], az = p[2], bx = p[6], by = p[7], bz = p[8], cx = p[12], cy = p[13], cz = p[14];
            // a · (b × c) is six times the signed volume of the tetrahedron from the origin to the
            // facet. Summed over a closed group, the origin's share cancels, leaving six times the
            // enclosed volume, negative when the facets wind inwards.
            volume[static_cast<std::size_t>(groups[f])] += ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
        }
        for (const double v : volume) s.groups_turned += v < 0.0;
        // Every facet of a negative group is turned, so the whole group flips sign; facets with no
        // group stay as they are.
        for (std::size_t f = 0; f < groups.size(); ++f)
            if (groups[f] >= 0 && volume[static_cast<std::size_t>(groups[f])] < 0.0) turn_round(work.data() + f * FLOATS);
    }

    // Normals are computed only now, since turn_round only moves normal floats and patch facets
    // carry zeros; the report is taken afterwards so it describes the returned facets.
    set_normals(work);
    s.after = analyse_health(work.data(), count_of(work));
    return result;
}

}  // namespace kelto
