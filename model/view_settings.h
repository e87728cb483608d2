// ViewSettings: the handful of values that decide what a frame shows.
//
// Set to their defaults when the view is built, changed only by the ribbon commands and the
// section drag, never saved between runs, except the wheel's direction and the language choice
// (preferences of the user's, kept by the shell). Clear keeps every setting. Pure data, no toolkit.
#pragma once

#include "model/model_store.h"

#include <cstdint>

namespace kelto {

enum DisplayMode : std::int32_t {
    DISPLAY_WIREFRAME = 0,
    DISPLAY_HLR = 1,
    DISPLAY_SHADING = 2,
    DISPLAY_SHADING_WIRE = 3,
};

enum BackfaceMode : std::int32_t {
    BACKFACE_HIDDEN = 0,
    BACKFACE_MODEL = 1,
    BACKFACE_RED = 2,
};

enum BoundingMode : std::int32_t {
    BOUNDING_NONE = 0,
    BOUNDING_ALL = 1,
    BOUNDING_SEL = 2,
    BOUNDING_EACH = 3,
};

enum DraftAxis : std::int32_t {
    DRAFT_NONE = 0,
    DRAFT_X = 1,
    DRAFT_Y = 2,
    DRAFT_Z = 3,
};

// What a click measures (計測): nothing, a distance (two points), the angle between two facets'
// planes, a diameter (three points on a rim, or the rim's edge loop).
enum MeasureMode : std::int32_t {
    MEASURE_NONE = 0,
    MEASURE_DISTANCE = 1,
    MEASURE_ANGLE = 2,
    MEASURE_DIAMETER = 3,
};

enum SectionAxis : std::int32_t {
    SECTION_NONE = 0,
    SECTION_XY = 1,  // plane XY, position along z
    SECTION_YZ = 2,  // plane YZ, position along x
    SECTION_ZX = 3,  // plane ZX, position along y
};

struct ViewSettings {
    std::int32_t display_mode = DISPLAY_SHADING;
    std::int32_t backface_mode = BACKFACE_HIDDEN;
    bool show_coordinate = true;
    bool show_origin = false;
    std::int32_t bounding_mode = BOUNDING_SEL;
    std::int32_t draft_axis = DRAFT_NONE;
    bool draft_inverse = false;
    bool draft_release = false;  // the release check drawn over the draft colours
    bool release_assembly = false;  // the release check judges all files together, not each alone
    std::int32_t section_axis = SECTION_NONE;
    bool section_inverse = false;
    float section_position = 0.0f;
    bool wheel_forward_zooms_out = false;  // the wheel's older direction: forward zooms out
    std::int32_t measure_mode = MEASURE_NONE;  // what a left click measures
    // The language saved for the next start (設定), a LanguageChoice: 0 the environment's, 1 Japanese, 2 English.
    std::int32_t language_choice = 0;
    // The wall-thickness map (肉厚): every facet coloured by its thickness on the scale from
    // thickness_low (red) to thickness_high (blue); facets thinner than thickness_limit marked.
    bool thickness_map = false;
    float thickness_limit = 1.0f;
    float thickness_low = 1.0f;
    float thickness_high = 4.0f;
    // The projected outline along the pull (投影面積), with the clamp force at this cavity pressure
    // (MPa; a preference of the user's, kept by the shell).
    bool projected_outline = false;
    double cavity_pressure = 30.0;
    bool health_check = false;  // 健全性チェック: each file's problems drawn over the parts
};

// The coordinate index (0 = x, 1 = y, 2 = z) along which a section axis places its plane:
// XY -> z, YZ -> x, ZX -> y. Returns -1 for SECTION_NONE.
constexpr int section_position_component(std::int32_t section_axis) {
    switch (section_axis) {
        case SECTION_XY: return 2;
        case SECTION_YZ: return 0;
        case SECTION_ZX: return 1;
        default: return -1;
    }
}

struct PositionRange {
    float lo, hi;
};

// The range a section position may take: the selected files' bounds along the axis.
inline PositionRange section_position_range(const ModelStore& store, std::int32_t section_axis) {
    const int c = section_position_component(section_axis);
    if (c < 0) return {0.0f, 0.0f};
    return {store.sel_min[c], store.sel_max[c]};
}

}  // namespace kelto
