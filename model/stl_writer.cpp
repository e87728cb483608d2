/*
 * Writes facets as a binary STL file by building it in a new temporary file in the destination's
 * folder, then renaming it over the destination. Records are gathered in a buffer of about 1 MiB
 * and written out each time it fills. The temporary file is synced and closed before the rename,
 * and it is unlinked on every failure.
 */
#include "model/stl_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelto {
namespace {

// An 80-byte header, then a 32-bit count, then 50-byte records of 12 floats (48 bytes) and two
// attribute bytes.
constexpr std::size_t HEADER_BYTES = 80;
constexpr std::size_t RECORD_BYTES = 50;
constexpr std::size_t FLOATS = 18;

// Retries partial writes and EINTR; on failure errno is left for fail(errno).
bool write_all(int fd, const unsigned char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// umask can only be read by setting it, so it is set to 0 and restored at once.
mode_t creation_mask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// "a.stl" gives ".", "/a.stl" gives "/", "d/a.stl" gives "d".
std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool write_binary_stl(const std::string& path, const float* facets, std::int64_t facet_count,
                      const std::string& header, std::string& error) {
    // The count field holds 32 bits.
    if (facet_count < 0 || facet_count > 0xFFFFFFFFll) {
        error = "too many facets for a binary STL file";
        return false;
    }
    struct stat st {};
    // A failing stat, as for a file not yet made, goes on.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = "not a regular file";
        return false;
    }
    std::string temp = folder_of(path) + "/.kelto-XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    temp = name.data();
    const auto fail = [&](int err) {
        error = std::strerror(err);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    };
    // mkstemp makes the file for its owner alone; the STL gets the mode a new file gets.
    if (::fchmod(fd, 0666 & ~creation_mask()) != 0) return fail(errno);

    std::vector<unsigned char> buffer;
    buffer.reserve(1 << 20);
    unsigned char head[HEADER_BYTES + 4] = {};
    std::memcpy(head, header.data(), std::min(header.size(), HEADER_BYTES));
    const auto count = static_cast<std::uint32_t>(facet_count);
    std::memcpy(head + HEADER_BYTES, &count, 4);  // little-endian on every machine Kelto runs on
    buffer.insert(buffer.end(), head, head + sizeof head);
    for (std::int64_t f = 0; f < facet_count; ++f) {
        const float* p = facets + static_cast<std::size_t>(f) * FLOATS;
        // Normal p[3..5], then corners p[0..2], p[6..8], p[12..14]; p[9..11] and p[15..17] are not
        // written.
        float record[12] = {p[3], p[4], p[5], p[0], p[1], p[2], p[6], p[7], p[8], p[12], p[13], p[14]};
        unsigned char bytes[RECORD_BYTES] = {};
        std::memcpy(bytes, record, sizeof record);
        buffer.insert(buffer.end(), bytes, bytes + RECORD_BYTES);
        if (buffer.size() >= (1 << 20)) {
            if (!write_all(fd, buffer.data(), buffer.size())) return fail(errno);
            buffer.clear();
        }
    }
    if (!write_all(fd, buffer.data(), buffer.size())) return fail(errno);
    if (::fsync(fd) != 0) return fail(errno);
    // Not fail(): after close the descriptor must not be closed again.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        error = std::strerror(err);
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        error = std::strerror(err);
        return false;
    }
    return true;
}

}  // namespace kelto
