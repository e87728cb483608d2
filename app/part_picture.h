// A part's picture for the check page: `kelto-offscreen --thumbnail SIZE IN OUT`, started beside
// this program and waited for, with the draft colours (and the release check's magenta) when
// the checks ran them. The offscreen program owns the drawing; this only starts it and collects
// what it says on stderr as the reason when no picture comes of it. Safe to call from several
// threads at once.
#pragma once

#include <cstdint>
#include <string>

namespace kelto {

inline constexpr int CHECK_PICTURE_SIZE = 256;

struct PictureColours {
    std::int32_t draft_axis = 0;  // 0: shaded in the model colour
    bool release = false;
};

// True when `png` was written; otherwise false with `error`.
bool draw_part_picture(const std::string& stl, const std::string& png, const PictureColours& colours,
                       std::string& error);

}  // namespace kelto
