// The screenshot's PNG files read back, by an independent decoder, as exactly the pixels written:
// every byte value in every channel, odd widths, a single pixel; an unwritable path is refused.
#include "render/png_file.h"
#include "tests/model/stl_fixtures.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kelto::test {
namespace {

std::vector<std::uint8_t> pattern(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        x = x * 1103515245u + 12345u;
        // Runs of one colour (as a background) mixed with noise, and every byte value.
        rgba[i] = (i / 64) % 3 == 0 ? static_cast<std::uint8_t>(i % 256) : static_cast<std::uint8_t>(x >> 16);
    }
    return rgba;
}

TEST(PngFile, ReadsBackAsTheSamePixels) {
    struct Size { std::uint32_t width, height; };
    for (const Size s : {Size{1, 1}, Size{3, 2}, Size{97, 5}, Size{800, 600}}) {
        const std::vector<std::uint8_t> rgba = pattern(s.width, s.height);
        const std::vector<std::uint8_t> png = encode_png_rgba(rgba.data(), s.width, s.height);
        int w = 0, h = 0, channels = 0;
        stbi_uc* back = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &channels, 0);
        ASSERT_NE(back, nullptr) << s.width << "x" << s.height << ": " << stbi_failure_reason();
        EXPECT_EQ(w, static_cast<int>(s.width));
        EXPECT_EQ(h, static_cast<int>(s.height));
        EXPECT_EQ(channels, 4);
        EXPECT_EQ(std::vector<std::uint8_t>(back, back + rgba.size()), rgba) << s.width << "x" << s.height;
        stbi_image_free(back);
    }
}

TEST(PngFile, WritesTheFileAndRefusesAnUnwritablePath) {
    TempDir dir;
    const std::vector<std::uint8_t> rgba = pattern(4, 4);
    const auto path = dir.path() / "out.png";
    ASSERT_TRUE(write_png_rgba(path.string(), rgba.data(), 4, 4));
    EXPECT_EQ(std::filesystem::file_size(path), encode_png_rgba(rgba.data(), 4, 4).size());
    EXPECT_FALSE(write_png_rgba((dir.path() / "no-such-folder" / "out.png").string(), rgba.data(), 4, 4));
}

}  // namespace
}  // namespace kelto::test
