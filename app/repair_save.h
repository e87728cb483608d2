// The 修復して保存… command: the current file mended (scene/health_repair.h) and written as
// binary STL to a file the user names. The dialog proposes NAME-repaired.stl beside the file; a
// name without an extension gets .stl; the loaded file itself is written over only when the user
// says so in a second question (never without one, and never while boxes are not shown). What was
// done goes to the status bar; a file that cannot be written gets a message box. Pure logic over
// the store and the Ui seam: the dialogs are seams that tests replace.
#pragma once

#include "app/section_export.h"
#include "scene/health_repair.h"

#include <functional>
#include <string>

namespace kelto {

struct ModelStore;
class Ui;

// Asks whether the loaded file `path` may be written over; false when not.
using OverwriteQuestion = std::function<bool(const std::string& path)>;

// The name the dialog proposes for `path`: the same folder, the stem with "-repaired", ".stl".
std::string repaired_file_name(const std::string& path);

// The status bar's report of a repair written to `path` with `count` facets.
std::string repair_report_text(const RepairSummary& summary, const std::string& path, std::int64_t count);

// With a current file: mends it, asks for the name and writes it. True when a file was written.
bool repair_save_command(const ModelStore& store, const SaveChooser& chooser, const OverwriteQuestion& overwrite,
                         Ui& ui);

// The message box text for a repaired file that could not be written.
std::string repair_save_failure(const std::string& path, const std::string& reason);

}  // namespace kelto
