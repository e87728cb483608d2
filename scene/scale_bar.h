// The scale bar at the view's top-right corner, whichever colouring it explains: the draft
// gradation bar (scene/gradation_bar.h), or the thickness scale (scene/thickness_map.h) while the
// thickness map colours the models. Both fill the same two vertex slots (draft_gradationbar and
// draft_gradationbar_text) in the same viewport. Pure vertex data, no GPU.
#pragma once

#include "model/view_settings.h"
#include "render/font_atlas.h"
#include "scene/gradation_bar.h"
#include "scene/thickness_map.h"

#include <vector>

namespace kelto {

// The thickness scale the settings ask for.
inline ThicknessScale thickness_scale(const ViewSettings& s) { return {s.thickness_low, s.thickness_high, s.thickness_limit}; }

struct ScaleBar {
    std::vector<float> vertices;  // (x, y, r, g, b)
    GradationText text;           // glyph quads (x, y, u, v) and their count
};
// `thickness`: the models show the thickness colours (the map is on and made).
ScaleBar scale_bar(const ViewSettings& settings, bool thickness, const GlyphTable& font_a, int width, int height);

}  // namespace kelto
