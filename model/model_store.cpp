/*
 * Keeps the loaded files' facets and bounds. Adding a file first looks for it among the loaded
 * files by device and inode, or by path when stat fails, then reads its facets into the next slot.
 * Removing a file cuts its facet range out of the shared array and moves every later per-file slot
 * down one. A file's facets start at the sum of the earlier files' facet counts. Bounds are made
 * again for the selected files and for all files, and before_facets_cut is called before the facet
 * array is cut or replaced.
 */
#include "model/model_store.h"

#include "model/mesh_formats.h"
#include "model/printable_text.h"
#include "model/stl_reader.h"
#include "platform/ui.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <sys/stat.h>

namespace kelto {
namespace {

// An empty bound is min HIGHEST and max LOWEST, so the first widen takes the widening values whole
// on every axis.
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
    // The first call only measures the text, without its terminating NUL. The second writes into
    // size + 1 bytes so that NUL lands in the string's own terminator slot.
    const int n = std::snprintf(nullptr, 0, pattern, args...);
    std::string text(static_cast<std::size_t>(n), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, args...);
    return text;
}

}  // namespace

ModelStore::ModelStore(Ui& ui_sink) : ui(ui_sink) {
    // Calling clear() here sets every per-file array and every bound to its empty value.
    clear();
}

void ModelStore::clear() {
    // The hook runs first because the facet array is replaced just below.
    if (before_facets_cut) before_facets_cut();
    file_paths.fill(std::string());
    facet_counts.fill(0);
    file_selected.fill(false);
    file_ids.fill(FileId{});
    file_min.fill(HIGHEST);
    file_max.fill(LOWEST);
    file_centre.fill(Vec3{});
    file_size.fill(Vec3{});
    file_max_size.fill(0.0f);
    // Emptied with its storage: a cleared store gives its memory back.
    facets = FloatArray();
    file_count = 0;
    total_facets = 0;
    // -1 means no current file.
    current_file = -1;
    all_min = sel_min = HIGHEST;
    all_max = sel_max = LOWEST;
    all_centre = sel_centre = Vec3{};
    all_size = sel_size = Vec3{};
    all_max_size = sel_max_size = 0.0f;
}

void ModelStore::refuse(const std::string& path, const std::string& reason) {
    refusal = reason;
    ui.message_box(path + "\n" + reason);
}

bool ModelStore::add_file(const std::string& path) {
    // Cleared so that `refusal` holds only this call's reason.
    refusal.clear();
    if (path.empty()) return false;
    if (file_count >= MAX_FILES) {
        refuse(path, TOO_MANY_FILES_MESSAGE);
        return false;
    }
    // The same file under any name (a link, a hard link, another spelling) is loaded once.
    struct stat st {};
    // When stat fails, the id stays {0, 0} and the duplicate test below falls back to comparing
    // the path text.
    const FileId id = ::stat(path.c_str(), &st) == 0
                          ? FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}
                          : FileId{};
    for (int i = 0; i < file_count; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        if (id == FileId{} ? file_paths[slot] == path : file_ids[slot] == id) {
            refuse(path, ALREADY_LOADED_MESSAGE);
            return false;
        }
    }
    const int n = file_count;
    // The reader fills slot n while file_count still excludes it. If the read fails, the slot's
    // fields, the counts and the current file are left as they were.
    if (!read_mesh_file(*this, n, path)) return false;

    const auto slot = static_cast<std::size_t>(n);
    file_selected[slot] = true;
    file_paths[slot] = path;
    file_ids[slot] = id;
    current_path = path;
    current_file = n;
    file_count = n + 1;
    total_facets += facet_counts[slot];
    // update_bounds only widens all_*, which is enough here because a file is only ever added on
    // this path.
    update_bounds();

    ui.show_status_text(status_line(n));
    return true;
}

namespace {

// Cuts the per-facet floats of facets [first, first + count) out of `array` and trims it.
void cut_facets(FloatArray& array, std::int64_t first, std::int64_t count, int floats_per_facet) {
    // For example, first 10 and count 5 at 18 floats give from 180 and n 90, and the tail after
    // float 270 moves down to 180.
    const auto from = static_cast<std::size_t>(first) * static_cast<std::size_t>(floats_per_facet);
    const auto n = static_cast<std::size_t>(count) * static_cast<std::size_t>(floats_per_facet);
    // An array with no floats at the cut, as in a store that keeps no facets, is left untouched.
    if (from >= array.size()) return;
    const std::size_t end = std::min(array.size(), from + n);
    std::copy(array.begin() + end, array.end(), array.begin() + from);
    array.resize_for_overwrite(array.size() - (end - from));
    array.trim_storage();
}

// Moves the entries after `index` of a per-file array down one and resets the last to `empty`.
template <class T>
void remove_entry(std::array<T, MAX_FILES>& entries, int index, int count, T empty) {
    // For example, index 1 with count 4 moves entries 2 and 3 to 1 and 2, then resets entry 3.
    for (int i = index; i + 1 < count; ++i)
        entries[static_cast<std::size_t>(i)] = std::move(entries[static_cast<std::size_t>(i + 1)]);
    entries[static_cast<std::size_t>(count - 1)] = std::move(empty);
}

}  // namespace

