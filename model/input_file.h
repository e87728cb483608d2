// InputFile: one regular file opened for one read, as a ByteSource.
//
// Only regular files are read: the file is opened without blocking (a FIFO without a writer
// cannot hang the open) and checked with fstat; anything else — a folder, a FIFO, a device —
// fails with FileOpenError, as does a file that cannot be opened, naming the file and the
// reason. The size is fixed at the open. Bytes are read with pread into the caller's buffers and
// nothing is mapped, so a file that shrinks during the read ends in FileEndError, never in a
// signal, and one that grows is read to the size it had when opened. Not copyable.
#pragma once

#include "model/text_lines.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelto {

// The reason given for anything that is not a regular file.
inline constexpr const char* NOT_A_REGULAR_FILE = "通常のファイルではありません。";

class InputFile final : public ByteSource {
public:
    explicit InputFile(const std::string& path);
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::uint64_t size() const override { return size_; }
    void read(std::uint64_t offset, void* out, std::size_t n) const override;

private:
    std::uint64_t size_ = 0;
    int fd_ = -1;
};

}  // namespace kelto
