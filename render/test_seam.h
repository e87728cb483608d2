// A test seam for the start-up and swapchain checks: KELTO_TEST_HIDE in the environment, a
// comma-separated list of names, hides them from what the Vulkan implementation reports, so a
// test can reach every fatal stop on a machine that has everything.
//
//   a layer or extension name   absent from the layer / instance / device extension lists
//   physical-devices            no physical device
//   physical-devices-memory     listing the physical devices fails for want of host memory
//   graphics-queue              no queue family has VK_QUEUE_GRAPHICS_BIT
//   present-support             no queue family can present to the surface
//   mailbox, fifo               the surface does not offer that present mode
//   host-visible-device-memory  vertex buffers are uploaded through the staging ring even
//                               where device-local memory is host-visible
//
// Unset (always, outside tests) it hides nothing. Read once per process.
//
// A second seam makes the device's memory look small, so a test reaches the limits of scenes
// that need gigabytes with a few kilobytes: KELTO_TEST_MEMORY, a comma-separated list of
// NAME=BYTES (decimal),
//
//   allocation  one allocation may be at most BYTES (maxMemoryAllocationSize as the vertex
//               buffers read it)
//   heap        every memory heap is at most BYTES large, and the vertex buffers together hold
//               at most BYTES of it: an allocation beyond fails as a full device fails it
//               (VK_ERROR_OUT_OF_DEVICE_MEMORY)
//   texture     a font texture (or its staging buffer) larger than BYTES cannot be had, as on a
//               full device
//   uniform     a uniform buffer larger than BYTES cannot be had, as on a full device
//
// Unset, or a name missing or not a number: no limit. Read at every use (a device start-up, an
// allocation), so a test may change it between two views of one process.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kelto {

bool hidden_by_test_seam(std::string_view name);

// The KELTO_TEST_MEMORY limit `name` ("allocation" or "heap"), when one is set.
std::optional<std::uint64_t> test_seam_memory_limit(std::string_view name);

}  // namespace kelto
