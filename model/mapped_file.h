// MappedFile: the whole content of one file, read-only, for the length of one read.
//
// A regular file is mapped into memory (no copy); anything else that opens (a pipe, a device)
// is read into a buffer. Opening fails with FileOpenError, naming the file and the reason.
// Not copyable; the bytes live as long as the object.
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

private:
    std::string path_;
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    void* mapping_ = nullptr;  // non-null when data_ is a mapping of the file
    std::vector<unsigned char> buffer_;
};

}  // namespace kelto
