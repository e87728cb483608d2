/*
 * Creates, fills and frees the GPU vertex buffers of the view's slots. `upload` fills a buffer one
 * of two ways: in place, by mapping host-visible device-local memory and copying once, or staged,
 * through a lazily made ring buffer whose pieces are each copied on the queue and waited for. The
 * facet slots are split into chunks by plan_facet_chunks: the first chunk sits in the slot itself
 * and the rest in later_chunks. The stl slot may instead import the store's own pages. A
 * process-wide byte count rises on each successful upload and falls on each destroy, and feeds the
 * test seam's heap limit. On a chunk failure the whole slot is freed and the failing chunk index
 * reported, and file_to_refuse maps that index back to a file. Slots must be empty before an
 * upload.
 */
#include "scene/vertex_buffers.h"

#include "render/frame_submit.h"
#include "render/gpu.h"
#include "render/test_seam.h"
#include "render/vk_check.h"
#include "scene/overlay_geometry.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>

namespace kelto {
namespace {

// Whether an allocation of these requirements from memory type `type` is allowed at all.
bool fits(const Context& ctx, const AllocationLimits& limits, const VkMemoryRequirements& req,
          std::uint32_t type) {
    // The request must pass both the per-allocation maximum and the size of the heap behind
    // `type`.
    return req.size <= limits.max_allocation_size && req.size <= heap_size(ctx, type);
}

// The bytes every vertex buffer of the process holds, for the test seam's full heap: with the
// seam's heap set, an upload that would go beyond it fails as a full device fails it.
std::atomic<std::uint64_t> held_vertex_bytes{0};

// Applies only when the test seam sets a "heap" limit. With a limit of 1000, 800 bytes held and
// 300 more asked for, the upload is refused.
bool seam_heap_full(VkDeviceSize byte_count) {
    const std::optional<std::uint64_t> seam_heap = test_seam_memory_limit("heap");
    return seam_heap && held_vertex_bytes.load() + byte_count > *seam_heap;
}



// All three flags are required, so memory that is device-local but not host-coherent does not
// count.
constexpr VkMemoryPropertyFlags IN_PLACE_MEMORY =
    VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT | VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
constexpr VkMemoryPropertyFlags HOST_MEMORY = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;

// Bit i of type_bits allows memory type i. The loop stops at 32 because the mask has 32 bits:
// type_bits 0b100 checks only type 2.
bool has_memory_type(const VkPhysicalDeviceMemoryProperties& memory, std::uint32_t type_bits,
                     VkMemoryPropertyFlags required) {
    for (std::uint32_t i = 0; i < 32 && i < memory.memoryTypeCount; ++i)
        if (((type_bits >> i) & 1u) && (memory.memoryTypes[i].propertyFlags & required) == required) return true;
    return false;
}

// Creates a buffer and its memory of the given kind, bound; on failure nothing is left behind.
UploadResult create_buffer(const Context& ctx, const AllocationLimits& limits, VkDeviceSize size,
                           VkBufferUsageFlags usage, VkMemoryPropertyFlags properties, VkBuffer& buffer,
                           VkDeviceMemory& memory) {
    // The heap limit is on, so the shared creator also checks the heap's size.
    const MemoryRequest request{
        .properties = properties, .max_allocation = limits.max_allocation_size, .heap_limit = true};
    GpuBuffer made;
    const UploadResult result = upload_result(kelto::create_buffer(ctx, size, usage, request, made));
    // The out-parameters are copied from `made` whatever the result, so on failure they take
    // whatever the shared creator left there.
    buffer = made.buffer;
    memory = made.memory;
    return result;
}

constexpr VkBufferUsageFlags VERTEX_USAGE = VERTEX_BUFFER_USAGE;

// In place: the buffer in memory the host writes, filled with one copy. Host writes before a
// submission are visible to it, so nothing else is needed.
UploadResult upload_in_place(const Context& ctx, const AllocationLimits& limits, const float* data,
                             VkDeviceSize byte_count, VertexBuffer& made) {
    const UploadResult result =
        create_buffer(ctx, limits, byte_count, VERTEX_USAGE, IN_PLACE_MEMORY, made.buffer, made.memory);
    if (result != UploadResult::ok) return result;
    void* mapped = nullptr;
    // Only byte_count bytes are mapped and unmapped right after the copy. The memory is
    // host-coherent, so no flush call is made.
    VK_CHECK(vkMapMemory(ctx.device, made.memory, 0, byte_count, 0, &mapped));
    std::memcpy(mapped, data, static_cast<std::size_t>(byte_count));
    vkUnmapMemory(ctx.device, made.memory);
    return UploadResult::ok;
}

// The ring, made on first use: a mapped host buffer, a command buffer and a fence.
UploadResult make_ring(const Context& ctx, VertexBuffers& buffers) {
    StagingRing& ring = buffers.ring;
    // A non-null ring buffer marks the ring as made; later calls reuse it, with the size fixed at
    // ring_bytes.
    if (ring.buffer) return UploadResult::ok;
    const UploadResult result = create_buffer(ctx, buffers.limits, buffers.ring_bytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                                              HOST_MEMORY, ring.buffer, ring.memory);
    if (result != UploadResult::ok) return result;
    ring.size = buffers.ring_bytes;
    // The whole ring stays mapped for its lifetime; free_memory in destroy_staging_ring ends the
    // mapping.
    VK_CHECK(vkMapMemory(ctx.device, ring.memory, 0, VK_WHOLE_SIZE, 0, &ring.mapped));
    allocate_one_off_submission(ctx, ring.command_buffer, ring.fence);
    return UploadResult::ok;
}

// One piece through the ring: written into it, copied on the queue to `offset` of the target,
// waited for. The barrier makes the copy visible to the vertex input (and later transfers) of
// every later submission.
void copy_through_ring(const Context& ctx, StagingRing& ring, const unsigned char* bytes, VkDeviceSize size,
                       VkBuffer target, VkDeviceSize offset) {
    // Each piece overwrites the start of the ring. This works only because the previous piece's
    // submit_and_wait has returned, and `size` must not exceed ring.size.
    std::memcpy(ring.mapped, bytes, static_cast<std::size_t>(size));
    // The pool resets command buffers on begin; the last copy's fence has been waited for.
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    VK_CHECK(vkBeginCommandBuffer(ring.command_buffer, &begin));
    // Copies from ring offset 0 to `offset` of the target, `size` bytes.
    const VkBufferCopy region{0, offset, size};
    vkCmdCopyBuffer(ring.command_buffer, ring.buffer, target, 1, &region);
    buffer_barrier(ring.command_buffer, target, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT,
                   VK_PIPELINE_STAGE_VERTEX_INPUT_BIT | VK_PIPELINE_STAGE_TRANSFER_BIT,
                   VK_ACCESS_VERTEX_ATTRIBUTE_READ_BIT | VK_ACCESS_TRANSFER_READ_BIT, offset, size);
    VK_CHECK(vkEndCommandBuffer(ring.command_buffer));
    // The queue is waited on for every piece, so a staged upload is fully synchronous.
    submit_and_wait(ctx, {&ring.command_buffer, 1}, ring.fence);
}

// Staged: the buffer in device-local memory, filled piece by piece through the ring.
UploadResult upload_staged(const Context& ctx, VertexBuffers& buffers, const float* data, VkDeviceSize byte_count,
                           VertexBuffer& made) {
    // The ring is made before the vertex buffer, so a ring failure leaves nothing else made. A
    // ring that succeeded stays for later uploads even if the buffer then fails.
    UploadResult result = make_ring(ctx, buffers);
    if (result != UploadResult::ok) return result;
    result = create_buffer(ctx, buffers.limits, byte_count, VERTEX_USAGE, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT,
                           made.buffer, made.memory);
    if (result != UploadResult::ok) return result;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    // Sends pieces of at most ring.size each: 10 MiB through a 4 MiB ring goes as 4, 4 and 2 MiB
    // at offsets 0, 4 and 8 MiB.
    for (VkDeviceSize at = 0; at < byte_count; at += buffers.ring.size)
        copy_through_ring(ctx, buffers.ring, bytes + at, std::min(buffers.ring.size, byte_count - at), made.buffer, at);
    return UploadResult::ok;
}

UploadResult upload(const Context& ctx, VertexBuffers& buffers, const float* data, VkDeviceSize byte_count,
                    std::uint32_t vertex_stride, VertexBuffer& target) {
    // Clearing the target first makes every failure return leave it empty.
    target = {};
    // Zero bytes succeed with no buffer at all, so the slot stays empty and chunk_count reports 0.
    if (byte_count == 0) return UploadResult::ok;
    // Oversized data is refused before any GPU call, as is data beyond the seam's heap below.
    if (byte_count > buffers.limits.max_allocation_size) return UploadResult::too_large;
    if (seam_heap_full(byte_count)) return UploadResult::out_of_memory;
    VertexBuffer made;
    const UploadResult result = buffers.path == UploadPath::in_place
                                    ? upload_in_place(ctx, buffers.limits, data, byte_count, made)
                                    : upload_staged(ctx, buffers, data, byte_count, made);
    if (result != UploadResult::ok) return result;
    made.byte_size = byte_count;
    // For example, 72 bytes at stride 24 give 3 vertices; stride 0 gives 0 instead of dividing.
    made.vertex_count = vertex_stride ? byte_count / vertex_stride : 0;
    // Bytes are counted only once the upload has succeeded, matching the decrement in
    // destroy_vertex_buffer.
    held_vertex_bytes += byte_count;
    target = made;
    return UploadResult::ok;
}

// Chunk bytes [from, to) of `array` read in place: the pages holding them imported as the
// memory of a buffer that covers them. ok with `made` set; anything else leaves nothing behind,
// and `unsupported` (no memory type takes these pages) lets the caller copy the chunk instead.
enum class ImportResult { ok, unsupported, failed };
ImportResult import_chunk(const Context& ctx, const VertexBuffers& buffers, const FloatArray& array,
                          std::uint64_t from, std::uint64_t to, VertexBuffer& made, UploadResult& failure) {
    // The chunk is widened to whole pages: with a page of 4096, from 5000 and to 9000 give base
    // 4096 and end 12288, an 8192-byte buffer, with the data starting 904 bytes in.
    const VkDeviceSize page = buffers.import_alignment;
    const VkDeviceSize base = from / page * page;
    const VkDeviceSize end = (to + page - 1) / page * page;
    assert(end <= array.capacity() * sizeof(float) && "imported pages lie in the array's storage");
    // The import call takes a non-const pointer, so the const array's storage is cast for it.
    void* pointer = const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(array.data()) + base);
    VkMemoryHostPointerPropertiesEXT host{VK_STRUCTURE_TYPE_MEMORY_HOST_POINTER_PROPERTIES_EXT};
    // If the pointer's properties cannot be queried, the chunk is reported unsupported and the
    // caller copies it instead.
    if (ctx.get_memory_host_pointer_properties(ctx.device, VK_EXTERNAL_MEMORY_HANDLE_TYPE_HOST_ALLOCATION_BIT_EXT,
                                               pointer, &host) != VK_SUCCESS)
        return ImportResult::unsupported;

