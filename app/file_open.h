// The Open command and the first-run sample: the remembered folder ("Settings"/"LastPath" in the
// per-user settings of "Corvane Software"/"Kelto v0.8"), the recent-file list beside it
// ("Settings"/"RecentFiles"), the open dialog (one or several mesh files), and what follows a chosen, dropped
// or recent file — the store emptied when it held nothing, the folder remembered, the file added
// (the load-failure box when refused), draft colours and the section computed for it, the
// camera re-fitted and everything rebuilt.
//
// The folder is written before the file is read, so it changes even when the read fails. Only
// the settings file itself is read (no fallback files, app/settings_file.h); when it is not a
// regular file itself (a FIFO, a device, a link) it is neither read nor written and the
// remembered folder is empty. The recent-file list is read at most RECENT_FILE_COUNT long. The
// chooser is a seam: tests pass the path instead of showing the dialog, and with
// KELTO_NONINTERACTIVE=1 the dialog never opens. UI thread only.
#pragma once

#include "app/load_path.h"
#include "platform/language.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace kelto {

class CChildView;
struct ModelStore;

inline constexpr const char* SETTINGS_ORGANISATION = "Corvane Software";
inline constexpr const char* SETTINGS_APPLICATION = "Kelto v0.8";
inline constexpr const char* SETTINGS_SECTION = "Settings";
inline constexpr const char* SETTINGS_LAST_PATH = "LastPath";
inline constexpr const char* SETTINGS_RECENT_FILES = "RecentFiles";
inline constexpr const char* SETTINGS_WHEEL_FORWARD_ZOOMS_OUT = "WheelForwardZoomsOut";
inline constexpr const char* SETTINGS_CAVITY_PRESSURE = "CavityPressure";
// The open dialog's filters: every mesh format first, then each on its own.
inline constexpr const char* MESH_FILE_FILTERS =
    "Mesh Files (*.stl *.obj *.ply *.off *.3mf);;STL Files (*.stl);;OBJ Files (*.obj);;PLY Files (*.ply);;"
    "OFF Files (*.off);;3MF Files (*.3mf)";

// The remembered folder ("" when never written).
std::string read_last_path();
void write_last_path(const std::string& folder);

// The recent-file list, newest first (empty when never written).
std::vector<std::string> read_recent_files();
void write_recent_files(const std::vector<std::string>& paths);

// The wheel's direction (設定): true when forward rotation zooms out, the older way (false when
// never written).
bool read_wheel_forward_zooms_out();
void write_wheel_forward_zooms_out(bool on);

// The language saved for the next start (設定; read without the toolkit by app/language_setting.h).
void write_language_choice(LanguageChoice choice);
// The cavity pressure of the clamp force (投影面積), in MPa (the default when never written, or
// when what is kept is no pressure above 0).
double read_cavity_pressure();
void write_cavity_pressure(double mpa);

// Asks for STL files starting in `start_folder`; none when cancelled.
using FileChooser = std::function<std::vector<std::string>(const std::string& start_folder)>;
// A chooser of one file at most (nullopt when cancelled).
using SingleFileChooser = std::function<std::optional<std::string>(const std::string& start_folder)>;
FileChooser many_from_single(SingleFileChooser chooser);

// The platform's open dialog owned by `owner`, where several files may be chosen at once; never
// opens (none) with KELTO_NONINTERACTIVE=1.
FileChooser dialog_file_chooser(QWidget* owner);

// The Open command's question: the chooser started in the remembered folder (else the root; the
// home folder while the remembered one is the sample's, as the first run leaves it).
std::vector<std::string> choose_stl_files(const FileChooser& chooser);

// Removes `path` from the recent-file list, or every entry when `path` is empty.
void forget_recent_file(const std::string& path);

// Files opened from the command line (or by a file manager through it) go first in the
// recent-file list, the last named first.
void remember_recent_files(const std::vector<std::string>& paths);

// What follows a chosen, dropped or recent file (an absolute path). The view only redraws while
// the file is read. A file added and drawn goes first in the recent-file list; one the view
// gives up because the device cannot hold it is `refused` and stays out of it.
LoadOutcome open_stl_file(CChildView& view, const std::string& path);

// Where the sample part lies: sample/sample-part.stl next to the executable (the build tree), else
// share/kelto/sample/sample-part.stl beside its bin folder (an installed program).
std::string sample_model_path();

// The first-run sample: added (and its folder remembered) only when it exists and no folder has
// been remembered yet. True when it was added; a refusal shows no box of its own.
bool load_first_run_sample(ModelStore& store, const std::string& sample_path);

}  // namespace kelto
