#include "scene/draft.h"

#include <cmath>
#include <algorithm>
#include <cstddef>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

namespace kelto {
namespace {

std::int64_t first_facet_of(const ModelStore& store, int file) {
    std::int64_t first = 0;
    for (int i = 0; i < file; ++i) first += store.facet_counts[static_cast<std::size_t>(i)];
    return first;
}

// The colour arrays hold 9 floats per facet; they grow here when files were added since.
void ensure_colour_arrays(const ModelStore& store, DraftColours& draft) {
    const std::size_t need = static_cast<std::size_t>(store.total_facets) * COLOUR_FLOATS_PER_FACET;
    if (draft.colours.size() < need) draft.colours.resize(need);
    if (draft.colours_inv.size() < need) draft.colours_inv.resize(need);
}

// Runs fn(begin, end) over [0, count) in contiguous chunks, on several threads when the run
// is large enough to pay for them. Each facet's result depends on that facet alone, so the
// split changes nothing but the time. A thread that cannot be started (no memory or address
// space for its stack) leaves its chunk to the calling thread; every started one is joined.
template <class Fn>
void for_each_chunk(std::int64_t count, Fn fn) {
    constexpr std::int64_t MIN_CHUNK = 1 << 17;
    const unsigned hw = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    const auto threads = static_cast<unsigned>(std::min<std::int64_t>(hw, std::max<std::int64_t>(1, count / MIN_CHUNK)));
    if (threads <= 1) {
        fn(std::int64_t{0}, count);
        return;
    }
    std::thread pool[8];
    const std::int64_t step = (count + threads - 1) / threads;
    for (unsigned k = 1; k < threads; ++k) {
        const std::int64_t begin = std::min<std::int64_t>(count, k * step);
        const std::int64_t end = std::min<std::int64_t>(count, begin + step);
        try {
            pool[k] = std::thread([=] { fn(begin, end); });
        } catch (const std::system_error&) {
            fn(begin, end);
        }
    }
    fn(std::int64_t{0}, std::min<std::int64_t>(count, step));
    for (std::thread& t : pool)
        if (t.joinable()) t.join();
}

Rgb lerp(const Rgb& lower, const Rgb& upper, float a) {
    return {lower.r + a * (upper.r - lower.r), lower.g + a * (upper.g - lower.g),
            lower.b + a * (upper.b - lower.b)};
}

}  // namespace

DraftScale draft_scale(const DraftColours& draft) {
    DraftScale s;
    s.lo = static_cast<float>(draft.angle_min);
    s.mid = static_cast<float>(draft.angle_mid);
    s.hi = static_cast<float>(draft.angle_max);
    s.upper_step = (s.hi - s.mid) / 8.0f;
    s.lower_step = (s.mid - s.lo) / 8.0f;
    s.upper_guess = s.upper_step > 0.0f ? 1.0f / s.upper_step : 0.0f;
    s.lower_guess = s.lower_step > 0.0f ? 1.0f / s.lower_step : 0.0f;
    for (int k = 0; k < 8; ++k) s.upper_edge[k] = s.mid + static_cast<float>(k) * s.upper_step;
    for (int k = 0; k < 9; ++k) s.lower_edge[k] = s.mid - static_cast<float>(k) * s.lower_step;
    s.zero_band = draft.zero_band;
    return s;
}

namespace {

inline DraftBand band_of(float e, const DraftScale& s) {
    if (e >= s.hi) return {DRAFT_ROW_AT_OR_ABOVE_HI, 0.0f};
    if (e <= s.lo) return {DRAFT_ROW_AT_OR_BELOW_LO, 0.0f};
    if (e >= s.mid) {
        // Upper band k holds [edge k, edge k+1): guess k from the step, then settle it by the
        // same comparisons a search from the top would make.
        int k = static_cast<int>((e - s.mid) * s.upper_guess);
        k = k < 0 ? 0 : (k > 7 ? 7 : k);
        while (k > 0 && e < s.upper_edge[k]) --k;
        while (k < 7 && e >= s.upper_edge[k + 1]) ++k;
        return {8 - k, (e - s.upper_edge[k]) / s.upper_step};
    }
    if (e < s.mid) {
        // Lower band k holds [edge k+1, edge k).
        int k = static_cast<int>((s.mid - e) * s.lower_guess);
        k = k < 0 ? 0 : (k > 7 ? 7 : k);
        while (k > 0 && e >= s.lower_edge[k]) --k;
        while (k < 7 && e < s.lower_edge[k + 1]) ++k;
        return {9 + k, (e - s.lower_edge[k + 1]) / s.lower_step};
    }
    return {DRAFT_ROW_NO_NORMAL, 0.0f};  // not a number
}

inline Rgb colour_of(const DraftBand& band) {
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

}  // namespace

DraftBand draft_band(float e, const DraftScale& s) { return band_of(e, s); }
Rgb draft_band_colour(const DraftBand& band) { return colour_of(band); }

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

void draft_colour_facets(const float* facets, std::int64_t count, const Vec3& direction, bool reversed,
                         const DraftScale& scale, float* colours) {
    const float* facet = facets;
    float* out = colours;
    for (std::int64_t g = 0; g < count; ++g, facet += FLOATS_PER_FACET, out += COLOUR_FLOATS_PER_FACET) {
        const float e = draft_colour_angle(facet + 3, direction, reversed, scale);
        const Rgb c = colour_of(band_of(e, scale));
        for (int v = 0; v < 3; ++v) {
            out[3 * v + 0] = c.r;
            out[3 * v + 1] = c.g;
            out[3 * v + 2] = c.b;
        }
    }
}

void draft_colour_file(const ModelStore& store, DraftColours& draft, int file, const Vec3& direction, bool reversed) {
    const std::int64_t count = store.facet_counts[static_cast<std::size_t>(file)];
    if (count <= 0) return;
    ensure_colour_arrays(store, draft);
    const std::int64_t first = first_facet_of(store, file);
    float* colours = (reversed ? draft.colours_inv : draft.colours).data();
    draft_colour_facets(store.facets.data() + first * FLOATS_PER_FACET, count, direction, reversed,
                        draft_scale(draft), colours + first * COLOUR_FLOATS_PER_FACET);
}

void draft_colour_facets_both(const float* facets, std::int64_t count, const Vec3& d, const DraftScale& scale,
                              float* colours, float* colours_inv) {
    auto put = [](float* out, const Rgb& c) {
        for (int v = 0; v < 3; ++v) {
            out[3 * v + 0] = c.r;
            out[3 * v + 1] = c.g;
            out[3 * v + 2] = c.b;
        }
    };
    // Blocks of facets: first every angle of the block (a tight loop the processor can
    // overlap), then the bands and the colour writes.
    constexpr std::int64_t BLOCK = 256;
    float e[BLOCK], e_inv[BLOCK];
    const float d_len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    for (std::int64_t start = 0; start < count; start += BLOCK) {
        const std::int64_t n_block = std::min(BLOCK, count - start);
        for (std::int64_t i = 0; i < n_block; ++i) {
            const float* n = facets + (start + i) * FLOATS_PER_FACET + 3;
            // Negating the normal negates the dot product exactly and leaves its length, so
            // the reversed direction's t is exactly -t: the steps before acosf are shared.
            const float dot = n[0] * d.x + n[1] * d.y + n[2] * d.z;
            const float n_len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            const float t = dot / (n_len * d_len);
            e[i] = 90.0f - std::acos(t) * DRAFT_COLOUR_DEGREES_PER_RADIAN;
            e_inv[i] = 90.0f - std::acos(-t) * DRAFT_COLOUR_DEGREES_PER_RADIAN;
        }
        for (std::int64_t i = 0; i < n_block; ++i) {
            const float a = std::fabs(e[i]) < scale.zero_band ? 0.0f : e[i];
            const float b = std::fabs(e_inv[i]) < scale.zero_band ? 0.0f : e_inv[i];
            put(colours + (start + i) * COLOUR_FLOATS_PER_FACET, colour_of(band_of(a, scale)));
            put(colours_inv + (start + i) * COLOUR_FLOATS_PER_FACET, colour_of(band_of(b, scale)));
        }
    }
}

void draft_pass(const ModelStore& store, DraftColours& draft, std::int32_t axis) {
    if (store.file_count <= 0) return;
    if (axis != DRAFT_X && axis != DRAFT_Y && axis != DRAFT_Z) return;
    // Facets beyond the arrays' old end belong to files added since the last pass.
    const std::int64_t coloured = static_cast<std::int64_t>(draft.colours.size() / COLOUR_FLOATS_PER_FACET);
    ensure_colour_arrays(store, draft);
    const Vec3 d = draft_direction(axis);
    const DraftScale scale = draft_scale(draft);
    std::int64_t first = 0;
    for (int i = 0; i < store.file_count; ++i) {
        const auto f = static_cast<std::size_t>(i);
        const std::int64_t count = store.facet_counts[f];
        if ((!draft.done[f] || first + count > coloured) && count > 0) {
            // Both directions of the file in one sweep over its facets: the same colours as
            // draft_colour_file for (file, d, false) and then (file, d, true).
            const float* facets = store.facets.data() + first * FLOATS_PER_FACET;
            float* colours = draft.colours.data() + first * COLOUR_FLOATS_PER_FACET;
            float* colours_inv = draft.colours_inv.data() + first * COLOUR_FLOATS_PER_FACET;
            for_each_chunk(count, [&](std::int64_t begin, std::int64_t end) {
                draft_colour_facets_both(facets + begin * FLOATS_PER_FACET, end - begin, d, scale,
                                         colours + begin * COLOUR_FLOATS_PER_FACET,
                                         colours_inv + begin * COLOUR_FLOATS_PER_FACET);
            });
        }
        draft.done[f] = true;
        first += count;
    }
}

float facet_draft_angle(const ModelStore& store, int file, int facet, bool back, std::int32_t axis,
                        bool inverse) {
    // A pick kept across a Clear or a new load can name a file or facet that is gone.
    if (file < 0 || file >= store.file_count || facet < 0 || facet >= store.facet_counts[static_cast<std::size_t>(file)])
        return std::numeric_limits<float>::quiet_NaN();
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