    VkExternalMemoryBufferCreateInfo external{VK_STRUCTURE_TYPE_EXTERNAL_MEMORY_BUFFER_CREATE_INFO};
    external.handleTypes = VK_EXTERNAL_MEMORY_HANDLE_TYPE_HOST_ALLOCATION_BIT_EXT;
    if (const GpuError e = create_buffer_handle(ctx, end - base, VERTEX_USAGE, made.buffer, &external)) {
        failure = upload_result(e);
        return ImportResult::failed;
    }
    VkMemoryRequirements req;
    vkGetBufferMemoryRequirements(ctx.device, made.buffer, &req);
    // Only types allowed both by the buffer and by these host pages can back the import.
    const std::uint32_t types = req.memoryTypeBits & host.memoryTypeBits;
    // A buffer that needs more bytes than the imported pages span cannot be bound to them.
    if (types == 0 || req.size > end - base) {
        vkDestroyBuffer(ctx.device, made.buffer, nullptr);
        made.buffer = VK_NULL_HANDLE;
        return ImportResult::unsupported;
    }
    const std::uint32_t type = choose_memory_type(ctx, types, 0);
    // An oversized import is a hard failure, reported as too_large, not a fallback to copying.
    if (!fits(ctx, buffers.limits, req, type)) {
        vkDestroyBuffer(ctx.device, made.buffer, nullptr);
        made.buffer = VK_NULL_HANDLE;
        failure = UploadResult::too_large;
        return ImportResult::failed;
    }
    VkImportMemoryHostPointerInfoEXT import{VK_STRUCTURE_TYPE_IMPORT_MEMORY_HOST_POINTER_INFO_EXT};
    import.handleType = VK_EXTERNAL_MEMORY_HANDLE_TYPE_HOST_ALLOCATION_BIT_EXT;
    import.pHostPointer = pointer;
    // The allocation is exactly the page span, with the host pointer chained in to import it.
    const MemoryRequest imported{.allowed_types = host.memoryTypeBits, .size = end - base, .next = &import};
    if (const GpuError e = allocate_memory(ctx, req, imported, made.memory)) {
        vkDestroyBuffer(ctx.device, made.buffer, nullptr);
        // Resetting `made` clears both handles, since the memory was never made.
        made = {};
        failure = upload_result(e);
        return ImportResult::failed;
    }
    VK_CHECK(vkBindBufferMemory(ctx.device, made.buffer, made.memory, 0));
    // Draws must read from base_offset into this buffer, where chunk byte `from` lies.
    made.base_offset = from - base;
    return ImportResult::ok;
}

// Chunk bytes [from, to) of the array behind `slot`: imported where the owner asked for it and
// the array keeps its address, copied otherwise, as `upload` does.
UploadResult upload_chunk(const Context& ctx, VertexBuffers& buffers, VertexSlot slot, const FloatArray& array,
                          std::uint64_t from, std::uint64_t to, std::uint32_t stride, VertexBuffer& made) {
    const float* data = array.data() + from / sizeof(float);
    // Imports only for the stl slot, when an import alignment is known, the array keeps its
    // address and the chunk is not empty; anything else takes the ordinary copy.
    const bool in_place = slot == VertexSlot::stl && buffers.import_alignment && array.fixed_address() && to > from;
    if (!in_place) return prepare_vertex_buffer_upload_float(ctx, buffers, data, to - from, stride, made);
    // Uses the same trace step as the copying path, so traces look alike either way.
    trace_enter(TraceStep::prepare_vertex_buffer_upload_float);
    made = {};
    UploadResult result = UploadResult::ok;
    // The seam's heap is checked here because an import does not pass through `upload`.
    if (seam_heap_full(to - from)) {
        result = UploadResult::out_of_memory;
    } else {
        switch (import_chunk(ctx, buffers, array, from, to, made, result)) {
            case ImportResult::ok:
                made.byte_size = to - from;
                made.vertex_count = made.byte_size / stride;
                // Imported bytes are counted like copied ones, so destroy_vertex_buffer's
                // decrement balances them.
                held_vertex_bytes += made.byte_size;
                break;
            // `upload` resets `made` and counts its own bytes, so nothing from the failed import
            // remains.
            case ImportResult::unsupported: result = upload(ctx, buffers, data, to - from, stride, made); break;
            // import_chunk has already written the failure into `result`.
            case ImportResult::failed: break;
        }
    }
    trace_exit(TraceStep::prepare_vertex_buffer_upload_float);
    return result;
}

// A builder: its trace pair around the upload into its slot.
UploadResult build_slot(const Context& ctx, VertexBuffers& buffers, VertexSlot slot, std::span<const float> data) {
    // Brackets the upload with its slot's trace step, so a failure still leaves a matching exit.
    const TraceStep step = vertex_slot_step(slot);
    trace_enter(step);
    const UploadResult result = upload_vertex_slot(ctx, buffers, slot, data);
    trace_exit(step);
    return result;
}

// The arrays behind the three facet buffers.
const FloatArray& facet_array(const ModelStore& store, const Analyses& analyses, VertexSlot slot) {
    // The stl slot, and any other slot passed here, reads the store's facets.
    switch (slot) {
        case VertexSlot::stl_draft: return analyses.draft.colours;
        case VertexSlot::stl_draft_inv: return analyses.draft.colours_inv;
        default: return store.facets;
    }
}

UploadResult build_facet_slot(const Context& ctx, VertexBuffers& buffers, VertexSlot slot, const ModelStore& store,
                              const Analyses& analyses, std::uint32_t* failed_chunk) {
    const TraceStep step = vertex_slot_step(slot);
    trace_enter(step);
    const UploadResult result = upload_facet_slot(ctx, buffers, slot, store, analyses, failed_chunk);
    trace_exit(step);
    return result;
}

}  // namespace

