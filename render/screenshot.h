// Screenshot: copies the swapchain image the view has just rendered into a host-visible buffer
// and writes it as an RGBA PNG file — exactly the pixels the view presents. Without a display
// the same copy reads the offscreen image the frame was drawn into instead.
//
// The copy runs on the view's queue between the frame's submit and its present: it waits on the
// frame's render-complete semaphore, moves the image PRESENT_SRC → TRANSFER_SRC, copies it,
// moves it back to PRESENT_SRC and signals its own semaphore, which the present waits on instead.
// Needs swapchain images made with TRANSFER_SRC usage; B8G8R8A8 and R8G8B8A8 UNORM/SRGB only.
// A Capture owns its objects from begin_capture until finish_capture; UI thread only.
#pragma once

#include "render/context.h"
#include "render/fatal.h"
#include "render/targets.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelto {

struct Capture {
    VkCommandBuffer command_buffer = VK_NULL_HANDLE;  // from the context's pool
    VkBuffer buffer = VK_NULL_HANDLE;                 // width * height * 4 bytes, tightly packed
    VkDeviceMemory memory = VK_NULL_HANDLE;           // host-visible, host-coherent
    VkFence fence = VK_NULL_HANDLE;                   // signalled when the copy is done
    VkSemaphore copied = VK_NULL_HANDLE;              // the present waits on this
    VkExtent2D extent{};
    VkFormat format = VK_FORMAT_UNDEFINED;            // the swapchain image's format
};

// Called between the submit and the present of the frame whose image is captured. Records and
// submits the copy of swapchain image `image_index` (in PRESENT_SRC layout after the render
// pass), waiting on `rendered`; returns in `present_wait` the semaphore the present must wait on.
// On failure the capture's objects are already destroyed and `present_wait` is `rendered`.
[[nodiscard]] Fatal begin_capture(const Context& ctx, const Targets& t, std::uint32_t image_index,
                                  const ViewSize& size, VkSemaphore rendered, Capture& capture,
                                  VkSemaphore& present_wait);

// After the present: waits for the copy, writes the pixels as a PNG file (write_png_file) and
// destroys the capture's objects (also on failure). False with `error` set when the file cannot
// be written.
bool finish_capture(const Context& ctx, Capture& capture, const std::string& png_path,
                    std::string& error);

// Without a window: submits the frame's command buffer `frame` (drawn into t.offscreen_image,
// left a colour attachment by the offscreen pass) and the copy in one submission, waits for
// them and writes the pixels as finish_capture does. False with `error` set (the stop message
// of what failed, or the file's write error).
bool save_offscreen_frame(const Context& ctx, const Targets& t, VkCommandBuffer frame, const std::string& png_path,
                          std::string& error);

// Pure parts, testable without a device.
// Writes RGBA8 pixels as a PNG file, whole or not at all (model/output_file.h): on any failure
// (a full disk, a path that names a FIFO, a device or a link) the file that was there stays as
// it was and `error` gives the path and the reason.
bool write_png_file(const std::string& path, const std::uint8_t* rgba, std::uint32_t width,
                    std::uint32_t height, std::string& error);

// Tightly packed swapchain pixels of `format` to RGBA8 with alpha forced to 255. False for a
// format the capture does not know.
bool swapchain_pixels_to_rgba(VkFormat format, const std::uint8_t* pixels, std::uint32_t width,
                              std::uint32_t height, std::vector<std::uint8_t>& rgba);

}  // namespace kelto
