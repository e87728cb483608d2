// The STL reader: binary and UTF-16LE text files into the model store's shared arrays.
//
// A function over an opened file and the store; it talks to the user only through the Ui seam
// (message box, progress indicator). Raises FileOpenError / FileEndError for the two file
// errors; returns false for every other failure, leaving file_count and total_facets unchanged.
// A binary count that needs more bytes than the file holds raises FileEndError before any array
// is sized, so a lying header cannot make the store allocate. After any failure the per-facet
// arrays are cut back to total_facets; the slot's path and count keep what the read got to.
// The progress indicator is closed on every way out of a read, exceptions included.
#pragma once

#include <cstdint>
#include <string>

namespace kelto {

struct ModelStore;
class MappedFile;

inline constexpr std::uint32_t MAX_FILE_FACETS = 150'000'000;
inline constexpr std::uint32_t PROGRESS_MIN_FACETS = 100'001;
inline constexpr int READ_BLOCK_FACETS = 1000;
inline constexpr std::int64_t MIN_FILE_BYTES = 100;

// Entry point, called by ModelStore::add_file with index == store.file_count.
// Tells text from binary (the second line, in any case, contains "facet"), reads the file into
// slot `index` and shows the load progress for more than 100,000 facets. After any failure
// (false or a file error) the per-facet arrays hold exactly the store's total_facets again.
bool read_stl(ModelStore& store, int index, const std::string& path);

// The two readers; each starts from the beginning of the opened file.
bool read_stl_ascii(ModelStore& store, int index, const MappedFile& file);
bool read_stl_binary(ModelStore& store, int index, const MappedFile& file);

// The message box of a file too short to be an STL file.
inline constexpr const char* STL_READ_FAILED_MESSAGE = "STLファイルの読み込みに失敗しました。";

}  // namespace kelto
