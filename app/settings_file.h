// The per-user settings file: where it lies and how its bytes are read and written, safely.
//
// Where: $XDG_CONFIG_HOME (when set to an absolute path), else $HOME/.config, then
// "Corvane Software/Kelto v0.8.conf" — one path, the same on every run, whether or not the
// folders exist yet (they are made, private to the user, when the file is first written).
// How: the file is opened without following a link and without blocking, and read only when it
// is a regular file; a link (whatever it points to), a FIFO, a device or a folder there makes the
// settings unusable: nothing is read from it and nothing is ever written through or over it.
// Writing goes through model/output_file.h: a temporary file beside it renamed over it, so a
// failed write keeps the old settings and a link swapped in meanwhile is replaced, never followed.
// Pure, no toolkit; the values themselves are read and written by the shell (app/file_open.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelto {

inline constexpr const char* SETTINGS_FILE_FOLDER = "Corvane Software";
inline constexpr const char* SETTINGS_FILE_NAME = "Kelto v0.8.conf";
// A settings file larger than this is not this program's: it is left unread and unwritten.
inline constexpr std::size_t MAX_SETTINGS_BYTES = 1 << 20;

// The settings file for these values of XDG_CONFIG_HOME and HOME (either may be null); empty
// when neither gives an absolute folder.
std::string settings_file_path(const char* config_home, const char* home);
// The same for this process's environment.
std::string settings_file_path();

// The file's bytes: empty when nothing is there yet, nullopt when the settings are unusable
// (no path, not a regular file, a link, unreadable, too large).
std::optional<std::string> read_settings_bytes(const std::string& path);

// Writes the bytes as the new settings file (its folders made first, mode 0700); false when the
// settings are unusable or the write failed, the old file then as it was.
bool write_settings_bytes(const std::string& path, std::string_view bytes);

}  // namespace kelto
