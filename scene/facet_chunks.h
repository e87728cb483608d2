// Facet chunks: how the facets of every loaded file are spread over the device buffers ("chunks")
// of one per-facet vertex slot, when one buffer may not hold them all.
//
// A device limits the size of one memory allocation, so the three buffers copied from the
// store's per-facet arrays (positions and normals, both draft colours) are each made of chunks
// of at most `facets_per_chunk` facets. All three share one layout, planned here in facets: the
// facet buffer's 72 bytes a facet set the capacity, the colour buffers' chunks are half as large.
//
// The plan, walking the files in order:
//   - a file goes whole into the chunk now being filled when it fits in what is left of it;
//   - otherwise, when it fits into one chunk, it starts the next chunk;
//   - a file larger than one chunk starts the next chunk too and is cut on facet boundaries into
//     full chunks, its last piece in a chunk that following files may fill;
//   - a file without facets has no piece.
// Invariants: the chunks cover the store's facets contiguously in order (chunk i starts where
// chunk i-1 ends), none is empty and none holds more than the capacity; every file's pieces
// follow each other in its own facet order, so a piece's facets are the store facets from
// `first_facet(file) + file_first`. With every file fitting one chunk, each file is one piece.
// Pure: no GPU, no toolkit.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kelto {

inline constexpr std::uint64_t FACET_BUFFER_BYTES_PER_FACET = 72;  // three vertices of position and normal
inline constexpr std::uint64_t UNLIMITED_FACETS_PER_CHUNK = ~std::uint64_t{0};

// The facets one chunk holds on a device whose allocations may be `max_allocation_bytes` large:
// the facet buffer's chunk, rounded down to a multiple of 256 bytes (so that rounding an
// allocation up to its alignment stays within the limit), at least 1.
std::uint64_t facets_per_chunk(std::uint64_t max_allocation_bytes);

struct FacetChunk {
    std::uint64_t first = 0;  // the chunk's first facet in the store's arrays
    std::uint64_t count = 0;  // facets in it, at least 1
    friend bool operator==(const FacetChunk&, const FacetChunk&) = default;
};

// A run of one file's facets inside one chunk.
struct FacetPiece {
    std::int32_t file = 0;
    std::uint32_t chunk = 0;
    std::uint64_t chunk_first = 0;  // the piece's first facet's place in its chunk
    std::uint64_t file_first = 0;   // its number within its file
    std::uint64_t count = 0;        // at least 1
    friend bool operator==(const FacetPiece&, const FacetPiece&) = default;
};

// Where facet `facet` of a file lies: its chunk and its place in it.
struct FacetPlace {
    std::uint32_t chunk = 0;
    std::uint64_t index = 0;
    friend bool operator==(const FacetPlace&, const FacetPlace&) = default;
};

struct FacetLayout {
    std::vector<FacetChunk> chunks;
    std::vector<FacetPiece> pieces;         // file 0's first, in order
    std::vector<std::uint32_t> file_begin;  // file i's pieces are pieces[file_begin[i], file_begin[i+1])

    std::span<const FacetPiece> file_pieces(std::int32_t file) const;
    // Nothing for a file or facet the layout does not hold.
    std::optional<FacetPlace> locate(std::int32_t file, std::uint64_t facet) const;
    // The file to give up when `chunk` cannot be made: the one with the most facets in it among
    // the files numbered `first_new_file` and up (the files added since the scene was last
    // built), or among all files in it when no new file is; of equals the later file. -1 for a
    // chunk the layout does not have.
    std::int32_t file_to_give_up(std::uint32_t chunk, std::int32_t first_new_file) const;
};

// The layout of files with these facet counts (negative counts are taken as 0).
FacetLayout plan_facet_chunks(std::span<const std::int32_t> facet_counts, std::uint64_t facets_per_chunk);

}  // namespace kelto
