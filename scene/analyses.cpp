/*
 * Keeps the analyses aligned with the store's files when files are dropped. The free functions
 * read the file's facet range and the old file count from the store before removing the file, then
 * hand them to Analyses::remove_file. That method cuts the file's per-facet colours and moves
 * later files' per-file entries down one slot.
 */
#include "scene/analyses.h"

#include <algorithm>
#include <utility>

namespace kelto {
namespace {

// Cuts the per-facet floats of facets [first, first + count) out of `array` and trims it.
void cut_facets(FloatArray& array, std::int64_t first, std::int64_t count, int floats_per_facet) {
    // Both values count floats: with facets 10 to 14 and 3 floats per facet, from is 30 and n is
    // 15.
    const auto from = static_cast<std::size_t>(first) * static_cast<std::size_t>(floats_per_facet);
    const auto n = static_cast<std::size_t>(count) * static_cast<std::size_t>(floats_per_facet);
    // An array that ends before the range, such as empty colours while the draft is off, is left
    // untouched.
    if (from >= array.size()) return;
    // The end is clamped so a range only partly present does not run past the data.
    const std::size_t end = std::min(array.size(), from + n);
    std::copy(array.begin() + static_cast<std::ptrdiff_t>(end), array.end(), array.begin() + static_cast<std::ptrdiff_t>(from));
    array.resize_for_overwrite(array.size() - (end - from));
    array.trim_storage();
}

// Moves the entries after `index` of a per-file array down one and resets the last to `empty`.
template <class T>
void remove_entry(std::array<T, MAX_FILES>& entries, int index, int count, T empty) {
    // Each later file takes its successor's slot; count must lie in 1..MAX_FILES, which
    // Analyses::remove_file checks first.
    for (int i = index; i + 1 < count; ++i)
        entries[static_cast<std::size_t>(i)] = std::move(entries[static_cast<std::size_t>(i + 1)]);
    // The last used slot now holds a moved-from value and is reset to the empty one.
    entries[static_cast<std::size_t>(count - 1)] = std::move(empty);
}

}  // namespace

void Analyses::clear() {
    draft.done.fill(false);
    // New objects are assigned rather than cleared, so the storage is released as well.
    draft.colours = FloatArray();
    draft.colours_inv = FloatArray();
    release_classes = std::vector<std::uint8_t>();
    section.total = 0;
    section.counts.fill(0);
    for (auto& segments : section.segments) segments = std::vector<float>();
    section.rects.fill({});
    section.cap = std::vector<float>();
    thickness = {};
    projected = {};
    measurements = {};
}

void Analyses::remove_file(int file, std::int64_t first_facet, std::int32_t facet_count, int file_count) {
    // A bad file index or count changes nothing.
    if (file < 0 || file >= file_count || file_count > MAX_FILES) return;
    // Removing the only file leaves nothing behind, so everything is dropped.
    if (file_count == 1) {
        clear();
        return;
    }
    cut_facets(draft.colours, first_facet, facet_count, COLOUR_FLOATS_PER_FACET);
    cut_facets(draft.colours_inv, first_facet, facet_count, COLOUR_FLOATS_PER_FACET);
    release_classes = std::vector<std::uint8_t>();
    remove_entry(draft.done, file, file_count, false);
    remove_entry(section.counts, file, file_count, 0);
    remove_entry(section.segments, file, file_count, std::vector<float>());
    remove_entry(section.rects, file, file_count, std::array<float, 18>{});
    thickness = {};  // made for the files together: made again by their pass
    projected = {};
    section.total = 0;
    // The total is summed again over the file_count - 1 files that remain, after the shift.
    for (int i = 0; i + 1 < file_count; ++i) section.total += section.counts[static_cast<std::size_t>(i)];
}

void clear_files(ModelStore& store, Analyses& analyses) {
    store.clear();
    analyses.clear();
}

void remove_file(ModelStore& store, Analyses& analyses, int file) {
    if (file < 0 || file >= store.file_count) return;
    // These are read before store.remove_file, since that call changes the store's counts and
    // facet offsets.
    const std::int64_t first = store.first_facet(file);
    const std::int32_t count = store.facet_counts[static_cast<std::size_t>(file)];
    const int files = store.file_count;
    store.remove_file(file);
    analyses.remove_file(file, first, count, files);
}

}  // namespace kelto
