// MappedFile: the whole content of one file, read-only, for the length of one read.
//
// A regular file is mapped into memory (no copy, pages come in as they are touched); anything
// else that opens (a pipe, a device) is read into a buffer. Opening fails with FileOpenError,
// naming the file and the reason. Not copyable; the bytes live as long as the object.
// copy_out() reads a range through the file itself rather than the mapping: for one sequential
// pass over a large file, copying into a small reused buffer is cheaper than touching
// hundreds of megabytes of mapped pages.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kelto {

class MappedFile {
public:
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }
    const std::string& path() const { return path_; }
    // Asks for the whole mapping to be read in at once, ahead of passes over all of it.
    void populate() const;
    // Copies bytes [offset, offset + n) out; the range must lie within size().
    void copy_out(std::size_t offset, void* out, std::size_t n) const;

private:
    std::string path_;
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    int fd_ = -1;
    void* mapping_ = nullptr;  // non-null when data_ is a mapping of the file
    std::vector<unsigned char> buffer_;
};

}  // namespace kelto
