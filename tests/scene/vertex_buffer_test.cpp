// Vertex-buffer uploads on the headless device: sizes, contents read back through a copy, the
// too-large path, the slot table and the teardown of slots.
#include "scene/vertex_buffers.h"

#include "platform/recording_ui.h"
#include "support/headless_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <set>
#include <string>
#include <string_view>
#include <span>
#include <vector>

namespace kelto {
namespace {

// Copies a device-local buffer into host-visible memory and returns its floats.
std::vector<float> read_back(test::HeadlessDevice& dev, const VertexBuffer& slot) {
    const VkDevice device = dev.ctx.device;
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = slot.byte_size;
    info.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    VkBuffer buffer = VK_NULL_HANDLE;
    EXPECT_EQ(vkCreateBuffer(device, &info, nullptr, &buffer), VK_SUCCESS);
    VkMemoryRequirements req;
    vkGetBufferMemoryRequirements(device, buffer, &req);
    VkMemoryAllocateInfo alloc{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    alloc.allocationSize = req.size;
    alloc.memoryTypeIndex = memory_type_index(dev.ctx.memory_properties, req.memoryTypeBits,
                                              VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    VkDeviceMemory memory = VK_NULL_HANDLE;
    EXPECT_EQ(vkAllocateMemory(device, &alloc, nullptr, &memory), VK_SUCCESS);
    vkBindBufferMemory(device, buffer, memory, 0);
    dev.submit_and_wait([&](VkCommandBuffer cb) {
        const VkBufferCopy region{slot.base_offset, 0, slot.byte_size};
        vkCmdCopyBuffer(cb, slot.buffer, buffer, 1, &region);
        VkMemoryBarrier to_host{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
        to_host.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        to_host.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
        vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &to_host, 0,
                             nullptr, 0, nullptr);
    });
    std::vector<float> out(static_cast<std::size_t>(slot.byte_size / sizeof(float)));
    void* mapped = nullptr;
    vkMapMemory(device, memory, 0, slot.byte_size, 0, &mapped);
    std::memcpy(out.data(), mapped, static_cast<std::size_t>(slot.byte_size));
    vkUnmapMemory(device, memory);
    vkDestroyBuffer(device, buffer, nullptr);
    vkFreeMemory(device, memory, nullptr);
    return out;
}

VkDeviceSize allocation_size(VkDevice device, VkBuffer buffer) {
    VkMemoryRequirements req;
    vkGetBufferMemoryRequirements(device, buffer, &req);
    return req.size;
}

class VertexBufferUpload : public ::testing::Test {
protected:
    test::HeadlessDevice dev{{.synchronization_validation = true}};
    VertexBuffers buffers;

    void SetUp() override {
        buffers.limits = query_allocation_limits(dev.ctx);
        buffers.path = choose_upload_path(dev.ctx.memory_properties);
    }
    void TearDown() override {
        destroy_vertex_buffers(dev.ctx.device, buffers);
        destroy_staging_ring(dev.ctx.device, dev.ctx.command_pool, buffers);
        EXPECT_NO_VALIDATION_MESSAGES(dev);
    }
};

TEST_F(VertexBufferUpload, OneFacetGivesA72ByteBufferWithItsBytes) {
    std::vector<float> facet(18);
    std::iota(facet.begin(), facet.end(), -4.5f);
    ASSERT_EQ(upload_vertex_slot(dev.ctx, buffers, VertexSlot::stl, facet), UploadResult::ok);
    const VertexBuffer& slot = buffers[VertexSlot::stl];
    ASSERT_NE(slot.buffer, VK_NULL_HANDLE);
    ASSERT_NE(slot.memory, VK_NULL_HANDLE);
    EXPECT_EQ(slot.byte_size, 72u);
    EXPECT_EQ(slot.vertex_count, 3u);
    EXPECT_GE(allocation_size(dev.ctx.device, slot.buffer), 72u);
    EXPECT_EQ(read_back(dev, slot), facet);
}

TEST_F(VertexBufferUpload, EverySlotTakesItsOwnBufferAndTeardownEmptiesThem) {
    const std::vector<float> data(3 * 7 * 4, 0.25f);  // a whole number of vertices for every stride
    for (const VertexSlotInfo& info : VERTEX_SLOTS) {
        ASSERT_EQ(upload_vertex_slot(dev.ctx, buffers, info.slot, data), UploadResult::ok) << info.name;
        EXPECT_EQ(buffers[info.slot].vertex_count, data.size() / info.floats_per_vertex) << info.name;
    }
    EXPECT_EQ(read_back(dev, buffers[VertexSlot::section__picsurface]), data);

    // A window resize empties exactly the pixel-quad slots.
    destroy_window_size_vertex_buffers(dev.ctx.device, buffers);
    for (const VertexSlotInfo& info : VERTEX_SLOTS)
        EXPECT_EQ(buffers[info.slot].buffer == VK_NULL_HANDLE, info.window_size_dependent) << info.name;

    destroy_vertex_buffers(dev.ctx.device, buffers);
    destroy_vertex_buffers(dev.ctx.device, buffers);  // empty slots are skipped
    for (const VertexBuffer& slot : buffers.slots) {
        EXPECT_EQ(slot.buffer, VK_NULL_HANDLE);
        EXPECT_EQ(slot.memory, VK_NULL_HANDLE);
        EXPECT_EQ(slot.byte_size, 0u);
    }
}

TEST_F(VertexBufferUpload, TooLargeForOneAllocationLeavesTheSlotEmpty) {
    const std::vector<float> facet(18, 1.0f);
    buffers.limits.max_allocation_size = 64;  // smaller than the 72 bytes asked for
    EXPECT_EQ(upload_vertex_slot(dev.ctx, buffers, VertexSlot::stl, facet), UploadResult::too_large);
    EXPECT_EQ(buffers[VertexSlot::stl].buffer, VK_NULL_HANDLE);
    EXPECT_EQ(buffers[VertexSlot::stl].memory, VK_NULL_HANDLE);

    // The same when the memory heap itself is too small.
    Context small = dev.ctx;
    for (std::uint32_t i = 0; i < small.memory_properties.memoryHeapCount; ++i)
        small.memory_properties.memoryHeaps[i].size = 64;
    buffers.limits = query_allocation_limits(dev.ctx);
    EXPECT_EQ(upload_vertex_slot(small, buffers, VertexSlot::stl, facet), UploadResult::too_large);
    EXPECT_EQ(buffers[VertexSlot::stl].buffer, VK_NULL_HANDLE);

    // Byte counts are 64-bit: 3 GiB is refused by the limit, not wrapped into a small buffer.
    buffers.limits.max_allocation_size = VkDeviceSize{1} << 31;
    EXPECT_EQ(prepare_vertex_buffer_upload_float(dev.ctx, buffers, facet.data(), VkDeviceSize{3} << 30, 24,
                                                 buffers[VertexSlot::stl]),
              UploadResult::too_large);
    EXPECT_EQ(buffers[VertexSlot::stl].buffer, VK_NULL_HANDLE);
}

TEST_F(VertexBufferUpload, TheThreeFacetBuffersCopyTheStoreArrays) {
    RecordingUi ui;
    ModelStore store(ui);
    Analyses analyses;
    constexpr int facets = 5;
    auto fill = [](FloatArray& array, std::size_t size, float base) {
        array.resize(size);
        for (std::size_t i = 0; i < size; ++i) array[i] = base + static_cast<float>(i) / 64.0f;
    };
    fill(store.facets, 18 * facets, 1.0f);
    fill(analyses.draft.colours, 9 * facets, 2.0f);
    fill(analyses.draft.colours_inv, 9 * facets, 3.0f);
    store.file_count = 1;
    store.facet_counts[0] = store.total_facets = facets;

    using Builder = UploadResult (*)(const Context&, VertexBuffers&, const ModelStore&, const Analyses&, std::uint32_t*);
    struct Case {
        Builder build;
        VertexSlot slot;
        const FloatArray& source;
    };
    const Case cases[] = {
        {prepare_vertex_buffer_stl, VertexSlot::stl, store.facets},
        {prepare_vertex_buffer_stl_draft, VertexSlot::stl_draft, analyses.draft.colours},
        {prepare_vertex_buffer_stl_draft_inv, VertexSlot::stl_draft_inv, analyses.draft.colours_inv},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.build(dev.ctx, buffers, store, analyses, nullptr), UploadResult::ok) << slot_info(c.slot).name;
        const VertexBuffer& slot = buffers[c.slot];
        EXPECT_EQ(slot.byte_size, c.source.size() * sizeof(float));
        EXPECT_EQ(slot.vertex_count, 3u * facets);  // one vertex of each buffer per facet corner
        const std::vector<float> back = read_back(dev, slot);
        EXPECT_TRUE(std::equal(back.begin(), back.end(), c.source.begin(), c.source.end())) << slot_info(c.slot).name;
    }
}

TEST_F(VertexBufferUpload, OverlayBuffersHaveTheirFixedSizes) {
    RecordingUi ui;
    ModelStore store(ui);
    Analyses analyses;
    Camera camera;
    camera_resize(camera, camera_bounds(store), 800, 600, true);
    const ExpandedFont font_a = expand_font_a();
    const ExpandedFont font_b = expand_font_b();
    std::int32_t logo_glyph_count = 0;
    ASSERT_EQ(prepare_vertex_buffer_coordinate(dev.ctx, buffers, camera), UploadResult::ok);
    ASSERT_EQ(prepare_vertex_buffer_origin(dev.ctx, buffers, camera), UploadResult::ok);
    ASSERT_EQ(prepare_vertex_buffer_text_coordinate(dev.ctx, buffers, camera, font_a.glyphs, 800, 600), UploadResult::ok);
    ASSERT_EQ(prepare_vertex_buffer_text_origin(dev.ctx, buffers, camera, font_a.glyphs, 800, 600), UploadResult::ok);
    ASSERT_EQ(prepare_vertex_buffer_logo(dev.ctx, buffers, font_b.glyphs, 800, 600, logo_glyph_count), UploadResult::ok);
    ASSERT_EQ(prepare_vertex_buffer_bounding(dev.ctx, buffers, store), UploadResult::ok);

    EXPECT_EQ(buffers[VertexSlot::coordinate].byte_size, 144u);
    EXPECT_EQ(buffers[VertexSlot::origin].byte_size, 144u);
    EXPECT_EQ(buffers[VertexSlot::text_coordinate].byte_size, 504u);
    EXPECT_EQ(buffers[VertexSlot::text_origin].byte_size, 504u);
    EXPECT_EQ(logo_glyph_count, 13);
    EXPECT_EQ(buffers[VertexSlot::logo].vertex_count, 6u * 13u);
    EXPECT_EQ(buffers[VertexSlot::bounding].byte_size, 296064u);
    EXPECT_EQ(buffers[VertexSlot::bounding].vertex_count, 12336u);
    // No file: the origin axes span +-20 and every box is zero.
    const std::vector<float> origin = read_back(dev, buffers[VertexSlot::origin]);
    EXPECT_EQ(origin[0], -20.0f);
    EXPECT_EQ(origin[6], 20.0f);
    const std::vector<float> boxes = read_back(dev, buffers[VertexSlot::bounding]);
    EXPECT_TRUE(std::all_of(boxes.begin(), boxes.end(), [](float f) { return f == 0.0f; }));
}

TEST_F(VertexBufferUpload, AnEmptyArrayLeavesTheSlotEmpty) {
    EXPECT_EQ(upload_vertex_slot(dev.ctx, buffers, VertexSlot::section, {}), UploadResult::ok);
    EXPECT_EQ(buffers[VertexSlot::section].buffer, VK_NULL_HANDLE);
    EXPECT_EQ(buffers[VertexSlot::section].vertex_count, 0u);
}

TEST(VertexBufferSlots, OneRowPerSlotNamedAfterItsBuilder) {
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < VERTEX_SLOTS.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(VERTEX_SLOTS[i].slot), i);
        EXPECT_EQ(trace_record(vertex_slot_step(VERTEX_SLOTS[i].slot)).function,
                  "prepare_vertex_buffer_" + std::string(VERTEX_SLOTS[i].name));
        names.insert(VERTEX_SLOTS[i].name);
    }
    EXPECT_EQ(names.size(), VERTEX_SLOTS.size());
}

TEST(VertexBufferMessages, FailuresFollowTheFatalPattern) {
    EXPECT_EQ(upload_failure(UploadResult::ok).message, "");
    EXPECT_EQ(upload_failure(UploadResult::out_of_memory).message,
              "[ GPUメモリ取得中 ... ]\n\n   > \"メモリの取得ができませんでした。\n   > 終了します。");
    const std::string large = upload_failure(UploadResult::too_large).message;
    EXPECT_TRUE(large.starts_with("[ GPUメモリ取得中 ... ]\n\n   > "));
    EXPECT_TRUE(large.ends_with("\n   > 終了します。"));
}

// The path follows the memory types: in place only where one type is device-local,
// host-visible and host-coherent at once.
// When an overlay does not fit beside the facets: the largest of the files added since the last
// build, else the largest of all; of equals the later.
TEST(VertexBufferMessages, TheFileGivenUpForAnOverlayIsTheLargestNewOne) {
    RecordingUi ui;
    ModelStore store(ui);
    Analyses analyses;
    EXPECT_EQ(file_to_refuse_for_overlays(store, 0), -1);  // no files
    const std::array<std::int32_t, 4> counts{5, 9, 9, 3};
    store.file_count = 4;
    for (std::size_t i = 0; i < counts.size(); ++i) store.facet_counts[i] = counts[i];
    const std::vector<std::pair<std::int32_t, std::int32_t>> cases = {{0, 2}, {2, 2}, {3, 3}, {4, 2}};
    for (const auto& [first_new, want] : cases) EXPECT_EQ(file_to_refuse_for_overlays(store, first_new), want) << first_new;
}

TEST(UploadPathChoice, InPlaceOnlyWithDeviceLocalHostCoherentMemory) {
    constexpr VkMemoryPropertyFlags DL = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, HV = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT,
                                    HC = VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, CACHED = VK_MEMORY_PROPERTY_HOST_CACHED_BIT;
    struct Case {
        std::vector<VkMemoryPropertyFlags> types;
        UploadPath want;
    } cases[] = {
        {{DL | HV | HC | CACHED}, UploadPath::in_place},         // a software device
        {{DL, HV | HC, HV | HC | CACHED}, UploadPath::staging},  // a discrete device without a host-visible window
        {{DL, HV | HC, DL | HV | HC}, UploadPath::in_place},     // the same with a resizable BAR
        {{DL, DL | HV, HV | HC}, UploadPath::staging},           // host-visible but not coherent
    };
    for (const Case& c : cases) {
        VkPhysicalDeviceMemoryProperties memory{};
        memory.memoryTypeCount = static_cast<std::uint32_t>(c.types.size());
        for (std::size_t i = 0; i < c.types.size(); ++i) memory.memoryTypes[i].propertyFlags = c.types[i];
        EXPECT_EQ(choose_upload_path(memory), c.want) << c.types.size() << " types";
    }
}

// Both paths give the same bytes; the staging ring is made once, kept across uploads and
// rebuilds, and carries an array larger than itself in pieces.
TEST_F(VertexBufferUpload, BothPathsUploadTheSameBytesAndTheRingIsReused) {
    std::vector<float> data(3 * 6 * 100'003);  // 100,003 facets, 7.2 MB
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<float>(i % 1000) * 0.5f - 7.0f;
    for (UploadPath path : {UploadPath::in_place, UploadPath::staging}) {
        SCOPED_TRACE(path == UploadPath::in_place ? "in place" : "staging");
        if (path == UploadPath::in_place && choose_upload_path(dev.ctx.memory_properties) != UploadPath::in_place)
            continue;  // this device has no memory to write in place
        buffers.path = path;
        buffers.ring_bytes = VkDeviceSize{1} << 20;  // 1 MiB: the facets take seven pieces, the last one short
        ASSERT_EQ(upload_vertex_slot(dev.ctx, buffers, VertexSlot::stl, data), UploadResult::ok);
        const VkBuffer ring = buffers.ring.buffer;
        EXPECT_EQ(ring != VK_NULL_HANDLE, path == UploadPath::staging);
        const std::vector<float> small(3 * 4, 0.75f);
        ASSERT_EQ(upload_vertex_slot(dev.ctx, buffers, VertexSlot::section, small), UploadResult::ok);
        EXPECT_EQ(read_back(dev, buffers[VertexSlot::stl]), data);
        EXPECT_EQ(read_back(dev, buffers[VertexSlot::section]), small);
        destroy_vertex_buffers(dev.ctx.device, buffers);  // a rebuild keeps the ring
        EXPECT_EQ(buffers.ring.buffer, ring);
    }
    destroy_staging_ring(dev.ctx.device, dev.ctx.command_pool, buffers);
    EXPECT_EQ(buffers.ring.buffer, VK_NULL_HANDLE);
    EXPECT_EQ(buffers.ring.command_buffer, VK_NULL_HANDLE);
    destroy_staging_ring(dev.ctx.device, dev.ctx.command_pool, buffers);  // a second teardown skips it
}

// A facet slot larger than one allocation is made of chunks laid out as plan_facet_chunks says,
// on both paths, each holding its slice of the store array; a heap that fills up on the way
// leaves the slot empty and names the chunk that could not be made.
TEST_F(VertexBufferUpload, FacetSlotsAreMadeOfChunksOnBothPaths) {
    RecordingUi ui;
    ModelStore store(ui);
    Analyses analyses;
    const std::array<std::int32_t, 4> counts{2, 7, 0, 3};
    store.file_count = 4;
    for (std::size_t i = 0; i < counts.size(); ++i) store.facet_counts[i] = counts[i];
    store.total_facets = 12;
    for (FloatArray* a : {&store.facets, &analyses.draft.colours, &analyses.draft.colours_inv}) {
        a->resize(static_cast<std::size_t>(a == &store.facets ? 18 : 9) * 12);
        for (std::size_t i = 0; i < a->size(); ++i) (*a)[i] = static_cast<float>(i) + (a == &store.facets ? 0.5f : 0.25f);
    }
    // 360 bytes an allocation: 3 facets a chunk. Files 0 | 1 1 1 | 1 1 1 | 1 (file 3 starts anew) | 3 3 3.
    const std::vector<FacetChunk> chunks{{0, 2}, {2, 3}, {5, 3}, {8, 1}, {9, 3}};
    for (UploadPath path : {UploadPath::in_place, UploadPath::staging}) {
        SCOPED_TRACE(path == UploadPath::in_place ? "in place" : "staging");
        if (path == UploadPath::in_place && choose_upload_path(dev.ctx.memory_properties) != UploadPath::in_place)
            continue;
        buffers.path = path;
        buffers.ring_bytes = 64;  // a chunk goes through the ring in several pieces
        buffers.limits.max_allocation_size = 360;
        ASSERT_EQ(buffers.chunk_facets(), 3u);
        // The thickness colours come from an array beside the store, chunked as the draft colours.
        for (VertexSlot slot : {VertexSlot::stl, VertexSlot::stl_draft, VertexSlot::stl_thickness}) {
            const std::span<const float> beside(analyses.draft.colours.data(), analyses.draft.colours.size());
            ASSERT_EQ(slot == VertexSlot::stl_thickness
                          ? prepare_vertex_buffer_facet_colours(dev.ctx, buffers, slot, store, beside)
                          : upload_facet_slot(dev.ctx, buffers, slot, store, analyses),
                      UploadResult::ok);
            const FloatArray& source = slot == VertexSlot::stl ? store.facets : analyses.draft.colours;
            const std::size_t floats = slot == VertexSlot::stl ? 18 : 9;
            ASSERT_EQ(buffers.chunk_count(slot), chunks.size());
            for (std::size_t i = 0; i < chunks.size(); ++i) {
                const VertexBuffer& chunk = buffers.chunk(slot, i);
                EXPECT_EQ(chunk.vertex_count, 3 * chunks[i].count) << i;
                const auto from = source.begin() + static_cast<std::ptrdiff_t>(chunks[i].first * floats);
                const std::vector<float> want(from, from + static_cast<std::ptrdiff_t>(chunks[i].count * floats));
                EXPECT_EQ(read_back(dev, chunk), want) << slot_info(slot).name << " chunk " << i;
            }
        }
        destroy_vertex_buffers(dev.ctx.device, buffers);
        EXPECT_EQ(buffers.chunk_count(VertexSlot::stl), 0u);
        EXPECT_TRUE(buffers.later_chunks[static_cast<std::size_t>(VertexSlot::stl)].empty());
        destroy_staging_ring(dev.ctx.device, dev.ctx.command_pool, buffers);
    }

    // A heap of 400 bytes holds chunks 0 and 1 (144 + 216 bytes) but not chunk 2.
    ASSERT_EQ(setenv("KELTO_TEST_MEMORY", "heap=400", 1), 0);
    std::uint32_t failed = 99;
    EXPECT_EQ(upload_facet_slot(dev.ctx, buffers, VertexSlot::stl, store, analyses, &failed), UploadResult::out_of_memory);
    EXPECT_EQ(failed, 2u);
    EXPECT_EQ(buffers.chunk_count(VertexSlot::stl), 0u);
    EXPECT_EQ(buffers[VertexSlot::stl].memory, VK_NULL_HANDLE);
    // What the failed upload had made is given back: with room, it succeeds.
    ASSERT_EQ(setenv("KELTO_TEST_MEMORY", "heap=1000", 1), 0);
    EXPECT_EQ(upload_facet_slot(dev.ctx, buffers, VertexSlot::stl, store, analyses, &failed), UploadResult::ok);
    ASSERT_EQ(unsetenv("KELTO_TEST_MEMORY"), 0);
}

// With host memory import, a store facet array that keeps its address is not copied: each
// chunk's buffer is the array's own pages from the page its first facet lies in, so a facet
// changed in the store after the upload reads back changed. The draft colours are copied. A
// heap that fills up fails the import as it fails a copy.
TEST_F(VertexBufferUpload, TheFacetSlotReadsALargeStoreInPlace) {
    if (dev.ctx.host_import_alignment == 0) GTEST_SKIP() << "this device cannot import host memory";
    RecordingUi ui;
    ModelStore store(ui);
    Analyses analyses;
    const std::array<std::int32_t, 3> counts{20'000, 17, 15'000};  // 2.5 MB of facets
    store.file_count = 3;
    for (std::size_t i = 0; i < counts.size(); ++i) store.facet_counts[i] = counts[i];
    store.total_facets = 35'017;
    for (FloatArray* a : {&store.facets, &analyses.draft.colours}) {
        a->resize(static_cast<std::size_t>(a == &store.facets ? 18 : 9) * 35'017);
        for (std::size_t i = 0; i < a->size(); ++i) (*a)[i] = static_cast<float>(i % 7919) + 0.5f;
    }
    ASSERT_TRUE(store.facets.fixed_address());
    buffers.import_alignment = dev.ctx.host_import_alignment;
    buffers.limits.max_allocation_size = 1'000'000;  // chunks that start inside a page
    const std::uint64_t per_chunk = buffers.chunk_facets();
    EXPECT_LT(per_chunk, facets_per_chunk(1'000'000));  // room for the pages around a chunk
    ASSERT_EQ(upload_facet_slot(dev.ctx, buffers, VertexSlot::stl, store, analyses), UploadResult::ok);
    ASSERT_EQ(upload_facet_slot(dev.ctx, buffers, VertexSlot::stl_draft, store, analyses), UploadResult::ok);
    const FacetLayout layout = plan_facet_chunks(counts, per_chunk);
    ASSERT_EQ(buffers.chunk_count(VertexSlot::stl), layout.chunks.size());
    ASSERT_GT(layout.chunks.size(), 2u);

    for (std::size_t i = 0; i < layout.chunks.size(); ++i) {
        const VertexBuffer& chunk = buffers.chunk(VertexSlot::stl, i);
        const std::uint64_t first = layout.chunks[i].first, count = layout.chunks[i].count;
        EXPECT_EQ(chunk.base_offset, first * 72 % buffers.import_alignment) << i;
        EXPECT_EQ(chunk.vertex_count, 3 * count) << i;
        store.facets[first * 18 + 1] = -1.0f - static_cast<float>(i);  // written after the upload
        const auto from = store.facets.begin() + static_cast<std::ptrdiff_t>(first * 18);
        EXPECT_EQ(read_back(dev, chunk), std::vector<float>(from, from + static_cast<std::ptrdiff_t>(count * 18))) << i;
    }
    const std::uint64_t first = layout.chunks[1].first;
    analyses.draft.colours[first * 9] = -5.0f;
    EXPECT_EQ(read_back(dev, buffers.chunk(VertexSlot::stl_draft, 1))[0], static_cast<float>(first * 9 % 7919) + 0.5f);
    destroy_vertex_buffers(dev.ctx.device, buffers);

    // A heap that holds one chunk: the second cannot be had.
    ASSERT_EQ(setenv("KELTO_TEST_MEMORY", "heap=1000000", 1), 0);
    std::uint32_t failed = 99;
    EXPECT_EQ(upload_facet_slot(dev.ctx, buffers, VertexSlot::stl, store, analyses, &failed), UploadResult::out_of_memory);
    ASSERT_EQ(unsetenv("KELTO_TEST_MEMORY"), 0);
    EXPECT_EQ(failed, 1u);
    EXPECT_EQ(buffers.chunk_count(VertexSlot::stl), 0u);
}

}  // namespace
}  // namespace kelto
