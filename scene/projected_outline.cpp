/*
 * Turns the projected shadow of the loaded parts into vertices a view can draw, plus the status
 * line that reports it. fill_triangles inserts each outline loop as constraints into a CGAL
 * constrained Delaunay triangulation. flood then labels every face with how many loops enclose it,
 * starting from the infinite face. Only odd-labelled faces become fill triangles.
 * make_projected_outline lays those triangles out first and the outline segments after them, in
 * one array. Both sit on planes across the pull axis just beyond the parts. projected_status_text
 * formats the area and the clamp force from the finished outline.
 */
#include "scene/projected_outline.h"

#include "model/model_store.h"
#include "model/view_settings.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>

namespace kelto {
namespace {

struct FaceInfo {
    int nesting = -1;
};
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_2<Kernel>;
using FaceBase = CGAL::Constrained_triangulation_face_base_2<
    Kernel, CGAL::Triangulation_face_base_with_info_2<FaceInfo, Kernel>>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<
    Kernel, CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>, CGAL::Exact_predicates_tag>;

// Floods from `start` across unconstrained edges with the nesting level `level`; the constrained
// edges met are kept for the next level.
void flood(Cdt& cdt, Cdt::Face_handle start, int level, std::list<Cdt::Edge>& border) {
    // A start face that is already labelled was reached at a lower level, so it keeps that level.
    if (start->info().nesting != -1) return;
    std::list<Cdt::Face_handle> queue{start};
    while (!queue.empty()) {
        const Cdt::Face_handle f = queue.front();
        queue.pop_front();
        // One face can be queued twice before it is labelled, so it is checked again when taken.
        if (f->info().nesting != -1) continue;
        f->info().nesting = level;
        for (int i = 0; i < 3; ++i) {
            const Cdt::Face_handle n = f->neighbor(i);
            if (n->info().nesting != -1) continue;
            // The flood never crosses a loop's edge; such an edge is kept so the caller can start
            // the next level on the far side.
            if (cdt.is_constrained(Cdt::Edge(f, i)))
                border.emplace_back(f, i);
            else
                queue.push_back(n);
        }
    }
}

// The plane's two axes for a pull along axis a (0 x, 1 y, 2 z), as projected_area lays them.
std::array<int, 2> plane_axes(int a) {
    // The returned pair is the in-plane axes as (u, v). For example, a pull along z (a = 2) gives
    // u = x and v = y, and a pull along x gives u = y and v = z.
    switch (a) {
        case 0: return {1, 2};
        case 1: return {2, 0};
        default: return {0, 1};
    }
}

}  // namespace

std::vector<double> fill_triangles(const std::vector<std::vector<std::array<double, 2>>>& loops) {
    std::vector<double> out;
    try {
        Cdt cdt;
        for (const auto& loop : loops) {
            // A loop with fewer than three points encloses nothing, so it adds no constraints.
            if (loop.size() < 3) continue;
            for (std::size_t i = 0; i < loop.size(); ++i) {
                const auto& p = loop[i];
                const auto& q = loop[(i + 1) % loop.size()];
                // Repeated consecutive points would give a zero-length constraint, so they are
                // skipped. The modulo closes the loop from its last point back to its first.
                if (p != q) cdt.insert_constraint(Kernel::Point_2(p[0], p[1]), Kernel::Point_2(q[0], q[1]));
            }
        }
        // With no points, or only collinear ones, the triangulation has no faces to fill.
        if (cdt.dimension() < 2) return out;
        std::list<Cdt::Edge> border;
        flood(cdt, cdt.infinite_face(), 0, border);
        // Border edges are taken in first-in, first-out order, so every level-n edge is handled
        // before any level-n+1 edge. An edge whose far face was labelled since it was queued is
        // ignored at the check below.
        while (!border.empty()) {
            const Cdt::Edge e = border.front();
            border.pop_front();
            const Cdt::Face_handle n = e.first->neighbor(e.second);
            if (n->info().nesting == -1) flood(cdt, n, e.first->info().nesting + 1, border);
        }
        for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
            // Level 0 is outside every loop and level 1 is inside an outer loop. Level 2 is a hole
            // and level 3 is an island inside that hole. Only odd levels are kept.
            if (f->info().nesting % 2 != 1) continue;
            for (int v = 0; v < 3; ++v) {
                const Kernel::Point_2& p = f->vertex(v)->point();
                out.insert(out.end(), {p.x(), p.y()});
            }
        }
    } catch (const CGAL::Failure_exception&) {
        // A failed triangulation yields no fill at all rather than a partial one.
        out.clear();
    } catch (const std::exception&) {  // crossing constraints: the outline alone is drawn
        out.clear();
    }
    return out;
}

