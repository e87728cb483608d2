// What the window adds to the current file's status line: its enclosed volume, surface area and
// centre of volume (the status pane's tooltip), and a quiet hint when the part's size suggests
// its file is not in millimetres. STL files carry no units and Kelto reads them as millimetres;
// the hint only asks, it never changes a number. Pure text, no toolkit.
#pragma once

#include "scene/properties.h"

#include <string>

namespace kelto {

// "体積 V mm³   表面積 A mm²   重心 (X, Y, Z)", six decimals as the reports write them.
std::string properties_note(const MeshProperties& properties);

// The hint for a part whose largest side is under 1 (metres? inches?) or over 10,000
// (micrometres?); empty for any other size, and for a part without extent.
std::string units_hint(float largest_side);

}  // namespace kelto
