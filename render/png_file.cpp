/*
 * Builds a PNG in memory as the signature, IHDR, one zlib-compressed IDAT and IEND, with each row
 * prefixed by filter byte 0, and hands the bytes to write_file_whole to save them. put_u32 writes
 * big-endian numbers, and put_chunk frames each chunk with its length and CRC.
 */
#include "render/png_file.h"

#include "model/output_file.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace kelto {
namespace {

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                                   static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    out.insert(out.end(), bytes, bytes + 4);
}

// Length, type, data, and the CRC over type and data.
void put_chunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data, std::size_t size) {
    put_u32(out, static_cast<std::uint32_t>(size));
    const std::size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    // zlib's crc32 over the 4 type bytes and the data, read back from `out` where they were just
    // appended; the length field is outside the CRC.
    const uLong crc = crc32(0L, out.data() + type_at, static_cast<uInt>(4 + size));
    put_u32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::vector<std::uint8_t> encode_png_rgba(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    // Each row: filter type 0 (none), then its pixels.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // One extra byte per row holds the filter type. For width 3 and height 2, each row is 12 + 1
    // bytes and the buffer is 26 bytes in all.
    std::vector<std::uint8_t> rows((row + 1) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* r = rows.data() + (row + 1) * y;
        r[0] = 0;
        if (row) std::memcpy(r + 1, rgba + row * y, row);
    }
    // compressBound gives the largest size compress2 can produce. compress2 then sets packed_size
    // to the actual length, which is what IDAT uses.
    uLongf packed_size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<std::uint8_t> packed(packed_size);
    compress2(packed.data(), &packed_size, rows.data(), static_cast<uLong>(rows.size()), Z_BEST_SPEED);

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put_u32(header, width);
    put_u32(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    put_chunk(out, "IHDR", header.data(), header.size());
    put_chunk(out, "IDAT", packed.data(), packed_size);
    put_chunk(out, "IEND", nullptr, 0);
    return out;
}

bool write_png_rgba(const std::string& path, const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    const std::vector<std::uint8_t> png = encode_png_rgba(rgba, width, height);
    std::string error;
    return write_file_whole(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), error);
}

}  // namespace kelto
