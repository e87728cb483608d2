// Drawing one frame: acquire a swapchain image, submit its pre-recorded command buffer, present
// it — with the frame slot's fence and semaphores (two frames in flight). And, until the scene
// recording exists, a recording that clears an image to white (colour 1,1,1,1, depth 1.0).
//
// The caller repairs an out-of-date or lost swapchain and decides whether to acquire again.
// UI thread only.
#pragma once

#include "render/context.h"
#include "render/targets.h"

namespace kelto {

// Waits for the current frame slot's fence (no timeout) and acquires an image into
// t.current_image_index with the slot's image_acquired semaphore.
VkResult acquire_next_image(Context& ctx, Targets& t);

// Resets the slot's fence, submits image t.current_image_index's command buffer, presents it,
// and moves to the next frame slot before the present result is returned.
VkResult submit_and_present(Context& ctx, Targets& t);

// Records image `index`'s command buffer: the main pass over the whole view, cleared to white.
void record_clear_to_white(Context& ctx, Targets& t, const ViewSize& size, std::uint32_t index);

}  // namespace kelto