void ModelStore::remove_file(int file) {
    if (file < 0 || file >= file_count) return;
    if (before_facets_cut) before_facets_cut();
    // clear() does not reset the pick or current_path, so they are reset here.
    if (file_count == 1) {
        clear();
        current_path.clear();
        picked_file = picked_facet = -1;
        return;
    }
    // Taken before remove_entry shifts facet_counts.
    const std::int64_t first = first_facet(file);
    const std::int32_t count = facet_counts[static_cast<std::size_t>(file)];
    cut_facets(facets, first, count, FLOATS_PER_FACET);
    const int n = file_count;
    remove_entry(file_paths, file, n, std::string());
    remove_entry(facet_counts, file, n, 0);
    remove_entry(file_min, file, n, HIGHEST);
    remove_entry(file_max, file, n, LOWEST);
    remove_entry(file_centre, file, n, Vec3{});
    remove_entry(file_size, file, n, Vec3{});
    remove_entry(file_max_size, file, n, 0.0f);
    remove_entry(file_selected, file, n, false);
    remove_entry(file_ids, file, n, FileId{});
    file_count = n - 1;
    total_facets -= count;
    // For example, after removing file 2, index 2 becomes -1, index 3 becomes 2, and index 1
    // stays.
    const auto follow = [file](std::int32_t& index) {
        if (index == file) index = -1;
        else if (index > file) --index;
    };
    // picked_facet is tested against picked_file before follow changes it.
    if (picked_file == file) picked_facet = -1;
    follow(picked_file);
    if (current_file == file) {
        // file_count is at least 1 here, because the single-file case returned above.
        current_file = file_count - 1;
        current_path = file_paths[static_cast<std::size_t>(current_file)];
    } else {
        follow(current_file);
    }
    // Reset because update_bounds widens all_* from their current values and would otherwise keep
    // the removed file's extent.
    all_min = HIGHEST;
    all_max = LOWEST;
    update_bounds();
}

std::int64_t ModelStore::first_facet(int file) const {
    std::int64_t first = 0;
    // A linear sum over the earlier slots, since facets are stored in file order.
    for (int i = 0; i < file; ++i) first += facet_counts[static_cast<std::size_t>(i)];
    return first;
}

void ModelStore::set_file_bounds(int file, const FileBounds& bounds) {
    const auto slot = static_cast<std::size_t>(file);
    Vec3& lo = file_min[slot];
    Vec3& hi = file_max[slot];
    for (int c = 0; c < 3; ++c) {
        // FileBounds starts each axis at lo FLT_MAX and hi -FLT_MAX, so lo > hi means no finite
        // coordinate was added.
        const bool none = bounds.lo[c] > bounds.hi[c];  // no finite coordinate on this axis
        lo[c] = none ? 0.0f : bounds.lo[c];
        hi[c] = none ? 0.0f : bounds.hi[c];
    }
    derive_extent(lo, hi, file_centre[slot], file_size[slot], file_max_size[slot]);
}

void ModelStore::update_bounds() {
    // Only selected files widen either group. With none selected, the sel bounds are all 0.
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
    // The path shown is current_path, not file_paths[file].
    return format("[ 選択ファイル ]  :  %s      [  %f   x   %f   x   %f  ]      %s  facets",
                  printable_text(current_path).c_str(), static_cast<double>(size.x), static_cast<double>(size.y),
                  static_cast<double>(size.z),
                  format_thousands(facet_counts[static_cast<std::size_t>(file)]).c_str());
}

std::string format_thousands(std::int64_t n) {
    // Values below 1000, including any negative value, are printed as they are.
    if (n < 1000) return format("%lld", static_cast<long long>(n));
    std::string text;
    while (n >= 1000) {
        // %03lld keeps inner zeros, so 1005 gives ",005" and then "1,005". For 1234567, the loop
        // builds ",567" and then ",234,567", and leaves n at 1.
        text = format(",%03lld", static_cast<long long>(n % 1000)) + text;
        n /= 1000;
    }
    return format("%lld", static_cast<long long>(n)) + text;
}

}  // namespace kelto
