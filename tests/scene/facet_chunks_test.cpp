// The facet chunk layout: which file goes into which chunk at which place, for files that fit
// exactly, files larger than a chunk and files without facets; the place of a facet; the file
// given up for a chunk; the chunk capacity of an allocation limit.
#include "scene/facet_chunks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kelto {
namespace {

std::string describe(const FacetLayout& layout) {
    std::string text;
    for (const FacetChunk& c : layout.chunks) text += "[" + std::to_string(c.first) + "+" + std::to_string(c.count) + "]";
    text += " ";
    for (const FacetPiece& p : layout.pieces)
        text += "f" + std::to_string(p.file) + ":c" + std::to_string(p.chunk) + "@" + std::to_string(p.chunk_first) +
                "#" + std::to_string(p.file_first) + "x" + std::to_string(p.count) + " ";
    return text;
}

TEST(FacetChunks, FilesGoWholeIntoChunksWhereTheyFitAndAreCutOnFacetsWhereNot) {
    using P = FacetPiece;
    struct Case {
        const char* name;
        std::vector<std::int32_t> counts;
        std::uint64_t capacity;
        std::vector<FacetChunk> chunks;
        std::vector<FacetPiece> pieces;
    } cases[] = {
        {"no file", {}, 10, {}, {}},
        {"one chunk holds everything", {3, 4}, 10, {{0, 7}}, {P{0, 0, 0, 0, 3}, P{1, 0, 3, 0, 4}}},
        {"exact fit fills the chunk", {6, 4}, 10, {{0, 10}}, {P{0, 0, 0, 0, 6}, P{1, 0, 6, 0, 4}}},
        {"exact fit, the next file starts a chunk", {10, 1}, 10, {{0, 10}, {10, 1}},
         {P{0, 0, 0, 0, 10}, P{1, 1, 0, 0, 1}}},
        {"a file one facet too many starts the next chunk whole", {6, 5}, 10, {{0, 6}, {6, 5}},
         {P{0, 0, 0, 0, 6}, P{1, 1, 0, 0, 5}}},
        {"a file larger than a chunk is cut into full chunks", {25}, 10, {{0, 10}, {10, 10}, {20, 5}},
         {P{0, 0, 0, 0, 10}, P{0, 1, 0, 10, 10}, P{0, 2, 0, 20, 5}}},
        {"after a small file, a large one starts a chunk; the next file fills its last", {2, 23, 4}, 10,
         {{0, 2}, {2, 10}, {12, 10}, {22, 7}},
         {P{0, 0, 0, 0, 2}, P{1, 1, 0, 0, 10}, P{1, 2, 0, 10, 10}, P{1, 3, 0, 20, 3}, P{2, 3, 3, 0, 4}}},
        {"a large file ending on a chunk boundary", {20, 1}, 10, {{0, 10}, {10, 10}, {20, 1}},
         {P{0, 0, 0, 0, 10}, P{0, 1, 0, 10, 10}, P{1, 2, 0, 0, 1}}},
        {"files without facets have no piece and take no room", {0, 5, 0, 0, 5, 0}, 10, {{0, 10}},
         {P{1, 0, 0, 0, 5}, P{4, 0, 5, 0, 5}}},
        {"only empty files", {0, 0}, 10, {}, {}},
        {"a capacity of one facet", {2, 0, 1}, 1, {{0, 1}, {1, 1}, {2, 1}},
         {P{0, 0, 0, 0, 1}, P{0, 1, 0, 1, 1}, P{2, 2, 0, 0, 1}}},
        {"unlimited", {7, 9}, UNLIMITED_FACETS_PER_CHUNK, {{0, 16}}, {P{0, 0, 0, 0, 7}, P{1, 0, 7, 0, 9}}},
    };
    for (const Case& c : cases) {
        const FacetLayout layout = plan_facet_chunks(c.counts, c.capacity);
        EXPECT_EQ(layout.chunks, c.chunks) << c.name << ": " << describe(layout);
        EXPECT_EQ(layout.pieces, c.pieces) << c.name << ": " << describe(layout);
        // Each file's own pieces, in order, cover its facets.
        ASSERT_EQ(layout.file_begin.size(), c.counts.size() + 1) << c.name;
        for (std::size_t f = 0; f < c.counts.size(); ++f) {
            std::uint64_t next = 0;
            for (const FacetPiece& p : layout.file_pieces(static_cast<std::int32_t>(f))) {
                EXPECT_EQ(p.file, static_cast<std::int32_t>(f)) << c.name;
                EXPECT_EQ(p.file_first, next) << c.name;
                next += p.count;
            }
            EXPECT_EQ(next, static_cast<std::uint64_t>(c.counts[f])) << c.name << " file " << f;
        }
    }
}

TEST(FacetChunks, AFacetIsFoundInThePieceThatHoldsIt) {
    const FacetLayout layout = plan_facet_chunks(std::vector<std::int32_t>{2, 23, 0, 4}, 10);
    struct Case {
        std::int32_t file;
        std::uint64_t facet;
        std::optional<FacetPlace> place;
    } cases[] = {
        {0, 0, FacetPlace{0, 0}}, {0, 1, FacetPlace{0, 1}},   {1, 0, FacetPlace{1, 0}},
        {1, 9, FacetPlace{1, 9}}, {1, 10, FacetPlace{2, 0}},  {1, 22, FacetPlace{3, 2}},
        {3, 0, FacetPlace{3, 3}}, {3, 3, FacetPlace{3, 6}},   {1, 23, std::nullopt},
        {2, 0, std::nullopt},     {4, 0, std::nullopt},       {-1, 0, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(layout.locate(c.file, c.facet), c.place) << c.file << "/" << c.facet;
}

// A chunk that cannot be made gives up a file added since the last build where it holds one
// (the file just opened), the largest otherwise.
TEST(FacetChunks, TheFileGivenUpForAChunkIsANewOneThenTheLargest) {
    // Chunks: 0 = files 0 (3), 1 (6), 2 (1); 1 = file 3 (8); 2 = file 4 (4), file 5 (4).
    const FacetLayout layout = plan_facet_chunks(std::vector<std::int32_t>{3, 6, 1, 8, 4, 4}, 10);
    ASSERT_EQ(layout.chunks.size(), 3u);
    struct Case {
        std::uint32_t chunk;
        std::int32_t first_new_file;
        std::int32_t given_up;
    } cases[] = {
        {0, 0, 1},   // all new (the command line): the largest
        {0, 2, 2},   // only file 2 is new: it goes, although it is the smallest
        {0, 6, 1},   // none new (a draft switch): the largest
        {1, 6, 3},   // one file in the chunk
        {2, 0, 5},   // equals: the later
        {2, 6, 5},
        {3, 0, -1},  // no such chunk
    };
    for (const Case& c : cases)
        EXPECT_EQ(layout.file_to_give_up(c.chunk, c.first_new_file), c.given_up) << c.chunk << "/" << c.first_new_file;
}

TEST(FacetChunks, TheCapacityKeepsAChunkWithinTheAllocationLimit) {
    struct Case {
        std::uint64_t bytes, facets;
    } cases[] = {
        {std::uint64_t{1} << 31, 29'826'161},  // lavapipe's 2 GiB
        {72 * 256, 256},                       // a multiple of both
        {72 * 10, 7},                          // 720 bytes round down to 512
        {256, 3},
        {100, 1},  // below one facet: one, which the allocation then refuses
        {0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(facets_per_chunk(c.bytes), c.facets) << c.bytes;
        if (c.bytes >= 256) {
            EXPECT_LE(facets_per_chunk(c.bytes) * FACET_BUFFER_BYTES_PER_FACET, c.bytes);
        }
    }
}

}  // namespace
}  // namespace kelto
