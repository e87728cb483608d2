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
// Where the device can import host memory (VK_EXT_external_memory_host) and the store's facet
// array keeps its address (FloatArray::fixed_address), the facet slot is not copied at all: each
// chunk's buffer is the store's own pages, imported from the page its first facet lies in, and
// its bytes start `base_offset` into the buffer. Such a slot reads the store while it lives: it
// must be destroyed before the store's facet array is cut, cleared or replaced, which the store
// announces through ModelStore::before_facets_cut (appending facets is safe: the array does not
// move and the facets drawn keep their bytes). The draft
// slots, which the draft pass rewrites in place, are always copied.
//
// The three facet slots (stl, stl_draft, stl_draft_inv) are made of chunks, one buffer each,
// laid out by plan_facet_chunks (scene/facet_chunks.h) for the chunk capacity of the device's
// allocation limit: chunk 0 is the slot's own buffer, the others are in `later_chunks`. A scene
// within one allocation is one chunk, as every other slot is one buffer.
//
// Invariants: a slot is either empty (both handles null, size 0, no later chunks) or holds a
// buffer with its own memory whose `byte_size` bytes from `base_offset` are the slot's (a copied
// buffer has exactly those, an imported one whole pages around them). Slots are rebuilt whole, never
// patched: a builder expects its slot empty, and destroy_* empties it (null handles are skipped).
// Limits: byte counts are 64-bit. A buffer larger than one allocation may be
// (maxMemoryAllocationSize) or than its memory heap, or a failed allocation, is reported as an
// UploadResult; while a scene with files is built the caller turns it into the refusal of the
// file the device cannot hold (upload_refusal_message: file_to_refuse for a facet slot,
// file_to_refuse_for_overlays for another), otherwise into the fatal stop (upload_failure); the
// slot then stays empty. A zero-byte upload leaves the slot empty and succeeds: nothing is drawn
// from it. Every upload has finished (written, or copied on the GPU) when it returns; UI thread
// only. The test seam (render/test_seam.h) may make the allocation limit and the heaps smaller.
#pragma once

#include "interact/camera.h"
#include "model/model_store.h"
#include "render/context.h"
#include "render/fatal.h"
#include "render/font_atlas.h"
#include "render/gpu.h"
#include "render/trace.h"
#include "render/vertex_slot_list.h"
#include "scene/analyses.h"
#include "scene/facet_chunks.h"

#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelto {

struct VertexBuffer {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkDeviceSize byte_size = 0;       // exactly the uploaded byte count
    std::uint64_t vertex_count = 0;   // byte_size / the slot's vertex stride
    VkDeviceSize base_offset = 0;     // where those bytes start in the buffer (imported chunks)
};

// How large one allocation may be (VkPhysicalDeviceMaintenance3Properties, or the test seam's
// smaller limit); the heap sizes come from the context's memory properties.
struct AllocationLimits {
    VkDeviceSize max_allocation_size = ~VkDeviceSize{0};
};
AllocationLimits query_allocation_limits(const Context& ctx);

// True for the three slots copied from the store's per-facet arrays, which are made of chunks.
constexpr bool is_facet_slot(VertexSlot slot) {
    return slot == VertexSlot::stl || slot == VertexSlot::stl_draft || slot == VertexSlot::stl_draft_inv ||
           slot == VertexSlot::stl_thickness;
}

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
    std::array<VertexBuffer, VERTEX_SLOT_COUNT> slots{};  // a facet slot's chunk 0
    std::array<std::vector<VertexBuffer>, VERTEX_SLOT_COUNT> later_chunks{};  // facet slots' chunks 1, 2, ...
    AllocationLimits limits;  // set once from query_allocation_limits
    UploadPath path = UploadPath::staging;           // set once from choose_upload_path
    VkDeviceSize ring_bytes = STAGING_RING_BYTES;    // the ring's size when it is made
    StagingRing ring;
    // Set once by an owner whose store outlives the slots and who lets the facet slot go when
    // the store is about to cut its facets (ModelStore::before_facets_cut): the device's
    // host_import_alignment, so the facet slot imports the store's pages; 0 (the default)
    // copies them.
    VkDeviceSize import_alignment = 0;

    VertexBuffer& operator[](VertexSlot s) { return slots[static_cast<std::size_t>(s)]; }
    const VertexBuffer& operator[](VertexSlot s) const { return slots[static_cast<std::size_t>(s)]; }
    // How many chunks `s` has (0 when empty), and chunk i of it.
    std::size_t chunk_count(VertexSlot s) const;
    const VertexBuffer& chunk(VertexSlot s, std::size_t i) const;
    // The facets one chunk of a facet slot holds with these limits (an imported chunk takes up
    // to two pages more than its facets).
    std::uint64_t chunk_facets() const;
};

