/*
 * Pure helpers for the shell's file lists: push_recent_file rebuilds the recent list with one path
 * in front, and the extension checks keep or drop paths by their names.
 */
#include "app/file_lists.h"

#include "model/mesh_formats.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>

namespace kelto {

// Example: list {b, a, b} with path a gives {a, b}, since the new path goes in first and its older
// copy then counts as a duplicate; an empty path only drops duplicates and blanks.
std::vector<std::string> push_recent_file(const std::vector<std::string>& list, const std::string& path) {
    std::vector<std::string> out;
    if (!path.empty()) out.push_back(path);
    for (const std::string& entry : list) {
        if (out.size() == RECENT_FILE_COUNT) break;
        if (!entry.empty() && std::find(out.begin(), out.end(), entry) == out.end()) out.push_back(entry);
    }
    return out;
}

bool has_stl_extension(const std::string& path) {
    constexpr std::string_view stl = ".stl";
    const std::size_t slash = path.rfind('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    // Example: "x/.stl" has its slash at 1, so name is 2 and size 6 < 7 gives false; only '/'
    // counts as a separator, and only the path's characters are lowered before comparing.
    if (path.size() < name + stl.size() + 1) return false;  // a name, not just ".stl"
    return std::equal(stl.begin(), stl.end(), path.end() - static_cast<std::ptrdiff_t>(stl.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

std::vector<std::string> dropped_mesh_files(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    std::copy_if(paths.begin(), paths.end(), std::back_inserter(out),
                 [](const std::string& path) { return has_mesh_extension(path); });
    return out;
}

}  // namespace kelto
