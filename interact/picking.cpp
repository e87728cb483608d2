/*
 * Decodes the identification colours read back from the select renders into a file index, a facet
 * number and a side. It also turns a pick into the store's new current file and produces the
 * tooltip text and outline colour shown for it. Every function is a pure rule on its arguments
 * except apply_file_pick, which writes the current file and path into the store.
 */
#include "interact/picking.h"

#include "model/view_settings.h"

#include <cstdio>

namespace kelto {

std::int32_t decode_file_index(const PixelRgb& file_render) { return file_render[0] * 256 + file_render[1]; }

std::int32_t picked_file_index(const PixelRgb& file_render, std::int32_t file_count) {
    const std::int32_t k = decode_file_index(file_render);
    // k is never negative, since both bytes lie in 0..255, so only the upper bound needs a test; a
    // white pixel gives 255 * 256 + 255 = 65535, which is at least file_count, so it yields -1.
    return k < file_count ? k : -1;
}

std::int32_t decode_facet_number(const PixelRgb& a_render, const PixelRgb& b_render) {
    // The A render's three channels are the high bytes and the B render's red is the lowest byte:
    // A = (1, 2, 3) and B red 4 give 0x01020304 = 16909060.
    const std::uint32_t n = static_cast<std::uint32_t>(a_render[0]) << 24 |
                            static_cast<std::uint32_t>(a_render[1]) << 16 |
                            static_cast<std::uint32_t>(a_render[2]) << 8 | b_render[0];
    return static_cast<std::int32_t>(n);
}

bool decode_back_face(const PixelRgb& b_render) { return b_render[1] == 255; }

std::optional<std::string> apply_file_pick(ModelStore& store, std::int32_t file) {
    // The bounds test comes before the index into file_paths, so a background click never reads
    // past the loaded files and changes nothing.
    if (file < 0 || file >= store.file_count) return std::nullopt;
    store.current_file = file;
    store.current_path = store.file_paths[static_cast<std::size_t>(file)];
    return store.status_line(file);
}

std::string file_name_part(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    // With no separator the whole path is returned; "a/b\\c.stl" gives "c.stl".
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string facet_tooltip(float angle, bool trapped) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f\u00B0", static_cast<double>(angle));
    return trapped ? std::string(text) + TRAPPED_TOOLTIP_SUFFIX : std::string(text);
}

std::array<float, 3> pick_highlight_colour(float angle, std::int32_t draft_angle_mid,
                                           std::int32_t draft_angle_max, std::int32_t display_mode) {
    const float m = static_cast<float>(draft_angle_max), o = static_cast<float>(draft_angle_mid);
    const float u = m - (m - o) * 0.2f;
    const float v = (m - o) * 0.15f + o;
    // With max 10 and mid 0, u = 10 - 10 * 0.2 = 8 and v = 0 + 10 * 0.15 = 1.5, so in shading mode
    // angles strictly between 1.5 and 8 get a black outline.
    const bool black = display_mode == DISPLAY_SHADING && angle >= 0.0f && v < angle && angle < u;
    return black ? std::array<float, 3>{0.0f, 0.0f, 0.0f} : std::array<float, 3>{1.0f, 1.0f, 1.0f};
}

}  // namespace kelto
