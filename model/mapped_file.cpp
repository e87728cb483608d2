/*
 * Holds a whole file's bytes either as a private read-only mapping of a regular file or as a
 * buffer filled by read to end of file. The buffer is used for other kinds of file and where
 * mapping fails. With a mapping the descriptor stays open so copy_out reads through pread; without
 * one copy_out copies from the buffer.
 */
#include "model/mapped_file.h"

#include "platform/ui.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelto {
namespace {

[[noreturn]] void throw_open_error(const std::string& path, int error) {
    throw FileOpenError(path + "\nファイルを開けませんでした。(" + std::strerror(error) + ")");
}

// Closes the descriptor on every throwing path of the constructor; release hands it over to fd_
// only once the mapping has succeeded.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

}  // namespace

MappedFile::MappedFile(const std::string& path) : path_(path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) throw_open_error(path, errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw_open_error(path, errno);
    if (S_ISDIR(st.st_mode)) throw_open_error(path, EISDIR);

    if (S_ISREG(st.st_mode)) {
        size_ = static_cast<std::size_t>(st.st_size);
        // An empty regular file keeps size 0 and no mapping, since mmap cannot map zero bytes.
        if (size_ == 0) return;
        void* m = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd.get(), 0);
        if (m != MAP_FAILED) {
            mapping_ = m;
            data_ = static_cast<const unsigned char*>(m);
            fd_ = fd.release();  // kept for copy_out
            return;
        }
        size_ = 0;  // some file systems cannot map: read it instead
    }

    std::size_t used = 0;
    // One byte over the stat size lets a file read in full reach its end without a resize: for a
    // 100-byte file the buffer is 101 bytes, the first read returns 100, the next returns 0. Other
    // files start at 64 KiB and double.
    buffer_.resize(S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) + 1 : 1 << 16);
    for (;;) {
        if (used == buffer_.size()) buffer_.resize(buffer_.size() * 2);
        const ssize_t got = ::read(fd.get(), buffer_.data() + used, buffer_.size() - used);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw_open_error(path, errno);
        }
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
    }
    buffer_.resize(used);
    data_ = buffer_.data();
    size_ = used;
}

MappedFile::~MappedFile() {
    if (mapping_) ::munmap(mapping_, size_);
    if (fd_ >= 0) ::close(fd_);
}

void MappedFile::populate() const {
#ifdef MADV_POPULATE_READ
    if (mapping_) ::madvise(mapping_, size_, MADV_POPULATE_READ);
#endif
}

void MappedFile::copy_out(std::size_t offset, void* out, std::size_t n) const {
    // With no descriptor kept, the bytes are in memory and are copied directly. Otherwise pread is
    // used, so a range past the file's current end raises FileEndError without touching the
    // mapping.
    if (fd_ < 0) {
        std::memcpy(out, data_ + offset, n);
        return;
    }
    auto* dst = static_cast<unsigned char*>(out);
    while (n > 0) {
        const ssize_t got = ::pread(fd_, dst, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0)
            throw FileOpenError(path_ + "\nファイルを読み込めませんでした。(" +
                                std::strerror(errno) + ")");
        if (got == 0) throw FileEndError(path_ + "\nファイルが途中で終わっています。");
        dst += got;
        offset += static_cast<std::size_t>(got);
        n -= static_cast<std::size_t>(got);
    }
}

}  // namespace kelto
