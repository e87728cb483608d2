// The remembered folder of the Open command: the folder of a chosen file, and where the next open
// dialog starts; and whether the settings file it is kept in may be used. Paths are
// '/'-separated (no backslash on this platform). Pure, no toolkit.
#pragma once

#include "model/output_file.h"

#include <string>

namespace kelto {

// Everything before the last '/', or the empty text when there is none ("/a.stl" gives "").
inline std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Where the open dialog starts: the remembered folder when something exists there, else the root.
inline std::string open_start_folder(const std::string& last_path, bool last_path_exists) {
    return !last_path.empty() && last_path_exists ? last_path : std::string("/");
}

// Where the Open command's dialog starts: the user's home folder while the remembered folder is
// still the program's own sample folder (the first run remembers it), else as open_start_folder.
inline std::string open_dialog_folder(const std::string& last_path, bool last_path_exists,
                                      const std::string& sample_folder, const std::string& home) {
    if (!last_path.empty() && last_path == sample_folder && !home.empty()) return home;
    return open_start_folder(last_path, last_path_exists);
}

// The settings file may be read and written when it does not exist yet or is a regular file
// itself. Anything else — a FIFO, a device, a folder, or a link, whatever it points to — is never
// opened: the defaults stay in force and nothing is written through or over it.
inline bool settings_file_usable(const std::string& path) { return writable_target(path); }

}  // namespace kelto
