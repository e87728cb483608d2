// The STL reader: binary and UTF-16LE text files into the model store's shared arrays.
//
// A function over an opened file and the store; it talks to the user only through the Ui seam
// (message box, progress indicator). Raises FileOpenError / FileEndError for the two file
// errors; returns false for every other failure, leaving file_count and total_facets unchanged.
#pragma once

#include <cstdint>
#include <string>

namespace kelto {

struct ModelStore;

inline constexpr std::uint32_t MAX_FILE_FACETS = 150'000'000;
inline constexpr std::uint32_t PROGRESS_MIN_FACETS = 100'001;
inline constexpr int READ_BLOCK_FACETS = 1000;
inline constexpr std::int64_t MIN_FILE_BYTES = 100;

// Entry point, called by ModelStore::add_file with index == store.file_count.
bool read_stl(ModelStore& store, int index, const std::string& path);

}  // namespace kelto
