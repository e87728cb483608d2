#include "model/output_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace kelto {
namespace {

// The folder part of `path` ("." for a bare name) and the name part.
std::string folder_part(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_part(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new, empty temporary file beside the target, opened for writing; -1 with errno set.
int create_temporary(const std::string& folder, const std::string& name, std::string& temporary) {
    static std::mt19937_64 random(std::random_device{}() ^ static_cast<std::uint64_t>(::getpid()));
    constexpr char DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // Short enough that a name near the system's limit still leaves room for the suffix.
    const std::string stem = (name.size() > 200 ? name.substr(0, 200) : name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix(8, '0');
        for (char& c : suffix) c = DIGITS[random() % 36];
        temporary = folder + "/." + stem + ".kelto-" + suffix;
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool fail(std::string& error, int code) {
    error = std::strerror(code);
    return false;
}

}  // namespace

bool writable_target(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

bool write_file_whole(const std::string& path, std::string_view bytes, std::string& error) {
    struct stat old {};
    const bool replacing = ::lstat(path.c_str(), &old) == 0;
    if (!replacing && errno != ENOENT) return fail(error, errno);
    if (replacing && !S_ISREG(old.st_mode)) {
        error = NOT_A_REGULAR_FILE_REASON;
        return false;
    }
    std::string temporary;
    const int fd = create_temporary(folder_part(path), name_part(path), temporary);
    if (fd < 0) return fail(error, errno);

    int failure = 0;
    if (replacing && ::fchmod(fd, old.st_mode & 07777) != 0) failure = errno;
    for (std::size_t done = 0; done < bytes.size() && failure == 0;) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) failure = n < 0 ? errno : ENOSPC;
        else done += static_cast<std::size_t>(n);
    }
    if (failure == 0 && ::fsync(fd) != 0) failure = errno;
    if (::close(fd) != 0 && failure == 0) failure = errno;
    // The target is looked at once more right before it is replaced: whatever else came to lie
    // there in the meantime is left alone.
    if (failure == 0 && !writable_target(path)) {
        ::unlink(temporary.c_str());
        error = NOT_A_REGULAR_FILE_REASON;
        return false;
    }
    if (failure == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) failure = errno;
    if (failure == 0) return true;
    ::unlink(temporary.c_str());
    return fail(error, failure);
}

}  // namespace kelto
