#include "model/model_store.h"

#include "model/stl_reader.h"
#include "platform/ui.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>

namespace kelto {
namespace {

constexpr Vec3 LOWEST{-FLT_MAX, -FLT_MAX, -FLT_MAX};
constexpr Vec3 HIGHEST{FLT_MAX, FLT_MAX, FLT_MAX};

void widen(Vec3& lo, Vec3& hi, const Vec3& lo_by, const Vec3& hi_by) {
    for (int c = 0; c < 3; ++c) {
        lo[c] = std::min(lo[c], lo_by[c]);
        hi[c] = std::max(hi[c], hi_by[c]);
    }
}

// size = max - min, centre = min + size * 0.5, and the largest size component.
void derive_extent(const Vec3& lo, const Vec3& hi, Vec3& centre, Vec3& size, float& max_size) {
    for (int c = 0; c < 3; ++c) {
        size[c] = hi[c] - lo[c];
        centre[c] = lo[c] + size[c] * 0.5f;
    }
    max_size = std::max({size.x, size.y, size.z});
}

template <class... Args>
std::string format(const char* pattern, Args... args) {
    const int n = std::snprintf(nullptr, 0, pattern, args...);
    std::string text(static_cast<std::size_t>(n), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, args...);
    return text;
}

}  // namespace

ModelStore::ModelStore(Ui& ui_sink) : ui(ui_sink) {
    clear();
}

void ModelStore::clear() {
    file_paths.fill(std::string());
    facet_counts.fill(0);
    file_selected.fill(false);
    file_min.fill(HIGHEST);
    file_max.fill(LOWEST);
    file_centre.fill(Vec3{});
    file_size.fill(Vec3{});
    file_max_size.fill(0.0f);
    draft_done.fill(false);
    // Emptied with their storage: a cleared store gives its memory back.
    facets = FloatArray();
    draft_colours = FloatArray();
    draft_colours_inv = FloatArray();
    release_classes = std::vector<std::uint8_t>();
    file_count = 0;
    total_facets = 0;
    current_file = -1;
    all_min = sel_min = HIGHEST;
    all_max = sel_max = LOWEST;
    all_centre = sel_centre = Vec3{};
    all_size = sel_size = Vec3{};
    all_max_size = sel_max_size = 0.0f;
}

bool ModelStore::add_file(const std::string& path) {
    if (path.empty()) return false;
    if (file_count >= MAX_FILES) {
        ui.message_box("ファイル数が制限値を超えています。");
        return false;
    }
    for (int i = 0; i < file_count; ++i) {
        if (file_paths[static_cast<std::size_t>(i)] == path) {
            ui.message_box("すでにロード済みです。");
            return false;
        }
    }
    const int n = file_count;
    if (!read_stl(*this, n, path)) return false;

    const auto slot = static_cast<std::size_t>(n);
    file_selected[slot] = true;
    file_paths[slot] = path;
    current_path = path;
    current_file = n;
    file_count = n + 1;
    total_facets += facet_counts[slot];
    update_bounds();
    draft_done[slot] = false;

    ui.show_status_text(status_line(n));
    return true;
}

std::int64_t ModelStore::first_facet(int file) const {
    std::int64_t first = 0;
    for (int i = 0; i < file; ++i) first += facet_counts[static_cast<std::size_t>(i)];
    return first;
}

void ModelStore::set_file_bounds(int file, const FileBounds& bounds) {
    const auto slot = static_cast<std::size_t>(file);
    Vec3& lo = file_min[slot];
    Vec3& hi = file_max[slot];
    for (int c = 0; c < 3; ++c) {
        const bool none = bounds.lo[c] > bounds.hi[c];  // no finite coordinate on this axis
        lo[c] = none ? 0.0f : bounds.lo[c];
        hi[c] = none ? 0.0f : bounds.hi[c];
    }
    derive_extent(lo, hi, file_centre[slot], file_size[slot], file_max_size[slot]);
}

void ModelStore::update_bounds() {
    int flagged = 0;
    for (int i = 0; i < file_count; ++i)
        if (file_selected[static_cast<std::size_t>(i)]) ++flagged;
    sel_min = HIGHEST;
    sel_max = LOWEST;
    sel_centre = sel_size = Vec3{};
    if (flagged == 0) {
        sel_min = sel_max = Vec3{};
    } else {
        for (int i = 0; i < file_count; ++i) {
            const auto slot = static_cast<std::size_t>(i);
            if (!file_selected[slot]) continue;
            widen(sel_min, sel_max, file_min[slot], file_max[slot]);
            widen(all_min, all_max, file_min[slot], file_max[slot]);
        }
    }
    derive_extent(all_min, all_max, all_centre, all_size, all_max_size);
    derive_extent(sel_min, sel_max, sel_centre, sel_size, sel_max_size);
}

std::string ModelStore::status_line(int file) const {
    const Vec3& size = file_size[static_cast<std::size_t>(file)];
    return format("[ 選択ファイル ]  :  %s      [  %f   x   %f   x   %f  ]      %s  facets",
                  current_path.c_str(), static_cast<double>(size.x), static_cast<double>(size.y),
                  static_cast<double>(size.z),
                  format_thousands(facet_counts[static_cast<std::size_t>(file)]).c_str());
}

std::string format_thousands(std::int64_t n) {
    if (n < 1000) return format("%lld", static_cast<long long>(n));
    std::string text;
    while (n >= 1000) {
        text = format(",%03lld", static_cast<long long>(n % 1000)) + text;
        n /= 1000;
    }
    return format("%lld", static_cast<long long>(n)) + text;
}

}  // namespace kelto
