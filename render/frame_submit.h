// Drawing one frame: acquire a swapchain image, submit its pre-recorded command buffer, present
// it — with the frame slot's fence and semaphores (two frames in flight).
//
// The caller repairs an out-of-date or lost swapchain and decides whether to acquire again.
// Between submit_frame and present_frame another submission (a screenshot copy) may wait on
// the frame's render-complete semaphore and hand the present a semaphore of its own.
// UI thread only.
#pragma once

#include "render/context.h"
#include "render/targets.h"

namespace kelto {

// Waits for the current frame slot's fence (no timeout) and acquires an image into
// t.current_image_index with the slot's image_acquired semaphore.
VkResult acquire_next_image(Context& ctx, Targets& t);

// Resets the slot's fence, then submits image t.current_image_index's command buffer: it waits
// for the slot's image_acquired semaphore and signals its render_complete semaphore and fence.
void submit_frame(Context& ctx, Targets& t);

// Presents image t.current_image_index after `wait` (normally the slot's render_complete
// semaphore), then moves to the next frame slot before the present result is returned.
VkResult present_frame(Context& ctx, Targets& t, VkSemaphore wait);

// A primary command buffer from the context's pool and an unsignalled fence, for one-off
// submissions outside the frames (a screenshot's copy, the staging ring's copies).
void allocate_one_off_submission(const Context& ctx, VkCommandBuffer& command_buffer, VkFence& fence);

// Waits for every frame slot's fence: no frame submission is pending afterwards.
void wait_for_frame_fences(const Context& ctx);

}  // namespace kelto
