// The section outline as drawings: one file's cut segments joined into closed loops and open
// chains in the plane's own 2-D axes, and the measures of the result (loops, chains, enclosed
// area, perimeter).
//
// The plane's axes: XY → (x, y), YZ → (y, z), ZX → (z, x); each pair with the plane's normal is
// right-handed, so a drawing looks at the plane from the positive side of its normal. Points are
// in model units, in double.
// Joining: two end points within the tolerance are one point (the first one seen keeps its
// coordinates); a segment whose two ends are one point is dropped, and so is a second segment
// between the same two points (an edge in the plane reported by both its facets). A walk along
// the segments stops at a point where other than two segments meet; a walk that comes back to
// its start is a loop, so two squares touching at a corner are two loops. The walks from end
// and branch points come first (in the order the points were first seen), then the loops that
// meet no such point (in the order of their first segment).
// Limits: pure logic, no toolkit, no GPU; linear in the segments (a hash of the points), and
// the area's nesting test is quadratic in the loops.
#pragma once

#include "model/view_settings.h"
#include "model/model_store.h"
#include "scene/section.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kelto {

struct PlanePoint {
    double u = 0.0, v = 0.0;
};

// A polyline in the plane: a closed loop (the last point joins the first; the first point is
// not repeated) or an open chain.
struct Polyline {
    std::vector<PlanePoint> points;
    bool closed = false;
};

// The model coordinates (0 = x, 1 = y, 2 = z) that are the plane's u and v for a section axis
// (SECTION_XY, SECTION_YZ, SECTION_ZX); {0, 1} for any other value.
std::array<int, 2> plane_axes(std::int32_t axis);

// The join tolerance for the loaded models: 1e-5 of their largest extent.
double outline_tolerance(const ModelStore& store);

// Joins `count` segments (six floats each, two points x, y, z) of a cut by the plane of `axis`.
std::vector<Polyline> join_segments(const float* segments, std::int32_t count, std::int32_t axis,
                                    double tolerance);

// One file's outline from the current section (its segments and count).
std::vector<Polyline> file_outline(const ModelStore& store, const SectionResult& section, int file, std::int32_t axis);

struct OutlineMeasures {
    std::int32_t loops = 0;
    std::int32_t chains = 0;
    double area = 0.0;       // enclosed by the loops: a loop inside an odd number of others is a hole
    double perimeter = 0.0;  // the length of the loops
};
OutlineMeasures measure_outline(const std::vector<Polyline>& outline);

// The area of a closed polygon (shoelace), positive when counter-clockwise.
double signed_area(const std::vector<PlanePoint>& points);

}  // namespace kelto
