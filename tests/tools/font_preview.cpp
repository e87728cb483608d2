// kelto_font_preview OUT.png: draws both expanded atlases and every text the program writes
// with them, through the glyph tables, enlarged three times, for checking legibility by eye.
#include "render/font_atlas.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Canvas {
    int width, height;
    std::vector<std::uint8_t> pixels;
    Canvas(int w, int h) : width(w), height(h), pixels(std::size_t(w) * h, 255) {}
    void dark(int x, int y, std::uint8_t coverage) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        auto& p = pixels[std::size_t(y) * width + x];
        p = std::uint8_t(std::min<int>(p, 255 - coverage));
    }
};

void draw_atlas(Canvas& c, const kelto::ExpandedFont& f, int left, int top) {
    for (int y = -1; y <= f.height; ++y)
        for (int x = -1; x <= f.width; ++x)
            if (x < 0 || y < 0 || x == f.width || y == f.height) c.dark(left + x, top + y, 60);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) c.dark(left + x, top + y, f.atlas[std::size_t(y) * f.width + x]);
}

// Pen at (x, y) as the quad builders place it.
void draw_text(Canvas& c, const kelto::ExpandedFont& f, const std::string& text, int x, int y) {
    for (char ch : text) {
        const kelto::GlyphRecord& g = kelto::glyph_for(f.glyphs, ch);
        const int s = int(std::lround(g.tex_left * f.width)), t = int(std::lround(g.tex_top * f.height));
        for (int row = 0; row < g.quad_bottom - g.quad_top; ++row)
            for (int col = 0; col < g.quad_right - g.quad_left; ++col)
                c.dark(x + g.quad_left + col, y + g.quad_top + row,
                       f.atlas[std::size_t(t + row) * f.width + s + col]);
        x += g.advance_px;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const auto a = kelto::expand_font_a();
    const auto b = kelto::expand_font_b();
    Canvas c(400, 200);
    draw_atlas(c, a, 4, 4);
    draw_atlas(c, b, 140, 4);
    // Pen rows of the gradation labels in a 350-pixel bar, drawn here 1:1 in a column.
    const char* labels[] = {"+4.00", "+3.00", "+2.00", "+1.00", " 0.00", "-1.00", "-2.00", "-3.00", "-4.00"};
    for (int i = 0; i < 9; ++i) draw_text(c, a, labels[i], 4 + 26 + (i % 3) * 40, 80 + (i / 3) * 16);
    draw_text(c, a, "X", 150, 80);
    draw_text(c, a, "Y", 165, 80);
    draw_text(c, a, "Z", 180, 80);
    draw_text(c, a, "The quick brown fox jumps over 0123456789 {[(|)]} @#$%&*", 4, 140);
    // Product text: "Kelto" from x = 15 and "ver.0.80" from x = 60, on one pen row.
    draw_text(c, b, "Kelto", 15 + 140, 110);
    draw_text(c, b, "ver.0.80", 60 + 140, 110);
    draw_text(c, b, "Quick brown fox 0123456789 {[(|)]}", 4, 165);
    const int k = 3;
    std::vector<std::uint8_t> big(std::size_t(c.width) * k * c.height * k);
    for (int y = 0; y < c.height * k; ++y)
        for (int x = 0; x < c.width * k; ++x) big[std::size_t(y) * c.width * k + x] = c.pixels[std::size_t(y / k) * c.width + x / k];
    return stbi_write_png(argv[1], c.width * k, c.height * k, 1, big.data(), c.width * k) ? 0 : 1;
}
