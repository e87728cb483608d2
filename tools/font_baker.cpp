#include "tools/font_baker.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numeric>
#include <sstream>

namespace kelto::bake {
namespace {

std::vector<unsigned char> read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <class T, std::size_t N>
void write_array(std::ostringstream& out, const char* type, const std::string& name, const std::array<T, N>& values) {
    out << "constexpr " << type << ' ' << name << "[" << N << "] = {";
    for (std::size_t i = 0; i < N; ++i) out << (i % 16 == 0 ? "\n    " : " ") << values[i] << ',';
    out << "\n};\n";
}

}  // namespace

std::uint8_t quantise_coverage(std::uint8_t coverage) {
    if (coverage < 16) return 0;  // nearer to 0 than to 31
    const int level = std::clamp((int(coverage) - 31 + 16) / 32, 0, 7);
    return static_cast<std::uint8_t>(level * 32 + 31);
}

std::vector<std::uint32_t> pack_atlas(const std::vector<std::uint8_t>& coverage, int width, int height) {
    std::vector<std::uint32_t> words(1, 0);
    int used = 0;  // bits used in the last word
    auto put = [&](std::uint32_t value, int bits) {
        if (used + bits > 32) {
            words.push_back(0);
            used = 0;
        }
        words.back() |= value << used;
        used += bits;
    };
    for (int row = 1; row < height - 1; ++row) {
        for (int col = 1; col < width - 1; ++col) {
            const std::uint8_t c = coverage[std::size_t(row) * width + col];
            put(c != 0, 1);
            if (c != 0) put(std::uint32_t(c - 31) / 32, 3);
        }
    }
    return words;
}

std::optional<BakedAtlas> bake_font(const FontRecipe& recipe, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<BakedAtlas> {
        if (error) *error = std::string(recipe.font_file) + ": " + why;
        return std::nullopt;
    };
    const std::vector<unsigned char> ttf = read_file(recipe.font_file);
    stbtt_fontinfo info;
    if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)))
        return fail("cannot read the font");

    const float scale = stbtt_ScaleForPixelHeight(&info, recipe.pixel_height);
    int ascent = 0, descent = 0, line_gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &line_gap);
    const int top = static_cast<int>(std::lround(ascent * scale));

    BakedAtlas atlas;
    atlas.width = recipe.width;
    atlas.height = recipe.height;
    atlas.source_size = ttf.size();
    std::array<int, GLYPHS> box_x0{}, box_y0{};
    for (int k = 0; k < GLYPHS; ++k) {
        const int code = glyph_codepoint(k);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0, advance = 0, bearing = 0;
        stbtt_GetCodepointBitmapBox(&info, code, scale, scale, &x0, &y0, &x1, &y1);
        stbtt_GetCodepointHMetrics(&info, code, &advance, &bearing);
        if (x1 <= x0 || y1 <= y0) x1 = x0 = y1 = y0 = 0;  // blank glyph: an empty box at (0, 0)
        box_x0[k] = x0;
        box_y0[k] = y0;
        atlas.w[k] = static_cast<std::uint16_t>(x1 - x0);
        atlas.h[k] = static_cast<std::uint16_t>(y1 - y0);
        atlas.x[k] = static_cast<std::int16_t>(x0);
        atlas.y[k] = static_cast<std::int16_t>(x1 > x0 ? y0 + top : 0);
        atlas.a[k] = static_cast<std::uint16_t>(std::lround(advance * scale * 16.0f));
    }

    // Shelf packing, tallest glyphs first; one empty pixel between glyphs and at the edges.
    std::array<int, GLYPHS> order;
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int p, int q) { return atlas.h[p] > atlas.h[q]; });
    int pen_x = 1, shelf_y = 1, shelf_h = 0;
    for (int k : order) {
        const int w = atlas.w[k], h = atlas.h[k];
        if (w == 0) continue;
        if (pen_x + w > recipe.width - 1) {
            shelf_y += shelf_h + 1;
            pen_x = 1;
            shelf_h = 0;
        }
        if (pen_x + w > recipe.width - 1 || shelf_y + h > recipe.height - 1)
            return fail("the glyphs do not fit in " + std::to_string(recipe.width) + " x " +
                        std::to_string(recipe.height) + " at " + std::to_string(recipe.pixel_height) + " px");
        atlas.s[k] = static_cast<std::uint16_t>(pen_x);
        atlas.t[k] = static_cast<std::uint16_t>(shelf_y);
        pen_x += w + 1;
        shelf_h = std::max(shelf_h, h);
    }

    std::vector<std::uint8_t> pixels(std::size_t(recipe.width) * recipe.height, 0);
    for (int k = 0; k < GLYPHS; ++k) {
        if (atlas.w[k] == 0) continue;
        stbtt_MakeCodepointBitmap(&info, &pixels[std::size_t(atlas.t[k]) * recipe.width + atlas.s[k]], atlas.w[k],
                                  atlas.h[k], recipe.width, scale, scale, glyph_codepoint(k));
    }
    atlas.coverage.resize(pixels.size());
    std::transform(pixels.begin(), pixels.end(), atlas.coverage.begin(), quantise_coverage);
    atlas.packed = pack_atlas(atlas.coverage, recipe.width, recipe.height);
    return atlas;
}

