/*
 * Drives a frame slot through acquire, submit and present. ctx.current_frame picks the slot's
 * fence and semaphores; acquire waits on the fence, submit resets and re-arms it, and present
 * advances the slot.
 */
#include "render/frame_submit.h"

#include "render/vk_check.h"

namespace kelto {

VkResult acquire_next_image(Context& ctx, Targets& t) {
    const int k = ctx.current_frame;
    // The fence was signalled by this slot's previous submission, so after the wait its semaphores
    // can be reused.
    VK_CHECK(vkWaitForFences(ctx.device, 1, &ctx.frame_fence[k], VK_TRUE, UINT64_MAX));
    // Called through the context's function pointer; the result, including out-of-date, goes back
    // to the caller unchanged.
    return ctx.acquire_next_image(ctx.device, t.swapchain, UINT64_MAX, ctx.image_acquired_semaphore[k],
                                  VK_NULL_HANDLE, &t.current_image_index);
}

void submit_frame(Context& ctx, Targets& t) {
    const int k = ctx.current_frame;
    // The fence is reset only now, with a submission certain to signal it again.
    VK_CHECK(vkResetFences(ctx.device, 1, &ctx.frame_fence[k]));

    const VkPipelineStageFlags wait_stage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.waitSemaphoreCount = 1;
    submit.pWaitSemaphores = &ctx.image_acquired_semaphore[k];
    submit.pWaitDstStageMask = &wait_stage;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &t.swapchain_images[t.current_image_index].command_buffer;
    submit.signalSemaphoreCount = 1;
    submit.pSignalSemaphores = &ctx.render_complete_semaphore[k];
    VK_CHECK(vkQueueSubmit(ctx.graphics_queue, 1, &submit, ctx.frame_fence[k]));
}

VkResult present_frame(Context& ctx, Targets& t, VkSemaphore wait) {
    VkPresentInfoKHR present{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
    present.waitSemaphoreCount = 1;
    present.pWaitSemaphores = &wait;
    present.swapchainCount = 1;
    present.pSwapchains = &t.swapchain;
    present.pImageIndices = &t.current_image_index;
    const VkResult result = ctx.queue_present(ctx.present_queue, &present);
    // The slot moves on even when the present fails: with two slots, 0 becomes 1 and 1 becomes 0.
    ctx.current_frame = (ctx.current_frame + 1) % FRAMES_IN_FLIGHT;
    return result;
}

void wait_for_frame_fences(const Context& ctx) {
    // Before the device or the fences exist there is nothing to wait for; only slot 0's fence is
    // checked.
    if (!ctx.device || !ctx.frame_fence[0]) return;
    VK_CHECK(vkWaitForFences(ctx.device, FRAMES_IN_FLIGHT, ctx.frame_fence, VK_TRUE, UINT64_MAX));
}

void allocate_one_off_submission(const Context& ctx, VkCommandBuffer& command_buffer, VkFence& fence) {
    VkCommandBufferAllocateInfo cb_info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    cb_info.commandPool = ctx.command_pool;
    cb_info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    cb_info.commandBufferCount = 1;
    VK_CHECK(vkAllocateCommandBuffers(ctx.device, &cb_info, &command_buffer));
    VkFenceCreateInfo fence_info{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    // No flags are set, so the fence starts unsignalled and can be handed straight to a
    // submission.
    VK_CHECK(vkCreateFence(ctx.device, &fence_info, nullptr, &fence));
}

}  // namespace kelto
