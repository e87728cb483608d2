// The scene the viewer starts with: the files named on the command line added to the store in
// order, the options' view settings, and the draft colours and section outline the Draft and
// Section commands would have computed for them. Pure logic over the store, no window, no GPU.
//
// A file that add_file refuses shows the load-failure box; a file error shows its message; both
// go on with the next file; a read the user cancels ends the loading there. A section position given with the axis is clamped into the
// selected files' range along the axis, as the section position box does; without one the
// plane goes through the centre of the loaded bounds. With no file loaded only the settings
// change.
#pragma once

#include "app/load_path.h"
#include "app/options.h"
#include "model/view_settings.h"
#include "model/model_store.h"

#include <optional>
#include <string>
#include <vector>

namespace kelto {

// A path named on the command line as the store takes it: made absolute and lexically normal
// ("." and ".." removed), as the open dialog's paths are — where that text opens the very file
// the system opens for the argument. Where it does not (a ".." after a link), the absolute form
// as the system resolves it; where that is too long for the system, the argument as given.
std::string command_line_path(const std::string& arg);

// Whether the store holds a facet whose three vertices are all finite: a picture of a store
// without one would show nothing of the part.
bool has_drawable_facet(const ModelStore& store);

// Adds every file in order; returns how many were added. Files that do not load are appended to
// `failures` when one is given. Once the store holds as many files as it can, the files left
// over get one box between them (how many, from which one on), not one each.
int add_command_line_files(ModelStore& store, const std::vector<std::string>& files,
                           std::vector<LoadFailure>* failures = nullptr);

// The box of the files left over when the store is full: `count` of them, the first `first`.
std::string files_beyond_limit_message(std::size_t count, const std::string& first);

// The section position for `axis`: `given` clamped into the selected files' range along the
// axis, or the centre of that range when nothing is given.
float command_line_section_position(const ModelStore& store, std::int32_t axis, const std::optional<float>& given);

// Sets `settings` from the options and computes the draft colours and the section.
void apply_command_line_settings(const Options& options, const ModelStore& store, Analyses& analyses,
                                 ViewSettings& settings);

}  // namespace kelto
