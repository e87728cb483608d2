#include "scene/draft.h"

#include <cmath>
#include <cstddef>

namespace kelto {
namespace {

std::int64_t first_facet_of(const ModelStore& store, int file) {
    std::int64_t first = 0;
    for (int i = 0; i < file; ++i) first += store.facet_counts[static_cast<std::size_t>(i)];
    return first;
}

// The colour arrays hold 9 floats per facet; a store that has not grown them yet (a file was
// added without them) gets them here rather than a write past their end.
void ensure_colour_arrays(ModelStore& store) {
    const std::size_t need = static_cast<std::size_t>(store.total_facets) * COLOUR_FLOATS_PER_FACET;
    if (store.draft_colours.size() < need) store.draft_colours.resize(need);
    if (store.draft_colours_inv.size() < need) store.draft_colours_inv.resize(need);
}

Rgb lerp(const Rgb& lower, const Rgb& upper, float a) {
    return {lower.r + a * (upper.r - lower.r), lower.g + a * (upper.g - lower.g),
            lower.b + a * (upper.b - lower.b)};
}

}  // namespace

DraftScale draft_scale(const ModelStore& store) {
    DraftScale s;
    s.lo = static_cast<float>(store.draft_angle_min);
    s.mid = static_cast<float>(store.draft_angle_mid);
    s.hi = static_cast<float>(store.draft_angle_max);
    s.upper_step = (s.hi - s.mid) / 8.0f;
    s.lower_step = (s.mid - s.lo) / 8.0f;
    for (int k = 0; k < 8; ++k) s.upper_edge[k] = s.mid + static_cast<float>(k) * s.upper_step;
    for (int k = 0; k < 9; ++k) s.lower_edge[k] = s.mid - static_cast<float>(k) * s.lower_step;
    s.zero_band = store.draft_zero_band;
    return s;
}

DraftBand draft_band(float e, const DraftScale& s) {
    if (e >= s.hi) return {DRAFT_ROW_AT_OR_ABOVE_HI, 0.0f};
    if (e <= s.lo) return {DRAFT_ROW_AT_OR_BELOW_LO, 0.0f};
    if (e >= s.mid) {
        // Upper band k holds [edge k, edge k+1): guess k from the step, then settle it by the
        // same comparisons a search from the top would make.
        int k = static_cast<int>((e - s.mid) / s.upper_step);
        k = k < 0 ? 0 : (k > 7 ? 7 : k);
        while (k > 0 && e < s.upper_edge[k]) --k;
        while (k < 7 && e >= s.upper_edge[k + 1]) ++k;
        return {8 - k, (e - s.upper_edge[k]) / s.upper_step};
    }
    if (e < s.mid) {
        // Lower band k holds [edge k+1, edge k).
        int k = static_cast<int>((s.mid - e) / s.lower_step);
        k = k < 0 ? 0 : (k > 7 ? 7 : k);
        while (k > 0 && e >= s.lower_edge[k]) --k;
        while (k < 7 && e < s.lower_edge[k + 1]) ++k;
        return {9 + k, (e - s.lower_edge[k + 1]) / s.lower_step};
    }
    return {DRAFT_ROW_NO_NORMAL, 0.0f};  // not a number
}

Rgb draft_band_colour(const DraftBand& band) {
    switch (band.row) {
        case DRAFT_ROW_AT_OR_ABOVE_HI: return DRAFT_STOPS[0];
        case DRAFT_ROW_AT_OR_BELOW_LO: return DRAFT_STOPS[16];
        case DRAFT_ROW_NO_NORMAL: return DRAFT_NO_NORMAL_COLOUR;
        default: break;
    }
    // Rows 1..16: the band between stop `row` (its lower angle) and stop `row - 1`, except
    // that the band just below mid starts from the muted red.
    const Rgb& lower = DRAFT_STOPS[static_cast<std::size_t>(band.row)];
    const Rgb& upper = band.row == 9 ? DRAFT_STOP_8_LOWER : DRAFT_STOPS[static_cast<std::size_t>(band.row - 1)];
    return lerp(lower, upper, band.a);
}

Vec3 draft_direction(std::int32_t axis) {
    if (axis == DRAFT_X) return {1.0f, 0.0f, 0.0f};
    if (axis == DRAFT_Y) return {0.0f, 1.0f, 0.0f};
    return {0.0f, 0.0f, 1.0f};
}

float draft_colour_angle(const float* normal, const Vec3& d, bool reversed, const DraftScale& s) {
    float nx = normal[0], ny = normal[1], nz = normal[2];
    if (reversed) {
        nx = -nx;
        ny = -ny;
        nz = -nz;
    }
    const float dot = nx * d.x + ny * d.y + nz * d.z;
    const float n_len = std::sqrt(nx * nx + ny * ny + nz * nz);
    const float d_len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float t = dot / (n_len * d_len);
    float e = 90.0f - std::acos(t) * DRAFT_COLOUR_DEGREES_PER_RADIAN;
    if (std::fabs(e) < s.zero_band) e = 0.0f;
    return e;
}

void draft_colour_file(ModelStore& store, int file, const Vec3& direction, bool reversed) {
    const std::int64_t count = store.facet_counts[static_cast<std::size_t>(file)];
    if (count <= 0) return;
    ensure_colour_arrays(store);
    const std::int64_t first = first_facet_of(store, file);
    const DraftScale scale = draft_scale(store);
    const float* facet = store.facets.data() + first * FLOATS_PER_FACET;
    float* out = (reversed ? store.draft_colours_inv : store.draft_colours).data() +
                 first * COLOUR_FLOATS_PER_FACET;
    for (std::int64_t g = 0; g < count; ++g, facet += FLOATS_PER_FACET, out += COLOUR_FLOATS_PER_FACET) {
        const float e = draft_colour_angle(facet + 3, direction, reversed, scale);
        const Rgb c = draft_band_colour(draft_band(e, scale));
        for (int v = 0; v < 3; ++v) {
            out[3 * v + 0] = c.r;
            out[3 * v + 1] = c.g;
            out[3 * v + 2] = c.b;
        }
    }
}

void draft_pass(ModelStore& store, std::int32_t axis) {
    if (store.file_count <= 0) return;
    if (axis != DRAFT_X && axis != DRAFT_Y && axis != DRAFT_Z) return;
    const Vec3 d = draft_direction(axis);
    for (int i = 0; i < store.file_count; ++i) {
        if (store.draft_done[static_cast<std::size_t>(i)]) continue;
        draft_colour_file(store, i, d, false);
        draft_colour_file(store, i, d, true);
        store.draft_done[static_cast<std::size_t>(i)] = true;
    }
}

float facet_draft_angle(const ModelStore& store, int file, int facet, bool back, std::int32_t axis,
                        bool inverse) {
    const Vec3 d = draft_direction(axis);
    const float* n = store.facets.data() + (first_facet_of(store, file) + facet) * FLOATS_PER_FACET + 3;
    float nx = n[0], ny = n[1], nz = n[2];
    if (back) {
        nx = -nx;
        ny = -ny;
        nz = -nz;
    }
    const float dot = nx * d.x + ny * d.y + nz * d.z;
    const float t = dot / (std::sqrt(nx * nx + ny * ny + nz * nz) * std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    const float degrees = static_cast<float>(static_cast<double>(std::acos(t)) * DRAFT_PICK_DEGREES_PER_RADIAN);
    const float angle = static_cast<float>(90.0 - static_cast<double>(degrees));
    return inverse ? -angle : angle;
}

}  // namespace kelto
