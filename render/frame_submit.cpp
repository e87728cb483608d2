#include "render/frame_submit.h"

#include "render/vk_check.h"

namespace kelto {

VkResult acquire_next_image(Context& ctx, Targets& t) {
    const int k = ctx.current_frame;
    vkWaitForFences(ctx.device, 1, &ctx.frame_fence[k], VK_TRUE, UINT64_MAX);
    return ctx.acquire_next_image(ctx.device, t.swapchain, UINT64_MAX, ctx.image_acquired_semaphore[k],
                                  VK_NULL_HANDLE, &t.current_image_index);
}

VkResult submit_and_present(Context& ctx, Targets& t) {
    const int k = ctx.current_frame;
    // The fence is reset only now, with a submission certain to signal it again.
    vkResetFences(ctx.device, 1, &ctx.frame_fence[k]);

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

    VkPresentInfoKHR present{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
    present.waitSemaphoreCount = 1;
    present.pWaitSemaphores = &ctx.render_complete_semaphore[k];
    present.swapchainCount = 1;
    present.pSwapchains = &t.swapchain;
    present.pImageIndices = &t.current_image_index;
    const VkResult result = ctx.queue_present(ctx.present_queue, &present);
    ctx.current_frame = (ctx.current_frame + 1) % FRAMES_IN_FLIGHT;
    return result;
}

void record_clear_to_white(Context&, Targets& t, const ViewSize& size, std::uint32_t index) {
    const VkCommandBuffer cb = t.swapchain_images[index].command_buffer;
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_SIMULTANEOUS_USE_BIT;
    VK_CHECK(vkBeginCommandBuffer(cb, &begin));

    VkClearValue clear[2]{};
    clear[0].color = {{1.0f, 1.0f, 1.0f, 1.0f}};
    clear[1].depthStencil = {1.0f, 0};
    VkRenderPassBeginInfo pass{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
    pass.renderPass = t.render_pass;
    pass.framebuffer = t.swapchain_images[index].framebuffer;
    pass.renderArea = {{0, 0}, {static_cast<std::uint32_t>(size.view_width), static_cast<std::uint32_t>(size.view_height)}};
    pass.clearValueCount = 2;
    pass.pClearValues = clear;
    vkCmdBeginRenderPass(cb, &pass, VK_SUBPASS_CONTENTS_INLINE);
    vkCmdEndRenderPass(cb);
    VK_CHECK(vkEndCommandBuffer(cb));
}

}  // namespace kelto
