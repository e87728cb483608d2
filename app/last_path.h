// The remembered folder of the Open command: the folder of a chosen file, and where the next open
// dialog starts. Paths are '/'-separated (no backslash on this platform). Pure, no toolkit.
#pragma once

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

}  // namespace kelto
