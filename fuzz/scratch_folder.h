// A harness's private folder for the files it writes, made on first use under the system's
// temporary folder and removed when the process ends. The path is never destroyed, so the exit
// handler still has it after the statics are gone.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace kelto::fuzz {

inline const std::filesystem::path& scratch() {
    static const std::filesystem::path* dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelto-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        auto* path = new std::filesystem::path(pattern);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*dir, ec);
        });
        return path;
    }();
    return *dir;
}

}  // namespace kelto::fuzz
