/*
 * Decodes a PNG into a Picture of 8-bit RGBA rows through stb_image and measures colour difference
 * channel by channel.
 */
#include "screenshot_png.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>

namespace kelto::test {

bool read_png(const std::string& path, Picture& picture) {
    picture = Picture{};
    int channels = 0;
    // Asking for 4 channels makes stb expand any PNG to RGBA, so rgba gets width*height*4 bytes.
    stbi_uc* data = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 4);
    if (!data) {
        picture.width = picture.height = 0;
        return false;
    }
    picture.rgba.assign(data, data + static_cast<std::size_t>(picture.width) * picture.height * 4);
    stbi_image_free(data);
    return true;
}

int channel_distance(Rgb8 a, Rgb8 b) {
    // (255,30,30) against (250,40,30) gives max(5,10,0) = 10.
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

}  // namespace kelto::test
