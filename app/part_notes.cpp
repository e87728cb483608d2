/*
 * Builds the text the window adds to a file's status line: the properties line, with six decimals
 * from %f, and a hint when a part's largest side suggests other units.
 */
#include "app/part_notes.h"

#include <cstdio>

namespace kelto {

std::string properties_note(const MeshProperties& p) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "体積 %f mm³   表面積 %f mm²   重心 (%f, %f, %f)", p.volume, p.area, p.centre[0],
                  p.centre[1], p.centre[2]);
    return buf;
}

std::string units_hint(float largest_side) {
    // A side of zero, a negative side or NaN fails both tests and gets no hint.
    if (largest_side > 0.0f && largest_side < 1.0f) return "最大寸法1mm未満：単位はm/inch？";
    if (largest_side > 10000.0f) return "最大寸法10,000mm超：単位はµm？";
    return {};
}

}  // namespace kelto