std::string font_data_source(const std::array<BakedAtlas, 2>& fonts) {
    std::ostringstream out;
    out << "// Generated by the `bake-fonts` target (tools/font_baker.cpp); do not edit by hand.\n";
    for (std::size_t f = 0; f < fonts.size(); ++f) {
        const char* file = std::strrchr(RECIPES[f].font_file, '/');
        out << "// " << RECIPES[f].name << ": " << (file ? file + 1 : RECIPES[f].font_file) << " at "
            << RECIPES[f].pixel_height << " px, atlas " << RECIPES[f].width << " x " << RECIPES[f].height << ".\n";
    }
    out << "#include \"render/font_data.h\"\n\n#include <iterator>\n\nnamespace kelto {\nnamespace {\n\n";
    for (std::size_t f = 0; f < fonts.size(); ++f) {
        const BakedAtlas& font = fonts[f];
        const std::string name = RECIPES[f].name;
        write_array(out, "std::uint16_t", name + "_s", font.s);
        write_array(out, "std::uint16_t", name + "_t", font.t);
        write_array(out, "std::uint16_t", name + "_w", font.w);
        write_array(out, "std::uint16_t", name + "_h", font.h);
        write_array(out, "std::int16_t", name + "_x", font.x);
        write_array(out, "std::int16_t", name + "_y", font.y);
        write_array(out, "std::uint16_t", name + "_a", font.a);
        out << "constexpr std::uint32_t " << name << "_packed[" << font.packed.size() << "] = {";
        char hex[16];
        for (std::size_t i = 0; i < font.packed.size(); ++i) {
            std::snprintf(hex, sizeof hex, "0x%08xu", static_cast<unsigned>(font.packed[i]));
            out << (i % 8 == 0 ? "\n    " : " ") << hex << ',';
        }
        out << "\n};\n\n";
    }
    out << "}  // namespace\n\n";
    for (std::size_t f = 0; f < fonts.size(); ++f) {
        const std::string n = RECIPES[f].name;
        out << "const BakedFont " << n << " = {" << fonts[f].width << ", " << fonts[f].height << ", " << n << "_s, "
            << n << "_t, " << n << "_w, " << n << "_h, " << n << "_x, " << n << "_y, " << n << "_a, " << n
            << "_packed, std::size(" << n << "_packed)};\n";
        out << "const std::size_t " << n << "_source_size = " << fonts[f].source_size << ";\n";
    }
    out << "\n}  // namespace kelto\n";
    return out.str();
}

}  // namespace kelto::bake