ProjectedOutline make_projected_outline(const ModelStore& store, std::int32_t draft_axis, bool inverse) {
    ProjectedOutline outline;
    // An axis outside DRAFT_X..DRAFT_Z returns an outline whose draft_axis stays 0, so empty() is
    // true.
    if (draft_axis < DRAFT_X || draft_axis > DRAFT_Z) return outline;
    const int a = draft_axis - DRAFT_X;
    // The copy takes only the first file_count entries of facet_counts.
    std::vector<std::int64_t> counts(store.facet_counts.begin(), store.facet_counts.begin() + store.file_count);
    outline.areas = store.file_count > 0 ? projected_areas(store.facets.data(), counts, a) : ProjectedAreas{};
    outline.draft_axis = draft_axis;
    outline.inverse = inverse;
    // The facet count is stored so fits() can tell when the outline has gone stale.
    outline.facets = store.total_facets;

    // Just beyond the parts on the side the view down the pull looks from; the outline a little
    // nearer still, so it is not hidden in the fill.
    // The margin is a hundredth of the parts' extent, and never lost in the float of a far-off
    // or flat part: at least a ten-thousandth of the plane's distance from the origin.
    const float edge = inverse ? store.all_min[a] : store.all_max[a];
    float extent = 0.0f;
    for (int k = 0; k < 3; ++k) extent = std::max(extent, store.all_max[k] - store.all_min[k]);
    // Worked example: extent 100 and edge 50 give margin = 1 + 0.005 + 0.000001 ≈ 1.005. The fill
    // then sits at 51.005 and the line at 51.1055.
    const float margin = 0.01f * extent + 1e-4f * std::abs(edge) + 1e-6f;
    const float fill_at = inverse ? edge - margin : edge + margin;
    const float line_at = inverse ? fill_at - 0.1f * margin : fill_at + 0.1f * margin;
    const std::array<int, 2> uv = plane_axes(a);
    // Writes u and v onto the plane axes and the plane's position onto the pull axis, followed by
    // the colour.
    const auto put = [&](double u, double v, float at, const Rgb& c) {
        float p[3];
        p[uv[0]] = static_cast<float>(u);
        p[uv[1]] = static_cast<float>(v);
        p[a] = at;
        outline.vertices.insert(outline.vertices.end(), {p[0], p[1], p[2], c.r, c.g, c.b});
    };
    const std::vector<double> triangles = fill_triangles(outline.areas.outline);
    // Each (u, v) pair of doubles is one vertex. Two triangles are 12 doubles, which give 6 fill
    // vertices.
    for (std::size_t i = 0; i + 1 < triangles.size(); i += 2) put(triangles[i], triangles[i + 1], fill_at, PROJECTED_FILL_COLOUR);
    outline.fill_vertices = static_cast<std::uint32_t>(triangles.size() / 2);
    for (const auto& loop : outline.areas.outline) {
        // Each edge, including the closing one, becomes two line vertices. Loops with fewer than
        // two points draw nothing.
        for (std::size_t i = 0; i < loop.size() && loop.size() > 1; ++i) {
            const auto& p = loop[i];
            const auto& q = loop[(i + 1) % loop.size()];
            put(p[0], p[1], line_at, PROJECTED_LINE_COLOUR);
            put(q[0], q[1], line_at, PROJECTED_LINE_COLOUR);
            outline.line_vertices += 2;
        }
    }
    return outline;
}

std::string projected_status_text(const ProjectedOutline& outline, double pressure_mpa) {
    constexpr const char* AXES[] = {"X", "Y", "Z"};
    // The clamp keeps AXES indexable even for an empty outline, whose axis is 0.
    const int a = std::clamp(outline.draft_axis - DRAFT_X, 0, 2);
    // snprintf cuts the text at 255 bytes.
    char text[256];
    std::snprintf(text, sizeof text, "投影面積 %s%s: %.2f mm², 型締力 %.2f kN (%g MPa)", outline.inverse ? "-" : "",
                  AXES[a], outline.areas.total, clamp_force_kn(outline.areas.total, pressure_mpa), pressure_mpa);
    return text;
}

}  // namespace kelto