// The seam can force staging. Otherwise any memory type with all three in-place flags selects the
// in-place path.
UploadPath choose_upload_path(const VkPhysicalDeviceMemoryProperties& memory) {
    if (hidden_by_test_seam("host-visible-device-memory")) return UploadPath::staging;
    return has_memory_type(memory, ~0u, IN_PLACE_MEMORY) ? UploadPath::in_place : UploadPath::staging;
}

// The maximum allocation size comes from the maintenance3 properties; the seam's "allocation"
// limit can only lower it.
AllocationLimits query_allocation_limits(const Context& ctx) {
    VkPhysicalDeviceMaintenance3Properties maintenance3{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MAINTENANCE_3_PROPERTIES};
    VkPhysicalDeviceProperties2 properties{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
    properties.pNext = &maintenance3;
    vkGetPhysicalDeviceProperties2(ctx.physical_device, &properties);
    const std::optional<std::uint64_t> seam = test_seam_memory_limit("allocation");
    return {seam ? std::min<VkDeviceSize>(maintenance3.maxMemoryAllocationSize, *seam)
                 : maintenance3.maxMemoryAllocationSize};
}

UploadResult upload_result(const GpuError& error) {
    // Too-large maps to too_large, and both out-of-memory and no suitable memory type map to
    // out_of_memory. Any other error goes to vk_fail.
    if (!error) return UploadResult::ok;
    if (error.failure == GpuFailure::too_large) return UploadResult::too_large;
    if (error.out_of_memory() || error.failure == GpuFailure::memory_type) return UploadResult::out_of_memory;
    vk_fail("creating a GPU buffer or image", error.result, __FILE__, __LINE__);
}

Fatal upload_failure(UploadResult result) {
    // ok gives an empty Fatal and too_large has its own message; out_of_memory, and any value not
    // listed, takes the shared memory message.
    switch (result) {
        case UploadResult::ok:
            return {};
        case UploadResult::too_large:
            return stage_failure("GPUメモリ取得中", "データがGPUメモリに一度に確保できる大きさを超えています。");
        case UploadResult::out_of_memory:
            break;
    }
    return stage_failure("GPUメモリ取得中", "\"メモリの取得ができませんでした。");
}

std::string upload_refusal_message(UploadResult result, std::string_view path) {
    // Builds four lines: the stage header, the reason, the file's path and the closing line.
    // too_large gets its own reason and every other result the memory one.
    std::string text = "[ GPUメモリ取得中 ... ]\n\n   > ";
    text += result == UploadResult::too_large ? "データがGPUメモリに一度に確保できる大きさを超えています。"
                                              : "\"メモリの取得ができませんでした。";
    text += "\n   > ";
    text += path;
    text += "\n   > このファイルは読み込みません。";
    return text;
}

std::int32_t file_to_refuse(const VertexBuffers& buffers, const ModelStore& store, std::uint32_t failed_chunk,
                            std::int32_t first_new_file) {
    const auto files = static_cast<std::size_t>(std::max(0, store.file_count));
    // Rebuilds the same layout the upload used, from the same counts and chunk size, so
    // failed_chunk still names the same facets.
    const FacetLayout layout =
        plan_facet_chunks(std::span<const std::int32_t>(store.facet_counts.data(), files), buffers.chunk_facets());
    const std::int32_t file = layout.file_to_give_up(failed_chunk, std::min(first_new_file, store.file_count));
    // When the layout names no file, the last loaded file is refused.
    return file >= 0 ? file : store.file_count - 1;
}

std::uint64_t VertexBuffers::chunk_facets() const {
    // Two pages of slack cover an imported chunk's widening, since rounding down the start and up
    // the end each add less than a page. If the limit is no larger than the slack, the size passed
    // is 1.
    const VkDeviceSize slack = 2 * import_alignment;
    return facets_per_chunk(limits.max_allocation_size > slack ? limits.max_allocation_size - slack : 1);
}

std::int32_t file_to_refuse_for_overlays(const ModelStore& store, std::int32_t first_new_file) {
    const std::int32_t files = std::clamp(store.file_count, 0, MAX_FILES);
    // The search covers only the new files, or all files when first_new_file is out of range.
    const std::int32_t from = first_new_file >= 0 && first_new_file < files ? first_new_file : 0;
    std::int32_t chosen = -1;
    for (std::int32_t f = from; f < files; ++f)
        if (chosen < 0 || store.facet_counts[static_cast<std::size_t>(f)] >= store.facet_counts[static_cast<std::size_t>(chosen)])
            chosen = f;
    return chosen;
}

std::size_t VertexBuffers::chunk_count(VertexSlot s) const {
    // The first chunk lives in the slot itself, so an empty slot means no chunks at all.
    return (*this)[s].buffer ? 1 + later_chunks[static_cast<std::size_t>(s)].size() : 0;
}

const VertexBuffer& VertexBuffers::chunk(VertexSlot s, std::size_t i) const {
    // Chunk 0 is the slot; chunk i is later_chunks entry i - 1.
    return i == 0 ? (*this)[s] : later_chunks[static_cast<std::size_t>(s)][i - 1];
}

UploadResult prepare_vertex_buffer_upload_float(const Context& ctx, VertexBuffers& buffers, const float* data,
                                                VkDeviceSize byte_count, std::uint32_t vertex_stride,
                                                VertexBuffer& target) {
    // Filling a slot that still holds a buffer would lose the old handles, hence the assert.
    assert(!target.buffer && !target.memory && "the slot must be empty");
    trace_enter(TraceStep::prepare_vertex_buffer_upload_float);
    const UploadResult result = upload(ctx, buffers, data, byte_count, vertex_stride, target);
    trace_exit(TraceStep::prepare_vertex_buffer_upload_float);
    return result;
}

UploadResult upload_vertex_slot(const Context& ctx, VertexBuffers& buffers, VertexSlot slot,
                                std::span<const float> data) {
    // The stride is the slot's floats per vertex times 4 bytes.
    return prepare_vertex_buffer_upload_float(ctx, buffers, data.data(), data.size_bytes(),
                                              slot_info(slot).floats_per_vertex * sizeof(float), buffers[slot]);
}

UploadResult prepare_vertex_buffer_facet_colours(const Context& ctx, VertexBuffers& buffers, VertexSlot slot,
                                                 const ModelStore& store, std::span<const float> colours,
                                                 std::uint32_t* failed_chunk) {
    // Colours come from the given span, laid out in the same chunks as the facets so each chunk
    // matches its facet chunk.
    assert(is_facet_slot(slot) && slot != VertexSlot::stl && buffers.chunk_count(slot) == 0 && "an empty colour slot");
    const TraceStep step = vertex_slot_step(slot);
    trace_enter(step);
    // Three vertices per facet: with 3 floats a vertex, a facet takes 36 bytes.
    const std::uint64_t facet_bytes = 3 * std::uint64_t{slot_info(slot).floats_per_vertex} * sizeof(float);
    const std::uint64_t array_bytes = colours.size() * sizeof(float);
    const auto files = static_cast<std::size_t>(std::clamp(store.file_count, 0, MAX_FILES));
    const FacetLayout layout =
        plan_facet_chunks(std::span<const std::int32_t>(store.facet_counts.data(), files), buffers.chunk_facets());
    UploadResult result = UploadResult::ok;
    // The loop condition stops at the first failed chunk.
    for (std::size_t i = 0; i < layout.chunks.size() && result == UploadResult::ok; ++i) {
        // Both ends are clamped to the array, so a colour array shorter than the facet counts
        // gives shorter or empty chunks.
        const std::uint64_t from = std::min(layout.chunks[i].first * facet_bytes, array_bytes);
        const std::uint64_t to = std::min((layout.chunks[i].first + layout.chunks[i].count) * facet_bytes, array_bytes);
        VertexBuffer made;
        result = prepare_vertex_buffer_upload_float(ctx, buffers, colours.data() + from / sizeof(float), to - from,
                                                    static_cast<std::uint32_t>(facet_bytes / 3), made);
        if (result != UploadResult::ok) {
            // A failure frees every chunk already made for the slot and records which chunk
            // failed.
            destroy_vertex_slot(ctx.device, buffers, slot);
            if (failed_chunk) *failed_chunk = static_cast<std::uint32_t>(i);
        } else if (i == 0) {
            buffers[slot] = made;
        } else {
            buffers.later_chunks[static_cast<std::size_t>(slot)].push_back(made);
        }
    }
    trace_exit(step);
    return result;
}

UploadResult upload_facet_slot(const Context& ctx, VertexBuffers& buffers, VertexSlot slot, const ModelStore& store,
                               const Analyses& analyses, std::uint32_t* failed_chunk) {
    assert(is_facet_slot(slot) && buffers.chunk_count(slot) == 0 && "an empty facet slot");
    // The same steps serve stl and the draft colour slots; only the source array differs.
    const FloatArray& array = facet_array(store, analyses, slot);
    const std::uint32_t stride = slot_info(slot).floats_per_vertex * static_cast<std::uint32_t>(sizeof(float));
    const std::uint64_t facet_bytes = 3 * std::uint64_t{stride};
    const std::uint64_t array_bytes = array.size() * sizeof(float);
    const auto files = static_cast<std::size_t>(std::clamp(store.file_count, 0, MAX_FILES));
    const FacetLayout layout =
        plan_facet_chunks(std::span<const std::int32_t>(store.facet_counts.data(), files), buffers.chunk_facets());
    std::vector<VertexBuffer>& later = buffers.later_chunks[static_cast<std::size_t>(slot)];
    // No facets: the one empty upload of an empty array, which leaves the slot empty.
    if (layout.chunks.empty()) return prepare_vertex_buffer_upload_float(ctx, buffers, array.data(), 0, stride, buffers[slot]);
    for (std::size_t i = 0; i < layout.chunks.size(); ++i) {
        // An array shorter than the counts (no colours) gives what it has.
        const std::uint64_t from = std::min(layout.chunks[i].first * facet_bytes, array_bytes);
        const std::uint64_t to = std::min((layout.chunks[i].first + layout.chunks[i].count) * facet_bytes, array_bytes);
        VertexBuffer made;
        const UploadResult result = upload_chunk(ctx, buffers, slot, array, from, to, stride, made);
        if (result != UploadResult::ok) {
            // The whole slot is freed so no partial set of chunks is drawn; failed_chunk lets
            // file_to_refuse name the file to drop.
            destroy_vertex_slot(ctx.device, buffers, slot);
            if (failed_chunk) *failed_chunk = static_cast<std::uint32_t>(i);
            return result;
        }
        // Chunk 0 goes into the slot itself and the others are appended in order, matching
        // chunk().
        if (i == 0)
            buffers[slot] = made;
        else
            later.push_back(made);
    }
    return UploadResult::ok;
}

UploadResult prepare_vertex_buffer_stl(const Context& ctx, VertexBuffers& buffers, const ModelStore& store,
                                       const Analyses& analyses, std::uint32_t* failed_chunk) {
    // Each facet builder wraps its slot's upload in that slot's trace step.
    return build_facet_slot(ctx, buffers, VertexSlot::stl, store, analyses, failed_chunk);
}
UploadResult prepare_vertex_buffer_stl_draft(const Context& ctx, VertexBuffers& buffers, const ModelStore& store,
                                             const Analyses& analyses, std::uint32_t* failed_chunk) {
    return build_facet_slot(ctx, buffers, VertexSlot::stl_draft, store, analyses, failed_chunk);
}
UploadResult prepare_vertex_buffer_stl_draft_inv(const Context& ctx, VertexBuffers& buffers, const ModelStore& store,
                                                 const Analyses& analyses, std::uint32_t* failed_chunk) {
    return build_facet_slot(ctx, buffers, VertexSlot::stl_draft_inv, store, analyses, failed_chunk);
}

UploadResult prepare_vertex_buffer_coordinate(const Context& ctx, VertexBuffers& buffers, const Camera& camera) {
    // The axis triad's vertices are sized by the camera's triad_size.
    return build_slot(ctx, buffers, VertexSlot::coordinate, coordinate_vertices(camera.triad_size));
}

UploadResult prepare_vertex_buffer_origin(const Context& ctx, VertexBuffers& buffers, const Camera& camera) {
    return build_slot(ctx, buffers, VertexSlot::origin, origin_vertices(camera.origin_axis_length));
}

UploadResult prepare_vertex_buffer_text_coordinate(const Context& ctx, VertexBuffers& buffers, const Camera& camera,
                                                   const GlyphTable& font_a, std::int32_t view_width,
                                                   std::int32_t view_height) {
    return build_slot(ctx, buffers, VertexSlot::text_coordinate,
                              text_coordinate_vertices(camera, font_a, view_width, view_height));
}

UploadResult prepare_vertex_buffer_text_origin(const Context& ctx, VertexBuffers& buffers, const Camera& camera,
                                               const GlyphTable& font_a, std::int32_t view_width,
                                               std::int32_t view_height) {
    return build_slot(ctx, buffers, VertexSlot::text_origin,
                              text_origin_vertices(camera, font_a, view_width, view_height));
}

UploadResult prepare_vertex_buffer_logo(const Context& ctx, VertexBuffers& buffers, const GlyphTable& font_b,
                                        std::int32_t view_width, std::int32_t view_height,
                                        std::int32_t& logo_glyph_count) {
    const LogoVertices logo = logo_vertices(font_b, view_width, view_height);
    // The glyph count is written before the upload, so it is set even when the upload fails.
    logo_glyph_count = logo.glyph_count;
    return build_slot(ctx, buffers, VertexSlot::logo, logo.vertices);
}

UploadResult prepare_vertex_buffer_bounding(const Context& ctx, VertexBuffers& buffers, const ModelStore& store) {
    return build_slot(ctx, buffers, VertexSlot::bounding, bounding_vertices(store));
}

void destroy_vertex_buffer(VkDevice device, VertexBuffer& slot) {
    // Each handle is destroyed only if present, so an empty or half-made slot can be passed.
    if (slot.buffer) vkDestroyBuffer(device, slot.buffer, nullptr);
    if (slot.memory) {
        free_memory(device, slot.memory);
        std::uint64_t held = held_vertex_bytes.load();
        // Lowers the held count by byte_size but never below zero: with 100 held and 150 freed, it
        // becomes 0. compare_exchange_weak reloads `held` on each failed attempt, so concurrent
        // changes are retried.
        while (!held_vertex_bytes.compare_exchange_weak(held, held - std::min<std::uint64_t>(held, slot.byte_size))) {
        }
    }
    // Resetting the slot makes a second destroy do nothing.
    slot = {};
}

void destroy_vertex_slot(VkDevice device, VertexBuffers& buffers, VertexSlot slot) {
    destroy_vertex_buffer(device, buffers[slot]);
    // The later chunks are freed too and the list cleared, so chunk_count becomes 0.
    for (VertexBuffer& chunk : buffers.later_chunks[static_cast<std::size_t>(slot)]) destroy_vertex_buffer(device, chunk);
    buffers.later_chunks[static_cast<std::size_t>(slot)].clear();
}

void destroy_vertex_buffers(VkDevice device, VertexBuffers& buffers) {
    // Covers every slot listed in VERTEX_SLOTS.
    for (const VertexSlotInfo& info : VERTEX_SLOTS) destroy_vertex_slot(device, buffers, info.slot);
}

void destroy_staging_ring(VkDevice device, VkCommandPool pool, VertexBuffers& buffers) {
    StagingRing& ring = buffers.ring;
    // The command buffer must be freed to the pool it came from, so the caller passes that pool.
    if (ring.command_buffer) vkFreeCommandBuffers(device, pool, 1, &ring.command_buffer);
    if (ring.fence) vkDestroyFence(device, ring.fence, nullptr);
    if (ring.buffer) vkDestroyBuffer(device, ring.buffer, nullptr);
    free_memory(device, ring.memory);  // unmaps it
    // A reset ring makes make_ring build a new one on next use.
    ring = {};
}

void destroy_window_size_vertex_buffers(VkDevice device, VertexBuffers& buffers) {
    for (const VertexSlotInfo& info : VERTEX_SLOTS)
        if (info.window_size_dependent) destroy_vertex_buffer(device, buffers[info.slot]);
}

}  // namespace kelto
