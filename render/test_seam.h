// A test seam for the start-up and swapchain checks: KELTO_TEST_HIDE in the environment, a
// comma-separated list of names, hides them from what the Vulkan implementation reports, so a
// test can reach every fatal stop on a machine that has everything.
//
//   a layer or extension name   absent from the layer / instance / device extension lists
//   physical-devices            no physical device
//   graphics-queue              no queue family has VK_QUEUE_GRAPHICS_BIT
//   present-support             no queue family can present to the surface
//   mailbox, fifo               the surface does not offer that present mode
//   host-visible-device-memory  vertex buffers are uploaded through the staging ring even
//                               where device-local memory is host-visible
//
// Unset (always, outside tests) it hides nothing. Read once per process.
#pragma once

#include <string_view>

namespace kelto {

bool hidden_by_test_seam(std::string_view name);

}  // namespace kelto
