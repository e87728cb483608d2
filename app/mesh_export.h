// Saving one loaded file as a mesh file (binary STL, binary PLY, OBJ or 3MF by the name's
// extension), with the draft colours the view shows when a draft direction is set: the colours
// of the pull direction, or of its reverse with draft-inverse on, trapped facets in the release
// check's magenta while that check is on. Shared by `kelto --export OUT IN` and the window's
// 名前を付けて保存…. While the thickness map is on, its colours (in `analyses`) are written
// instead, as the view shows them. Pure logic over the store, no window.
//
// A name that is the file being saved (the same file on disk) is refused: the source is never
// written over. The file is written whole beside its name and renamed into place.
#pragma once

#include "app/options.h"
#include "model/model_store.h"
#include "scene/analyses.h"
#include "model/view_settings.h"
#include "scene/analyses.h"

#include <string>

namespace kelto {

// Writes file `file` of the store to `out`; false with the reason in `error`.
bool export_mesh(const ModelStore& store, const Analyses& analyses, int file, const ViewSettings& settings, const std::string& out,
                 std::string& error);

// `kelto --export OUT IN`: loads IN (its messages on stderr), colours it for --draft or
// --thickness (the thickness colours when both are given, as the view shows them), writes OUT.
// Exit code 0 when OUT was written, 1 otherwise.
int run_export(const Options& options);

}  // namespace kelto
