// Reading back a PNG file written by `kelto --screenshot`, for the screenshot tests: the pixels
// as 8-bit RGBA rows from the top, and small helpers to look at them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelto::test {

struct Rgb8 {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4, top row first

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Rgb8 at(int x, int y) const {
        const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
        return {p[0], p[1], p[2]};
    }
    int alpha_at(int x, int y) const { return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3]; }
};

// False (and an empty picture) when the file is missing or not a PNG.
bool read_png(const std::string& path, Picture& picture);

// The largest per-channel difference.
int channel_distance(Rgb8 a, Rgb8 b);

}  // namespace kelto::test
