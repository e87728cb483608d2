// kelto_font_baker OUTPUT.cpp       bakes both fonts and writes the constant data
// kelto_font_baker --probe          prints, per font, the largest pixel height that fits its atlas
#include "tools/font_baker.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    using namespace kelto::bake;
    // The recipe is copied by value, so only the copy's pixel height changes while sizes from 6 to
    // 40 px are tried in half-pixel steps.
    if (argc == 2 && std::strcmp(argv[1], "--probe") == 0) {
        for (FontRecipe recipe : RECIPES) {
            float best = 0.0f;
            for (float size = 6.0f; size <= 40.0f; size += 0.5f) {
                recipe.pixel_height = size;
                // best keeps the last size that baked, so it reports the largest fitting size even
                // if some smaller size failed; errors are not collected here.
                if (bake_font(recipe)) best = size;
            }
            std::printf("%s: %s fits up to %.1f px\n", recipe.name, recipe.font_file, best);
        }
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp | --probe\n", argv[0]);
        return 2;
    }
    std::array<BakedAtlas, 2> fonts;
    // Fonts are baked in RECIPES order because font_data_source pairs fonts[f] with RECIPES[f];
    // the first failure exits before the output file is opened.
    for (std::size_t f = 0; f < RECIPES.size(); ++f) {
        std::string error;
        auto baked = bake_font(RECIPES[f], &error);
        if (!baked) {
            std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
            return 1;
        }
        fonts[f] = std::move(*baked);
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << font_data_source(fonts);
    // The stream is closed before its state is checked, so a failed final flush is reported as
    // well.
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
