// The section's cut face: the inside of each file's outline filled, so a wall's thickness shows
// at a glance instead of the part's dark inside.
//
// Owns the fill of one file's joined outline (section_outline.h) and the cap's vertex array.
// Fill rule: even-odd over the file's closed loops (a loop inside another is a hole, one inside
// that is solid again); open chains enclose nothing and fill nothing. Each file is filled on
// its own in a darker tone of its palette colour (CAP_TONE of it), lying exactly in the plane.
// The fill is a sweep across the plane's v axis: between two successive loop corners the loop
// sides crossing that band are paired left to right, each pair a trapezoid of two triangles.
// Limits: pure logic, no toolkit, no GPU; the sweep costs the corners times the sides crossing
// a band, and a cut that would need more than CAP_MAX_TRIANGLES triangles gets no cap (the
// outline is still drawn); loops with a non-finite point are left out.
#pragma once

#include "model/model_store.h"
#include "scene/section.h"
#include "scene/section_outline.h"

#include <cstdint>
#include <vector>

namespace kelto {

inline constexpr float CAP_TONE = 0.65f;
inline constexpr std::size_t CAP_MAX_TRIANGLES = 4'000'000;
inline constexpr int CAP_FLOATS_PER_VERTEX = 6;  // position x, y, z, colour r, g, b

// Triangles (u, v pairs, three points each) filling the even-odd inside of the closed loops of
// `outline`; empty when there is nothing to fill or more than `max_triangles` would be needed.
std::vector<PlanePoint> fill_loops(const std::vector<Polyline>& outline, std::size_t max_triangles = CAP_MAX_TRIANGLES);

// The cap of the store's current section (compute_section has run for `axis` at `position`):
// every file's fill at the plane, file 0 first, CAP_FLOATS_PER_VERTEX floats a vertex.
std::vector<float> section_cap_vertices(const ModelStore& store, const SectionResult& section, std::int32_t axis,
                                        float position);

}  // namespace kelto
