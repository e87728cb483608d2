// The STL reader: binary files and text files, written in 8-bit characters or as UTF-16LE, into
// the model store's shared arrays.
//
// A function over the bytes of a file and the store; it talks to the user only through the Ui
// seam (message box, progress indicator). Raises FileOpenError / FileEndError for the two file
// errors (a file that cannot be opened or is no regular file; one that ends before its last
// facet, also when it shrinks during the read); returns false for every other failure, leaving
// file_count and total_facets unchanged. A failure with a reason of its own (a file too short,
// a facet count beyond the limit, a number that cannot be read, no memory) is told through
// ModelStore::refuse, naming the file; the others (contents that are no STL file's) are left
// to the caller's one box. A binary count that needs more bytes than the file
// holds raises FileEndError before any array is sized, so a lying header cannot make the store
// allocate. A read that cannot get its memory shows "メモリが不足しています。" and returns false.
// After any failure the per-facet arrays are cut back to total_facets and their storage to what
// those facets need; the slot's path and count keep what the read got to.
// The progress indicator is closed on every way out of a read, exceptions included. A read the
// user cancels through it raises ReadCancelled, with the store as after any failure.
// A store that keeps no facets (ModelStore::keep_facets) is read the same way, with the same
// checks, messages, counts and bounds, but no facet is stored.
#pragma once

#include <cstdint>
#include <string>

namespace kelto {

struct ModelStore;
class ByteSource;

inline constexpr std::uint32_t MAX_FILE_FACETS = 150'000'000;
inline constexpr std::uint32_t PROGRESS_MIN_FACETS = 100'001;
inline constexpr int READ_BLOCK_FACETS = 1000;
inline constexpr std::int64_t MIN_FILE_BYTES = 100;

// Which text a file holds, if any.
enum class TextKind { none, eight_bit, utf16le };

// Decided from the first 64 kB alone, however large the file. 8-bit text: the file starts with
// "solid" in any case (after a UTF-8 byte-order mark, if any), "facet" in any case follows in
// those bytes, and its length is not exactly 84 + 50 x the count in bytes 80..83 (a binary file
// whose header starts with "solid"). Otherwise UTF-16LE text: those bytes read as UTF-16LE hold
// "facet" in any case. Otherwise binary.
TextKind text_kind(const ByteSource& file);

// Entry point, called by ModelStore::add_file with index == store.file_count.
// Tells text from binary (text_kind), reads the file into slot `index`, gathering the slot's
// bounds from the facets as they are read (set only when the read succeeds), and shows the load
// progress for more than 100,000 facets. After any failure (false or a file error) the
// per-facet arrays hold exactly the store's total_facets again.
bool read_stl(ModelStore& store, int index, const std::string& path);

// The readers; each starts from the beginning of the file. Both kinds of text follow the same
// rules (model/text_lines.h) and one grammar of white-space separated tokens, whatever the
// layout: solid [name] { facet normal N N N outer loop (vertex N N N) x3 endloop endfacet }
// [endsolid [name]], keywords in any case, as many solids as the file holds (all into the one
// file entry), the last endsolid optional. Text cut inside a facet raises FileEndError; anything
// else out of place, or a token that is no number, shows a message naming its line ("N 行目: ...")
// and gives false. A text in which no facet could be read from a file whose binary reading is
// whole (its count's facets fill it, less than one facet's bytes left over) is read as binary.
bool read_stl_ascii(ModelStore& store, int index, const ByteSource& file, TextKind kind);
bool read_stl_binary(ModelStore& store, int index, const ByteSource& file);

// The message box of a file too short to be an STL file.
inline constexpr const char* STL_READ_FAILED_MESSAGE = "STLファイルの読み込みに失敗しました。";
// The message box of a read that could not get the memory for the file.
inline constexpr const char* OUT_OF_MEMORY_MESSAGE = "メモリが不足しています。";
// The store's refusals: a file beyond the limit of files, a file already loaded.
inline constexpr const char* TOO_MANY_FILES_MESSAGE = "ファイル数が制限値を超えています。";
inline constexpr const char* ALREADY_LOADED_MESSAGE = "すでにロード済みです。";
// A file that claims more facets than one file may hold (MAX_FILE_FACETS).
std::string too_many_facets_message(std::uint64_t facets);

}  // namespace kelto
