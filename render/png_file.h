// PNG files of 8-bit RGBA pixels, as the screenshot writes them: one IDAT of rows without a
// filter, deflated at zlib's fastest level, so a frame is saved in a few milliseconds. Every
// PNG reader gives back exactly the pixels passed in. Pure C++ and zlib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelto {

// The whole file: signature, IHDR (colour type 6, bit depth 8), IDAT, IEND. `rgba` holds
// width * height * 4 bytes, top row first.
std::vector<std::uint8_t> encode_png_rgba(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);

// encode_png_rgba written to `path` whole or not at all (model/output_file.h); false when the
// file cannot be written.
bool write_png_rgba(const std::string& path, const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);

}  // namespace kelto
