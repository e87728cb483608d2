// Which files `kelto check` takes: every part file named, and every one found under a named
// folder, recursively. The file-name filter lives here alone, so a new mesh format Kelto learns
// to read is one more line in it.
//
// Order: the named paths in their order; a folder's files sorted by path, so every run lists
// the same files in the same order. A file found twice is taken once. Links to folders are not
// followed (no loops); links to files are. A named path that does not exist, and a folder that
// cannot be read, come back as failures with their reason.
#pragma once

#include <string>
#include <vector>

namespace kelto {

// Whether the file name is one of a part Kelto reads: ".stl" in any case.
bool is_part_file(const std::string& path);

struct FoundFiles {
    std::vector<std::string> files;  // as found: a folder's path joined with the path inside it
    struct Failure {
        std::string path, reason;
    };
    std::vector<Failure> failures;
};

FoundFiles find_part_files(const std::vector<std::string>& paths);

}  // namespace kelto
