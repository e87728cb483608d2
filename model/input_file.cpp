/*
 * Opens one regular file without blocking and serves reads of byte ranges from it with pread,
 * looping until each range is filled. The constructor fixes the size from fstat and closes the
 * descriptor itself before throwing for a file that is not regular, since no destructor runs for a
 * constructor that throws.
 */
#include "model/input_file.h"

#include "platform/ui.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelto {
namespace {

[[noreturn]] void throw_open_error(const std::string& path, const std::string& reason) {
    throw FileOpenError(path + "\nファイルを開けませんでした。(" + reason + ")");
}

}  // namespace

InputFile::InputFile(const std::string& path) : ByteSource(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) throw_open_error(path, std::strerror(errno));
    struct stat st {};
    // errno is captured here, before close can overwrite it, so the error message names the fstat
    // failure.
    const int stat_error = ::fstat(fd_, &st) != 0 ? errno : 0;
    if (stat_error != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        throw_open_error(path, stat_error != 0 ? std::strerror(stat_error) : NOT_A_REGULAR_FILE);
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
}

InputFile::~InputFile() {
    ::close(fd_);
}

void InputFile::read(std::uint64_t offset, void* out, std::size_t n) const {
    auto* dst = static_cast<unsigned char*>(out);
    while (n > 0) {
        const ssize_t got = ::pread(fd_, dst, n, static_cast<off_t>(offset));
        // A short read is not an error: the loop advances offset and buffer and asks again for
        // what is left.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0)
            throw FileOpenError(path() + "\nファイルを読み込めませんでした。(" +
                                std::strerror(errno) + ")");
        if (got == 0) throw FileEndError(path() + "\nファイルが途中で終わっています。");
        dst += got;
        offset += static_cast<std::uint64_t>(got);
        n -= static_cast<std::size_t>(got);
    }
}

}  // namespace kelto
