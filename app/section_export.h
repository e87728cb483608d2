// The 断面出力 command: the current section saved as a drawing (SVG or DXF by the extension
// chosen) through a save dialog. The dialog is a seam: tests pass the path instead, and with
// KELTO_NONINTERACTIVE=1 it never opens. A file that cannot be written gets a message box.
#pragma once

#include "model/view_settings.h"

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace kelto {

struct ModelStore;
struct SectionResult;
class Ui;

// Asks for the drawing's file name, proposing `proposed` (a path: the folder to start in and a
// file name); nullopt when cancelled.
using SaveChooser = std::function<std::optional<std::string>(const std::string& proposed)>;

// The platform's save dialog owned by `owner` (SVG and DXF filters; a name without either
// extension gets the chosen filter's); never opens (nullopt) with KELTO_NONINTERACTIVE=1.
SaveChooser dialog_save_chooser(QWidget* owner);

// With a section on: asks for the file (proposing, in the remembered folder, a name after the
// current file, the plane and the position) and writes the drawing of the store's current cut.
// True when a file was written.
bool section_export_command(const ModelStore& store, const SectionResult& section, const ViewSettings& settings, const SaveChooser& chooser,
                            Ui& ui);

// The message box text for a drawing that could not be written.
std::string section_export_failure(const std::string& path, const std::string& reason);

}  // namespace kelto
