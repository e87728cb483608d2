// Vertex buffers: the thirteen device-local vertex-buffer slots of the view, the one upload
// that fills them, the three buffers copied from the store's per-facet arrays and the uploads of
// the overlay geometry.
//
// The upload takes one of two paths, chosen once at start-up from the device's memory types:
// where some memory is device-local, host-visible and host-coherent (a software or integrated
// device, a resizable BAR), the buffer is made there and the array written into it in place;
// elsewhere the bytes go through one staging ring, kept and reused for every upload, in pieces
// of at most its size, each copied on the queue before the next is written.
//
// Invariants: a slot is either empty (both handles null, size 0) or holds a buffer of exactly
// `byte_size` bytes with its own memory. Slots are rebuilt whole, never patched: a builder
// expects its slot empty, and destroy_* empties it (null handles are skipped).
// Limits: byte counts are 64-bit. A buffer larger than one allocation may be
// (maxMemoryAllocationSize) or than its memory heap, or a failed allocation, is reported as an
// UploadResult the caller turns into the fatal stop (upload_failure_message); the slot then
// stays empty. A zero-byte upload leaves the slot empty and succeeds: nothing is drawn from it.
// Every upload has finished (written, or copied on the GPU) when it returns; UI thread only.
#pragma once

#include "interact/camera.h"
#include "model/model_store.h"
#include "render/context.h"
#include "render/fatal.h"
#include "render/font_atlas.h"
#include "render/trace.h"
#include "render/vertex_slot_list.h"

#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace kelto {

struct VertexBuffer {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkDeviceSize byte_size = 0;       // exactly the uploaded byte count
    std::uint64_t vertex_count = 0;   // byte_size / the slot's vertex stride
};

// How large one allocation may be (VkPhysicalDeviceMaintenance3Properties); the heap sizes
// come from the context's memory properties.
struct AllocationLimits {
    VkDeviceSize max_allocation_size = ~VkDeviceSize{0};
};
AllocationLimits query_allocation_limits(const Context& ctx);

enum class UploadPath : std::uint8_t {
    in_place,  // device-local memory the host writes directly
    staging,   // device-local memory filled by copies from the staging ring
};
// The path for a device with these memory types: in place when one type is device-local,
// host-visible and host-coherent, unless the test seam hides it ("host-visible-device-memory").
UploadPath choose_upload_path(const VkPhysicalDeviceMemoryProperties& memory);

// The staging ring: one host-visible buffer, mapped for its whole life, with the command buffer
// and fence of its copies. Made by the first staged upload, destroyed by destroy_staging_ring.
struct StagingRing {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    void* mapped = nullptr;
    VkDeviceSize size = 0;
    VkCommandBuffer command_buffer = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;
};
inline constexpr VkDeviceSize STAGING_RING_BYTES = VkDeviceSize{32} << 20;

struct VertexBuffers {
    std::array<VertexBuffer, VERTEX_SLOT_COUNT> slots{};
    AllocationLimits limits;  // set once from query_allocation_limits
    UploadPath path = UploadPath::staging;           // set once from choose_upload_path
    VkDeviceSize ring_bytes = STAGING_RING_BYTES;    // the ring's size when it is made
    StagingRing ring;

    VertexBuffer& operator[](VertexSlot s) { return slots[static_cast<std::size_t>(s)]; }
    const VertexBuffer& operator[](VertexSlot s) const { return slots[static_cast<std::size_t>(s)]; }
};

enum class UploadResult {
    ok,
    too_large,      // larger than one allocation or its memory heap may be
    out_of_memory,  // the allocation failed
};
// The fatal stop for a failed upload ("[ GPUメモリ取得中 ... ]" ...); empty for ok.
Fatal upload_failure(UploadResult result);

// The upload: byte_count bytes of `data` into a new device-local vertex buffer in `target`,
// which must be empty, by the buffers' path. vertex_stride is the bytes per vertex of the slot.
// On failure everything made for the target is released and the target stays empty.
UploadResult prepare_vertex_buffer_upload_float(const Context& ctx, VertexBuffers& buffers, const float* data,
                                                VkDeviceSize byte_count, std::uint32_t vertex_stride,
                                                VertexBuffer& target);
// The same for one of the view's slots, from a whole float array (no trace of its own: the
// builder that calls it writes its trace pair).
UploadResult upload_vertex_slot(const Context& ctx, VertexBuffers& buffers, VertexSlot slot,
                                std::span<const float> data);

// The three buffers copied from the store's per-facet arrays (the pick renders compute their
// colours from the vertex number and need none).
UploadResult prepare_vertex_buffer_stl(const Context& ctx, VertexBuffers& buffers, const ModelStore& store);
UploadResult prepare_vertex_buffer_stl_draft(const Context& ctx, VertexBuffers& buffers, const ModelStore& store);
UploadResult prepare_vertex_buffer_stl_draft_inv(const Context& ctx, VertexBuffers& buffers, const ModelStore& store);

// The overlays (geometry in scene/overlay_geometry.h).
UploadResult prepare_vertex_buffer_coordinate(const Context& ctx, VertexBuffers& buffers, const Camera& camera);
UploadResult prepare_vertex_buffer_origin(const Context& ctx, VertexBuffers& buffers, const Camera& camera);
UploadResult prepare_vertex_buffer_text_coordinate(const Context& ctx, VertexBuffers& buffers, const Camera& camera,
                                                   const GlyphTable& font_a, std::int32_t view_width,
                                                   std::int32_t view_height);
UploadResult prepare_vertex_buffer_text_origin(const Context& ctx, VertexBuffers& buffers, const Camera& camera,
                                               const GlyphTable& font_a, std::int32_t view_width,
                                               std::int32_t view_height);
UploadResult prepare_vertex_buffer_logo(const Context& ctx, VertexBuffers& buffers, const GlyphTable& font_b,
                                        std::int32_t view_width, std::int32_t view_height,
                                        std::int32_t& logo_glyph_count);
UploadResult prepare_vertex_buffer_bounding(const Context& ctx, VertexBuffers& buffers, const ModelStore& store);

// Destroys the buffer, then frees the memory, each only when not null; the slot is empty after.
void destroy_vertex_buffer(VkDevice device, VertexBuffer& slot);
// All thirteen slots (the full teardown of a rebuild); the staging ring stays for the next.
void destroy_vertex_buffers(VkDevice device, VertexBuffers& buffers);
// The staging ring, its command buffer and fence (the final teardown, before the command pool).
void destroy_staging_ring(VkDevice device, VkCommandPool pool, VertexBuffers& buffers);
// Only the slots a window resize rebuilds: the three pixel-quad buffers.
void destroy_window_size_vertex_buffers(VkDevice device, VertexBuffers& buffers);

}  // namespace kelto
