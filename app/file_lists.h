// The file lists of the desktop shell: the recent-file list of the application menu (the last
// RECENT_FILE_COUNT paths opened, newest first, each once) and the STL files among the paths
// dropped on the window. Pure, no toolkit.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kelto {

inline constexpr std::size_t RECENT_FILE_COUNT = 8;

// `path` put first: an earlier entry of it removed, empty entries dropped, the list cut to
// RECENT_FILE_COUNT.
std::vector<std::string> push_recent_file(const std::vector<std::string>& list, const std::string& path);

// True when `path` names an STL file by its extension (".stl" in any case).
bool has_stl_extension(const std::string& path);

// The mesh files among the dropped local paths (by extension: .stl, .obj, .ply, .off, .3mf in any
// case), in their order; the rest is ignored.
std::vector<std::string> dropped_mesh_files(const std::vector<std::string>& paths);

}  // namespace kelto
