/*
 * Builds the top-right scale bar's vertices and glyph quads for whichever colouring is shown. The
 * thickness branch returns early, so the gradation bar is made only when `thickness` is false.
 */
#include "scene/scale_bar.h"

namespace kelto {

ScaleBar scale_bar(const ViewSettings& settings, bool thickness, const GlyphTable& font_a, int width, int height) {
    ScaleBar bar;
    if (thickness) {
        const ThicknessScale scale = thickness_scale(settings);
        bar.vertices = thickness_bar_vertices(width, height);
        ThicknessBarText text = thickness_bar_text_vertices(scale, font_a, width, height);
        // The thickness text's vertices are moved and its glyph count copied into the shared text
        // member.
        bar.text.vertices = std::move(text.vertices);
        bar.text.glyph_count = text.glyph_count;
        return bar;
    }
    bar.vertices = gradationbar_vertices(width, height, settings.draft_release);
    bar.text = gradationbar_text_vertices(font_a, width, height, settings.draft_release);
    return bar;
}

}  // namespace kelto
