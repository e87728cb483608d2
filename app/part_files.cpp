/*
 * Collects the files the check command reads. is_part_file matches a path's extension, in any
 * case, against PART_EXTENSIONS. find_part_files takes each named file directly and walks each
 * named folder recursively, sorting its matches. One set of absolute, normal paths spans all
 * arguments, so a file reached twice is kept once, under the path it was first found by. A missing
 * path or a folder walk that fails is recorded as a failure and the other paths still go on.
 */
#include "app/part_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>

namespace kelto {
namespace {

namespace fs = std::filesystem;

// The extensions of the formats Kelto reads, in lower case.
constexpr std::array<const char*, 1> PART_EXTENSIONS{".stl"};

}  // namespace

bool is_part_file(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    // Lower-cased first, so "PART.STL" matches ".stl".
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return std::any_of(PART_EXTENSIONS.begin(), PART_EXTENSIONS.end(), [&](const char* e) { return ext == e; });
}

FoundFiles find_part_files(const std::vector<std::string>& paths) {
    FoundFiles found;
    std::set<std::string> seen;  // by absolute, normal path
    auto take = [&](const std::string& path) {
        std::error_code ec;
        const fs::path absolute = fs::absolute(path, ec);
        // The key is lexical, so "a/./b.stl" and "a/b.stl" match but links are not resolved; if no
        // absolute path can be made, the path as given is the key.
        if (seen.insert(ec ? path : absolute.lexically_normal().string()).second) found.files.push_back(path);
    };
    for (const std::string& path : paths) {
        std::error_code ec;
        // Any error reading the status leaves a status that does not exist, so it is reported as
        // no such file or folder.
        const fs::file_status status = fs::status(path, ec);
        if (!fs::exists(status)) {
            found.failures.push_back({path, "no such file or folder"});
            continue;
        }
        // A named file with another extension is skipped without a failure.
        if (!fs::is_directory(status)) {
            if (is_part_file(path)) take(path);
            continue;
        }
        std::vector<std::string> inside;
        fs::recursive_directory_iterator it(path, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            std::error_code type_ec;
            // A folder whose name ends in ".stl" is not taken; if its type cannot be read,
            // is_directory gives false and the entry is kept.
            if (is_part_file(it->path().string()) && !it->is_directory(type_ec)) inside.push_back(it->path().string());
        }
        // A walk that stops partway still keeps the files it found before the error.
        if (ec) found.failures.push_back({path, "cannot read the folder: " + ec.message()});
        std::sort(inside.begin(), inside.end());
        for (const std::string& file : inside) take(file);
    }
    return found;
}

}  // namespace kelto