enum class UploadResult {
    ok,
    too_large,      // larger than one allocation or its memory heap may be
    out_of_memory,  // the allocation failed
};
// What a buffer or texture the scene needs that could not be made means for the scene: too
// large, or out of memory (the device's memory, or no type of the kind asked for); any other
// failure is an internal fault.
UploadResult upload_result(const GpuError& error);
// The fatal stop for a failed upload ("[ GPUメモリ取得中 ... ]" ...); empty for ok.
Fatal upload_failure(UploadResult result);
// The box shown when the file at `path` is refused because the device cannot hold its facets:
// the same stage and reason, then the file and that it is not loaded.
std::string upload_refusal_message(UploadResult result, std::string_view path);
// The file refused when chunk `failed_chunk` of a facet slot could not be made: the chunk
// layout's choice among the files numbered `first_new_file` and up (FacetLayout::
// file_to_give_up), the last file when the layout names none.
std::int32_t file_to_refuse(const VertexBuffers& buffers, const ModelStore& store, std::uint32_t failed_chunk,
                            std::int32_t first_new_file);

// The file refused when a buffer other than the facets' (an overlay) cannot be made beside
// them: the one with the most facets among the files numbered `first_new_file` and up (added
// since the scene was last built), or among all files when none is new; of equals the later.
// -1 without files.
std::int32_t file_to_refuse_for_overlays(const ModelStore& store, std::int32_t first_new_file);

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

// One facet slot from `store` and its `analyses` (any pair: the view's, or the reduced copy's),
// in the chunks of plan_facet_chunks for buffers.chunk_facets(); no trace of its own. On failure
// the slot stays empty and `failed_chunk`, when given, is set to the chunk that could not be made.
UploadResult upload_facet_slot(const Context& ctx, VertexBuffers& buffers, VertexSlot slot, const ModelStore& store,
                               const Analyses& analyses, std::uint32_t* failed_chunk = nullptr);
// The same for a colour slot whose 9 floats a facet come from `colours` (an analysis's colours
// kept beside the store) rather than from the store itself, with the slot's trace pair.
UploadResult prepare_vertex_buffer_facet_colours(const Context& ctx, VertexBuffers& buffers, VertexSlot slot,
                                                 const ModelStore& store, std::span<const float> colours,
                                                 std::uint32_t* failed_chunk = nullptr);

// The three buffers copied from the per-facet arrays, the facets and the two draft colour arrays
// (the pick renders compute their colours from the vertex number and need none), each with its
// trace pair.
UploadResult prepare_vertex_buffer_stl(const Context& ctx, VertexBuffers& buffers, const ModelStore& store,
                                       const Analyses& analyses, std::uint32_t* failed_chunk = nullptr);
UploadResult prepare_vertex_buffer_stl_draft(const Context& ctx, VertexBuffers& buffers, const ModelStore& store,
                                             const Analyses& analyses, std::uint32_t* failed_chunk = nullptr);
UploadResult prepare_vertex_buffer_stl_draft_inv(const Context& ctx, VertexBuffers& buffers, const ModelStore& store,
                                                 const Analyses& analyses, std::uint32_t* failed_chunk = nullptr);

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
// One slot with all its chunks.
void destroy_vertex_slot(VkDevice device, VertexBuffers& buffers, VertexSlot slot);
// All thirteen slots (the full teardown of a rebuild); the staging ring stays for the next.
void destroy_vertex_buffers(VkDevice device, VertexBuffers& buffers);
// The staging ring, its command buffer and fence (the final teardown, before the command pool).
void destroy_staging_ring(VkDevice device, VkCommandPool pool, VertexBuffers& buffers);
// Only the slots a window resize rebuilds: the three pixel-quad buffers.
void destroy_window_size_vertex_buffers(VkDevice device, VertexBuffers& buffers);

}  // namespace kelto
