/*
 * Splits the files' facets over chunks of fixed capacity and answers lookups in that split.
 * facets_per_chunk turns a device's allocation limit into a capacity. plan_facet_chunks walks the
 * facet counts once, opening a chunk whenever a file does not fit in what is left, and records
 * each file's pieces with `file_begin` indexes so that file_pieces can slice them. locate and
 * file_to_give_up only read the finished layout.
 */
#include "scene/facet_chunks.h"

#include <algorithm>

namespace kelto {

std::uint64_t facets_per_chunk(std::uint64_t max_allocation_bytes) {
    // Example: a limit of 1000 bytes keeps 768, which holds 10 facets of 72 bytes; a limit of 0
    // would give 0, so the max makes it 1.
    const std::uint64_t usable = max_allocation_bytes - max_allocation_bytes % 256;
    return std::max<std::uint64_t>(usable / FACET_BUFFER_BYTES_PER_FACET, 1);
}

std::span<const FacetPiece> FacetLayout::file_pieces(std::int32_t file) const {
    // `file_begin` has one entry more than there are files, so a file needs entries i and i+1; a
    // negative file or one past the last gives an empty span.
    if (file < 0 || static_cast<std::size_t>(file) + 1 >= file_begin.size()) return {};
    const auto i = static_cast<std::size_t>(file);
    return std::span<const FacetPiece>(pieces).subspan(file_begin[i], file_begin[i + 1] - file_begin[i]);
}

std::optional<FacetPlace> FacetLayout::locate(std::int32_t file, std::uint64_t facet) const {
    for (const FacetPiece& p : file_pieces(file))
        if (facet >= p.file_first && facet - p.file_first < p.count)
            return FacetPlace{p.chunk, p.chunk_first + (facet - p.file_first)};
    return std::nullopt;
}

std::int32_t FacetLayout::file_to_give_up(std::uint32_t chunk, std::int32_t first_new_file) const {
    std::int32_t chosen = -1;
    std::uint64_t chosen_count = 0;
    bool chosen_new = false;
    // Pieces are in file order, so `>=` lets a later file take over on equal counts. A chunk with
    // no piece leaves `chosen` at -1.
    for (const FacetPiece& p : pieces) {
        if (p.chunk != chunk) continue;
        const bool is_new = p.file >= first_new_file;
        // A new file beats an old one; then the larger piece, then the later file.
        if (chosen < 0 || (is_new && !chosen_new) || (is_new == chosen_new && p.count >= chosen_count)) {
            chosen = p.file;
            chosen_count = p.count;
            chosen_new = is_new;
        }
    }
    return chosen;
}

FacetLayout plan_facet_chunks(std::span<const std::int32_t> facet_counts, std::uint64_t facets_per_chunk) {
    // A capacity of 0 is taken as 1, so every piece holds at least one facet and the loop below
    // always moves forward.
    const std::uint64_t capacity = std::max<std::uint64_t>(facets_per_chunk, 1);
    FacetLayout layout;
    layout.file_begin.reserve(facet_counts.size() + 1);
    std::uint64_t next = 0;  // the store facet the next piece starts at
    // The chunk being filled is layout.chunks.back(), when there is one.
    const auto room = [&]() -> std::uint64_t {
        // With no chunk yet there is no room, so the first file with facets always opens a chunk.
        return layout.chunks.empty() ? 0 : capacity - layout.chunks.back().count;
    };
    const auto place = [&](std::int32_t file, std::uint64_t file_first, std::uint64_t count) {
        FacetChunk& chunk = layout.chunks.back();
        // The piece's place in its chunk is the chunk's count before this piece is added.
        layout.pieces.push_back({file, static_cast<std::uint32_t>(layout.chunks.size() - 1), chunk.count, file_first, count});
        chunk.count += count;
        next += count;
    };
    for (std::size_t i = 0; i < facet_counts.size(); ++i) {
        const auto file = static_cast<std::int32_t>(i);
        // This is recorded before an empty file is skipped, so such a file gets an empty range and
        // no piece.
        layout.file_begin.push_back(static_cast<std::uint32_t>(layout.pieces.size()));
        const std::uint64_t count = static_cast<std::uint64_t>(std::max(facet_counts[i], 0));
        if (count == 0) continue;
        // A file that does not fit in what is left starts the next chunk, whole or in pieces.
        if (count > room()) layout.chunks.push_back({next, 0});
        for (std::uint64_t done = 0; done < count;) {
            if (room() == 0) layout.chunks.push_back({next, 0});
            const std::uint64_t take = std::min(room(), count - done);
            place(file, done, take);
            done += take;
        }
    }
    // This closing entry gives the last file the end of its range.
    layout.file_begin.push_back(static_cast<std::uint32_t>(layout.pieces.size()));
    return layout;
}

}  // namespace kelto
