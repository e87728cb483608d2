// Writing a file whole or not at all: the pictures, the section drawings and the settings.
//
// The bytes go to a new temporary file in the target's own folder (created without following
// links, never over an existing entry); only after every write, the flush to the disk and the
// close have succeeded does a rename put it in the target's place. On any failure the temporary
// file is removed and the target is exactly as it was, so a full disk or a write error never
// costs the file that was there.
// Only a regular file or a path that names nothing is replaced. Anything else the path names — a
// folder, a FIFO, a device, a socket, a symbolic link (whatever it points to) — is refused
// before anything is opened and left untouched; the rename replaces the folder's entry itself,
// so a link swapped in at the last moment is replaced, never followed. A replaced file keeps its
// permission bits; a new one gets 0666 less the umask.
// Limits: the target's folder must exist and be writable (the temporary file lives there).
#pragma once

#include <string>
#include <string_view>

namespace kelto {

// The reason given for a target that is neither a regular file nor missing.
inline constexpr const char* NOT_A_REGULAR_FILE_REASON = "not a regular file";

// Replaces (or creates) `path` with `bytes`. False with the reason in `error` (the system's
// text, or NOT_A_REGULAR_FILE_REASON) when it could not.
bool write_file_whole(const std::string& path, std::string_view bytes, std::string& error);

// Whether `path` may be written by write_file_whole: it names a regular file (not through a
// link) or nothing at all.
bool writable_target(const std::string& path);

}  // namespace kelto
