/*
 * Turns command-line arguments into the starting scene. Each argument is rewritten to the path the
 * store should keep, then loaded with load_file in order until the store's file limit is reached.
 * After loading, the options' settings are copied in and the draft and section analyses are
 * refreshed. A section position is clamped into the selection's range along the axis, or taken
 * from the selection centre when none is given. has_drawable_facet scans the facet array for a
 * facet whose vertex coordinates are all finite.
 */
#include "app/command_line_scene.h"

#include "app/load_path.h"
#include "model/stl_reader.h"
#include "platform/ui.h"
#include "scene/section.h"

#include <cmath>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace kelto {

namespace {

// Two paths name one file when both stat to the same device and inode; a path that cannot be
// stat'ed never matches.
bool same_file(const struct stat& a, const std::string& path) {
    struct stat b {};
    return ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::string command_line_path(const std::string& arg) {
    std::error_code ec;
    // When no absolute form can be made, the argument is kept as typed.
    const std::filesystem::path absolute = std::filesystem::absolute(arg, ec);
    if (ec) return arg;
    const std::string normal = absolute.lexically_normal().string();
    // The file is the one the system opens for the argument; the normal text only names it
    // where it opens that very file (a ".." after a link goes up from the link's target).
    struct stat named {};
    if (::stat(arg.c_str(), &named) != 0) return normal;  // nothing to open: the message names it
    if (same_file(named, normal)) return normal;
    // The normal text opens something else (a ".." after a link), so the unnormalised absolute
    // form is tried next.
    if (same_file(named, absolute.string())) return absolute.string();
    return arg;  // as given: its absolute form is more than the system takes
}

bool has_drawable_facet(const ModelStore& store) {
    for (std::int64_t g = 0; g < store.total_facets; ++g) {
        // Facet g starts at float g * FLOATS_PER_FACET; vertex v's coordinates are the three
        // floats at v * 6, and only those are checked.
        const float* f = store.facets.data() + g * FLOATS_PER_FACET;
        bool finite = true;
        for (int v = 0; v < 3 && finite; ++v)
            for (int c = 0; c < 3; ++c) finite = finite && std::isfinite(f[v * 6 + c]);
        if (finite) return true;
    }
    return false;
}

std::string files_beyond_limit_message(std::size_t count, const std::string& first) {
    return std::string(TOO_MANY_FILES_MESSAGE) + "(" + std::to_string(MAX_FILES) + " 個まで)\n" +
           std::to_string(count) + " 個のファイルを読み込みませんでした。(" + first + " から)";
}

int add_command_line_files(ModelStore& store, const std::vector<std::string>& files,
                           std::vector<LoadFailure>* failures) {
    int added = 0;
    for (std::size_t k = 0; k < files.size(); ++k) {
        // Once the limit is hit, for example at k = 5 of 8 files, one box names 3 files starting
        // from files[5], and each of the three is added to failures.
        if (store.file_count >= MAX_FILES) {
            store.ui.message_box(files_beyond_limit_message(files.size() - k, command_line_path(files[k])));
            if (failures)
                for (; k < files.size(); ++k) failures->push_back({command_line_path(files[k]), TOO_MANY_FILES_MESSAGE});
            break;
        }
        const LoadOutcome outcome = load_file(store, command_line_path(files[k]), RefusalBox::shown, failures);
        if (outcome == LoadOutcome::cancelled) break;  // the user stopped the loading
        if (outcome == LoadOutcome::added) ++added;
    }
    return added;
}

float command_line_section_position(const ModelStore& store, std::int32_t axis, const std::optional<float>& given) {
    const int c = section_position_component(axis);
    if (c < 0) return given.value_or(0.0f);
    if (!given) return store.sel_centre[c];
    const PositionRange range = section_position_range(store, axis);
    const float v = *given;
    return v > range.hi ? range.hi : (v < range.lo ? range.lo : v);
}

void apply_command_line_settings(const Options& options, const ModelStore& store, Analyses& analyses,
                                 ViewSettings& settings) {
    settings = options.settings;
    // With no file there is no range to clamp into, so the given position is stored unchanged and
    // no analysis runs.
    if (store.file_count == 0) {
        if (options.section_position) settings.section_position = *options.section_position;
        return;
    }
    // Clearing the done flags makes refresh_analysis compute the draft colours again for every
    // file.
    if (settings.draft_axis != DRAFT_NONE) analyses.draft.done.fill(false);
    if (settings.section_axis != SECTION_NONE)
        settings.section_position =
            command_line_section_position(store, settings.section_axis, options.section_position);
    refresh_analysis(store, analyses, settings);
}

}  // namespace kelto
