// What the front adds to the environment of the programs it starts: the allocator tunables beside
// the user's own, and the software driver alone only where no GPU can serve and the user chose
// no driver.
#include "app/launch_environment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kelto {
namespace {

TEST(LaunchEnvironment, AllocatorTunablesAreAddedBesideTheUsersOwnWithoutOverridingThem) {
    const std::string ours = "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=67108864:glibc.malloc.trim_threshold=1073741824:"
                             "glibc.malloc.mmap_threshold=33554432";
    struct Case {
        const char* current;
        std::string expected;
    };
    const Case cases[] = {
        {nullptr, ours},
        {"", ours},
        {"glibc.malloc.check=3", "glibc.malloc.check=3:" + ours},
        {"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0:glibc.malloc.top_pad=67108864:glibc.malloc.trim_threshold=1073741824:"
                                   "glibc.malloc.mmap_threshold=33554432"},
        {"glibc.malloc.top_pad=0:glibc.malloc.trim_threshold=5:glibc.malloc.hugetlb=2:glibc.malloc.mmap_threshold=1",
         "glibc.malloc.top_pad=0:glibc.malloc.trim_threshold=5:glibc.malloc.hugetlb=2:glibc.malloc.mmap_threshold=1"},
        // A name that only begins like ours is another tunable.
        {"glibc.malloc.hugetlbx=1", "glibc.malloc.hugetlbx=1:" + ours},
    };
    for (const Case& c : cases) EXPECT_EQ(with_allocator_tunables(c.current), c.expected) << (c.current ? c.current : "unset");
}

TEST(LaunchEnvironment, TheSoftwareDriverAloneOnlyWithoutAGpuAndWithoutTheUsersChoice) {
    const std::vector<std::string> lavapipe{"/usr/share/vulkan/icd.d/lvp_icd.x86_64.json"};
    const std::vector<std::string> two{"/etc/vulkan/icd.d/lvp_icd.x86_64.json", "/usr/share/vulkan/icd.d/lvp_icd.i686.json"};
    struct Case {
        bool render_node, user_set;
        std::vector<std::string> manifests;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {false, false, lavapipe, lavapipe[0]},
        {false, false, two, two[0] + ":" + two[1]},
        {true, false, lavapipe, std::nullopt},   // a GPU: every driver as before
        {false, true, lavapipe, std::nullopt},   // the user's choice stands
        {false, false, {}, std::nullopt},        // no software driver installed
    };
    for (const Case& c : cases)
        EXPECT_EQ(software_driver_files(c.render_node, c.user_set, c.manifests), c.expected)
            << c.render_node << c.user_set << c.manifests.size();
}

}  // namespace
}  // namespace kelto
