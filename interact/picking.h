// Picking: what a click reads back and what it shows, as pure rules.
//
// Owns the decoding of the identification colours of the three select renders (the file index
// in red and green of the file render; the file-local facet number in the red, green and blue
// of the A render and the red of the B render, whose green tells the side), the status line and
// tooltip texts of a pick, and the outline colour of a picked facet. No Vulkan, no Qt.
//
// A pixel no model covers is white and decodes to file 65535, which is never a loaded file (at
// most 512). Channel values are bytes 0..255 as read back.
#pragma once

#include "model/model_store.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kelto {

using PixelRgb = std::array<std::uint8_t, 3>;  // red, green, blue

// The file under the pixel of the file render: red * 256 + green.
std::int32_t decode_file_index(const PixelRgb& file_render);
// The file index when it names a loaded file, otherwise -1.
std::int32_t picked_file_index(const PixelRgb& file_render, std::int32_t file_count);

// The facet number from the A render (bytes 3, 2, 1) and the B render (byte 0).
std::int32_t decode_facet_number(const PixelRgb& a_render, const PixelRgb& b_render);
// True when the B render saw the facet's back face.
bool decode_back_face(const PixelRgb& b_render);

// A file pick of `file`: it becomes the current file (with its path); returns the status text, the
// store's status line of the file. A click on the background (-1, or no loaded file) keeps the
// current file: nullopt, nothing changes.
std::optional<std::string> apply_file_pick(ModelStore& store, std::int32_t file);

// The file-name part of a path: the text after the last '/' or '\', extension included.
std::string file_name_part(const std::string& path);

// The tooltip of a facet pick: the draft angle with two decimals and a degree sign, "2.50°",
// followed by " 抜けません" when the release check found the facet trapped.
inline constexpr const char* TRAPPED_TOOLTIP_SUFFIX = " 抜けません";
std::string facet_tooltip(float angle, bool trapped = false);

// The outline colour of a picked facet: black for a gentle positive slope (strictly between
// mid + 0.15 (max - mid) and max - 0.2 (max - mid)) in shading mode, white otherwise.
std::array<float, 3> pick_highlight_colour(float angle, std::int32_t draft_angle_mid,
                                           std::int32_t draft_angle_max, std::int32_t display_mode);

}  // namespace kelto
