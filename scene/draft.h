// Draft-angle analysis: how steeply each facet stands against a pull direction (+X, +Y or +Z,
// optionally reversed), and its colour on the fixed -4..+4 degree scale.
//
// Owns the colour scale (the 17 stops of the gradation bar, stop 8 split into an upper red
// and a lower muted red), the band search and the two angle formulas:
//   * the colouring angle E = 90 - acosf(t) * 57.295826, all in float, with the zero band;
//   * the angle shown for a picked facet, with the double-precision constant and no band.
// Invariants: one band search (`draft_band`) decides both the colour of a facet and the row
// the draft report counts it in, so the two can never disagree. A facet whose normal has
// length 0 has E = NaN, lands in no band and is black. Both colour arrays are written by
// every pass, so reversing the direction never recomputes anything.
// Limits: pure logic over the model store, results in DraftColours beside it; no toolkit, no GPU. A large file is coloured on
// several threads (each facet independently, so the result is the same).
#pragma once

#include "model/view_settings.h"
#include "model/model_store.h"

#include <array>
#include <cstdint>

namespace kelto {

struct Rgb {
    float r = 0.0f, g = 0.0f, b = 0.0f;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The scale's stops from the top of the bar down; index 8 is "stop 8 upper" (red at mid),
// DRAFT_STOP_8_LOWER is the colour just below mid.
inline constexpr std::array<Rgb, 17> DRAFT_STOPS{{
    {0.0f, 0.0f, 1.0f},     {0.0f, 0.65f, 0.95f},  {0.0f, 1.0f, 1.0f},    {0.1f, 0.95f, 0.6f},
    {0.0f, 1.0f, 0.0f},     {0.7f, 0.95f, 0.0f},   {1.0f, 1.0f, 0.0f},    {0.95f, 0.65f, 0.0f},
    {1.0f, 0.0f, 0.0f},     {0.68f, 0.55f, 0.3f},  {0.7f, 0.7f, 0.3f},    {0.57f, 0.68f, 0.3f},
    {0.3f, 0.7f, 0.3f},     {0.35f, 0.68f, 0.42f}, {0.3f, 0.7f, 0.7f},    {0.3f, 0.45f, 0.68f},
    {0.3f, 0.3f, 0.7f},
}};
inline constexpr Rgb DRAFT_STOP_8_LOWER{0.7f, 0.3f, 0.3f};
inline constexpr Rgb DRAFT_NO_NORMAL_COLOUR{0.0f, 0.0f, 0.0f};

// 57.295826 is the colouring constant (slightly off 180/pi, kept so colours match the scale
// users know); the picked-facet angle uses the closer double constant.
inline constexpr float DRAFT_COLOUR_DEGREES_PER_RADIAN = 57.295826f;
inline constexpr double DRAFT_PICK_DEGREES_PER_RADIAN = 57.29577791868205;

// The rows of the draft report and the bands of the colour scale, top first:
// row 0 E >= hi; rows 1..8 the upper bands (row 8 - k holds [mid + k*u, mid + (k+1)*u));
// rows 9..16 the lower bands (row 9 + k holds [mid - (k+1)*v, mid - k*v)); row 17 E <= lo;
// row 18 E not a number.
inline constexpr int DRAFT_ROW_COUNT = 19;
inline constexpr int DRAFT_ROW_AT_OR_ABOVE_HI = 0;
inline constexpr int DRAFT_ROW_AT_OR_BELOW_LO = 17;
inline constexpr int DRAFT_ROW_NO_NORMAL = 18;

// The draft colours of every facet of the store, for the pull direction and its reverse, and the
// scale they are made on. A file is coloured when its `done` flag is set and the arrays reach
// past its facets (a file added since the last pass is not).
struct DraftColours {
    std::array<bool, MAX_FILES> done{};
    float zero_band = 0.01f;
    std::int32_t angle_min = -4;
    std::int32_t angle_mid = 0;
    std::int32_t angle_max = 4;
    FloatArray colours;      // 9 floats per facet
    FloatArray colours_inv;  // 9 floats per facet
};

// The band edges of the three scale parameters, computed once per pass.
struct DraftScale {
    float lo = -4.0f, mid = 0.0f, hi = 4.0f;
    float upper_step = 0.5f, lower_step = 0.5f;  // u = (hi - mid)/8, v = (mid - lo)/8
    float upper_guess = 2.0f, lower_guess = 2.0f;  // 1/u, 1/v: a first guess of the band only
    std::array<float, 8> upper_edge{};           // mid + k*u: lower angle of upper band k
    std::array<float, 9> lower_edge{};           // mid - k*v: upper angle of lower band k
    float zero_band = 0.01f;
};
DraftScale draft_scale(const DraftColours& draft);

// Where an angle falls: the report row and, inside a band, the interpolation weight a
// (0 at the band's lower stop, towards 1 at its upper stop).
struct DraftBand {
    int row = DRAFT_ROW_NO_NORMAL;
    float a = 0.0f;
};
DraftBand draft_band(float e, const DraftScale& scale);
Rgb draft_band_colour(const DraftBand& band);

// The colouring angle E of a facet normal against axis-aligned pull direction `direction`
// (component 0, 1 or 2 set to 1), the normal negated when `reversed`, zero band applied.
float draft_colour_angle(const float* normal, const Vec3& direction, bool reversed,
                         const DraftScale& scale);

// The unit pull direction of a draft axis: (1,0,0) for DRAFT_X, (0,1,0) for DRAFT_Y, (0,0,1)
// for anything else.
Vec3 draft_direction(std::int32_t axis);

// The colours of `count` facets (18 floats each) into `colours` (9 floats each).
void draft_colour_facets(const float* facets, std::int64_t count, const Vec3& direction, bool reversed,
                         const DraftScale& scale, float* colours);

// Both directions at once: the colours of `count` facets for d into `colours` and for -d
// into `colours_inv`, equal to two draft_colour_facets calls.
void draft_colour_facets_both(const float* facets, std::int64_t count, const Vec3& direction,
                              const DraftScale& scale, float* colours, float* colours_inv);

// Colours the facets of every loaded file not yet coloured, for the direction and its reverse,
// and marks them done. `axis` is DRAFT_X, DRAFT_Y or DRAFT_Z; anything else and an empty store
// do nothing.
void draft_pass(const ModelStore& store, DraftColours& draft, std::int32_t axis);

// Writes one file's facet colours into draft.colours (reversed false) or draft.colours_inv.
void draft_colour_file(const ModelStore& store, DraftColours& draft, int file, const Vec3& direction, bool reversed);

// The angle shown for a picked facet (file-local index), in degrees: no zero band, negated
// when `inverse`; `back` negates the normal (the facet was hit from behind). NaN for a file
// or facet that is not loaded (a stale pick).
float facet_draft_angle(const ModelStore& store, int file, int facet, bool back,
                        std::int32_t axis, bool inverse);

}  // namespace kelto
