// The 名前を付けて保存… command: the current file saved as a mesh file (binary STL, binary PLY,
// OBJ or 3MF by the extension chosen), with the draft colours the view shows while a draft
// direction is set (app/mesh_export.h). The dialog is a seam: tests pass the path instead, and
// with KELTO_NONINTERACTIVE=1 it never opens. A name without a known extension gets the chosen
// filter's; the loaded file itself is never written over; a file that cannot be written gets a
// message box.
#pragma once

#include "app/section_export.h"
#include "model/view_settings.h"

#include <string>

class QWidget;

namespace kelto {

struct ModelStore;
struct Analyses;
class Ui;

// The platform's save dialog owned by `owner`, starting at `start` (the current file's folder
// and name, as a PLY file); never opens (nullopt) with KELTO_NONINTERACTIVE=1.
SaveChooser dialog_mesh_save_chooser(QWidget* owner);

// With a current file: asks for the name and writes the file. True when a file was written.
// While the thickness map is on, the file carries its colours (from `analyses`).
bool mesh_save_command(const ModelStore& store, const ViewSettings& settings, const SaveChooser& chooser, Ui& ui,
                       const Analyses* analyses = nullptr);

// The message box text for a mesh file that could not be written.
std::string mesh_save_failure(const std::string& path, const std::string& reason);

}  // namespace kelto
