// SelectPlan: the three identification renders a pick draws off screen, as FramePlans.
//
// Each covers every pixel of a loaded model with a colour that identifies it and draws nothing
// else (no overlays, no clip surfaces, no outline): the file render pushes the file index in
// red (high byte) and green (low byte) with alpha 0; the facet renders write the facet number's
// upper three bytes (A) or its lowest byte and the side (B: green 0 front, 1 back), computed in
// the vertex shader from the vertex number and the draw's first instance (each file is drawn from
// its own first facet; a file cut over several chunks draws each piece with its first facet's
// number as the first instance). The draws follow the facet chunk layout as the frame's. The models are clipped by the section plane as on screen;
// back faces take part only when the back-face setting shows them. The background stays the
// cleared white. Plans target the select render pass; no file loaded plans no pass.
#pragma once

#include "scene/frame_plan.h"

namespace kelto {

enum class SelectRender : std::uint8_t { file, facet_A, facet_B };

// The colour the file render writes for file `index`.
std::array<float, 4> file_id_colour(std::int32_t index);

FramePlan plan_select(SelectRender render, const ViewSettings& settings, const ModelStore& store,
                      std::uint32_t view_width, std::uint32_t view_height,
                      std::uint64_t facets_per_chunk = UNLIMITED_FACETS_PER_CHUNK);

}  // namespace kelto
