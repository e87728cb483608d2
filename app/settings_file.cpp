/*
 * Locates the per-user settings file from XDG_CONFIG_HOME or HOME, and reads and writes its bytes
 * with POSIX calls. Reading opens the file without following a link and accepts only a regular
 * file within MAX_SETTINGS_BYTES. Writing makes the missing parent folders, then hands the bytes
 * to write_file_whole. An empty path, which settings_file_path returns when it finds no absolute
 * folder, makes both reading and writing fail.
 */
#include "app/settings_file.h"

#include "model/output_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelto {
namespace {

// A null or relative folder counts as unset, so a relative XDG_CONFIG_HOME falls back to HOME.
bool absolute(const char* folder) { return folder && folder[0] == '/'; }

// Makes every missing folder of `path`'s parent, private to the user; false when one cannot be
// made or is not a folder.
bool make_parent_folders(const std::string& path) {
    // The search starts at index 1 to skip the root's slash, and each prefix ending at a slash is
    // one folder: "/a/b/c.conf" tries "/a", then "/a/b". EEXIST is accepted, so the final stat
    // checks that the parent really is a folder.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return ::stat(path.substr(0, path.rfind('/')).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string settings_file_path(const char* config_home, const char* home) {
    const auto without_trailing_slashes = [](std::string folder) {
        while (!folder.empty() && folder.back() == '/') folder.pop_back();
        return folder;
    };
    std::string folder;
    // Trailing slashes are stripped so that "/x/" gives "/x/…" rather than "/x//…".
    if (absolute(config_home)) folder = without_trailing_slashes(config_home);
    else if (absolute(home)) folder = without_trailing_slashes(home) + "/.config";
    else return std::string();
    return folder + "/" + SETTINGS_FILE_FOLDER + "/" + SETTINGS_FILE_NAME;
}

std::string settings_file_path() { return settings_file_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")); }

std::optional<std::string> read_settings_bytes(const std::string& path) {
    if (path.empty()) return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // A missing file reads as empty, meaning nothing stored yet. Any other failure, including
        // a link refused by O_NOFOLLOW, makes the settings unusable.
        if (errno == ENOENT) return std::string();  // not written yet
        return std::nullopt;
    }
    std::optional<std::string> bytes;
    struct stat st {};
    // A file that is not regular, or is too large by fstat, leaves bytes unset, so nullopt is
    // returned.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= MAX_SETTINGS_BYTES) {
        bytes.emplace();
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            // The size is checked again while reading, because the file may grow after fstat; a
            // read error also discards everything read so far.
            if (n < 0 || bytes->size() + static_cast<std::size_t>(n) > MAX_SETTINGS_BYTES) {
                bytes.reset();
                break;
            }
            if (n == 0) break;
            bytes->append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return bytes;
}

bool write_settings_bytes(const std::string& path, std::string_view bytes) {
    if (path.empty() || !writable_target(path)) return false;
    if (!make_parent_folders(path)) return false;
    std::string error;
    return write_file_whole(path, bytes, error);
}

}  // namespace kelto
