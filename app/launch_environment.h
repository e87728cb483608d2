// The environment `kelto` hands to the programs it starts (the viewer, the offscreen renderer):
// the C library's allocator tunables for a heap that stays on huge pages and is rarely given
// back, and, on a machine without a GPU, the Vulkan loader pointed at the software driver alone.
//
// Both only add to what the user set: a tunable the user named keeps the user's value, and the
// loader's driver variables, once any of them is set, are left as they are. Where the C library
// lacks a tunable or transparent huge pages are off, the tunables change nothing. Pure text work
// plus one function that reads the machine and sets the variables; no toolkit, no Vulkan.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelto {

// The allocator tunables (glibc's GLIBC_TUNABLES syntax): malloc's heap on transparent huge pages,
// grown by 64 MiB at a time and trimmed only when 1 GiB lies free at its top. A frame of the
// software driver touches hundreds of megabytes of fresh heap; without these every frame faults
// them in again, page by page, after the last one gave them back. Setting the pad or the trim
// threshold also freezes malloc's mapping threshold at 128 KiB (it no longer follows the blocks
// freed), which would map and unmap every block from 128 KiB to 32 MiB anew at each use: the
// threshold is set to the 32 MiB the C library lets it reach on its own, so those blocks stay in
// the kept heap.
inline constexpr const char* ALLOCATOR_TUNABLES[][2] = {
    {"glibc.malloc.hugetlb", "1"},
    {"glibc.malloc.top_pad", "67108864"},
    {"glibc.malloc.trim_threshold", "1073741824"},
    {"glibc.malloc.mmap_threshold", "33554432"},
};

// GLIBC_TUNABLES with the allocator tunables added to `current` (the variable's value, or null
// when unset); a tunable `current` names already keeps its value.
std::string with_allocator_tunables(const char* current);

// The loader's variables that choose the drivers; the user's choice when any is set.
inline constexpr const char* DRIVER_VARIABLES[] = {"VK_DRIVER_FILES", "VK_ICD_FILENAMES", "VK_ADD_DRIVER_FILES"};

// The driver manifests to name in VK_DRIVER_FILES and VK_ICD_FILENAMES (joined by ':'), or
// nothing to change: only on a machine without a GPU render node, only when the user set none
// of DRIVER_VARIABLES (`driver_variable_set`), and only when a software driver's manifest
// (Mesa's lavapipe, `software_manifests`) was found.
std::optional<std::string> software_driver_files(bool render_node, bool driver_variable_set,
                                                 const std::vector<std::string>& software_manifests);

// Reads the machine (render nodes under /dev/dri, the loader's manifest folders) and the
// environment, and sets the variables above for the programs this process starts.
void prepare_launch_environment();

}  // namespace kelto
