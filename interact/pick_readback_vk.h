// Pick read-back: submits an identification render of the select command buffer and reads one
// pixel of the select image or of the depth image back to the host.
//
// Each read-back copies just the one pixel into a small host-visible, host-coherent buffer
// through a one-time command buffer from the context's pool, waits on its own fence and frees
// everything again; nothing is cached between clicks. The select image is read in
// TRANSFER_SRC_OPTIMAL (where the select pass leaves it); the depth image is moved from its
// attachment layout to TRANSFER_SRC_OPTIMAL after the depth writes and back again for the next
// frame. Preconditions, kept by the view: no frame that writes the depth image is still in
// flight (the frame fences were waited on), and the select render was waited on by
// `ReDraw_pick_file`. A point outside the image reads nothing. UI thread only.
#pragma once

#include "render/context.h"
#include "render/targets.h"

#include <array>
#include <cstdint>
#include <optional>

namespace kelto {

// Submits `select_command_buffer` and waits for it (nothing without a select command buffer).
void ReDraw_pick_file(const Context& ctx, const Targets& t);

// glReadPixels_color and glReadPixels_depth keep the names the trace prints; they read one texel
// back from the device, nothing here is OpenGL.
// The colour bytes (R, G, B) of client pixel (x, y) of the select image, whose size is
// width x height; none for a point outside the image, or when the device has no memory for the
// one-texel read-back buffer (the pick then finds nothing).
std::optional<std::array<std::uint8_t, 3>> glReadPixels_color(const Context& ctx, const Targets& t, std::int32_t x,
                                                               std::int32_t y, std::int32_t width,
                                                               std::int32_t height);

// The depth (0..1) the depth image holds at client pixel (x, y) from the last render; none
// for a point outside the image, a depth format it cannot decode, or no memory for the read-back.
std::optional<float> glReadPixels_depth(const Context& ctx, const Targets& t, std::int32_t x, std::int32_t y,
                                        std::int32_t width, std::int32_t height);

// Decodes one depth texel of `format` (D16, D32 float, the depth of D24S8 / X8D24) into 0..1.
std::optional<float> decode_depth(VkFormat format, const std::uint8_t* texel);

}  // namespace kelto
