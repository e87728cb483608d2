// The camera's way onto the GPU: copies the host uniform blocks, refreshed from the camera,
// into the uniform buffers of every swapchain image.
//
// The buffers are host-coherent and written in place, so a buffer still read by a frame in
// flight must not be written under it: callers wait for the frame fences of every frame in
// flight (or the device) before calling. UI thread only.
#pragma once

#include "interact/camera.h"
#include "render/targets.h"
#include "render/uniforms.h"

#include <vulkan/vulkan.h>

#include <span>

namespace kelto {

// ReDraw_updata_mvp (the trace's name, spelling and all): updates the model-view-projection
// uniforms. Recomputes the camera's products into uniform_data and uniform_data_coordinate, then copies
// all 452 bytes of the first into every image's uniform_memory and the 128 bytes of the second
// into every image's uniform_memory_coordinate. Images whose memory is null are skipped.
// Precondition: no frame in flight reads these buffers (see above).
void ReDraw_updata_mvp(VkDevice device, Camera& camera, UniformData& uniform_data,
                       UniformDataCoordinate& uniform_data_coordinate,
                       std::span<const SwapchainImageRecord> images);

}  // namespace kelto
