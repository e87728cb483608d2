// Analyses that run out of memory: the commands that start them show the out-of-memory box,
// switch the analysis off and leave a consistent store, instead of ending the program. Each case
// runs in a child process that can get only a little memory more.
#include "app/analysis_guard.h"
#include "app/command_table.h"
#include "model/stl_reader.h"
#include "platform/recording_ui.h"
#include "tests/model/stl_fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>

namespace kelto::test {
namespace {

// AddressSanitizer keeps its own allocator and shadow memory: a limited address space ends it
// instead of failing an allocation, so the tight-memory cases run without it.
#if !defined(__SANITIZE_ADDRESS__)
// 200,000 slanted facets, every one crossing z = 0: the XY section at 0 has 200,000 segments
// (4.8 MB), and the release check's height maps take far more than that.
struct SlantedStrip {
    TempDir dir;
    RecordingUi ui;
    ModelStore store{ui};
    Analyses analyses;
    ViewSettings settings;
    // Written a facet at a time: a large buffer freed here would leave the analyses room that
    // the tight memory is meant to take away.
    SlantedStrip() {
        constexpr std::uint32_t N = 200000;
        const std::string path = (dir.path() / "strip.stl").string();
        {
            std::ofstream out(path, std::ios::binary);
            out << std::string(80, ' ');
            out.write(reinterpret_cast<const char*>(&N), 4);
            for (std::uint32_t i = 0; i < N; ++i) {
                const float x = static_cast<float>(i) * 0.01f;
                const float record[12] = {0, -0.6f, 0.8f, x, 0, -1, x + 0.01f, 0, 1, x, 1, 1};
                out.write(reinterpret_cast<const char*>(record), sizeof record).write("\0\0", 2);
            }
        }
        if (!store.add_file(path)) throw std::runtime_error("strip");
    }
};

// The address space this process has now, in bytes (VmSize).
std::size_t address_space_now() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    return 0;
}

// Runs `check` with at most `room` bytes of address space more; its result is the exit code.
// Runs `check` when the process can get only a little memory more: its address space limited to
// what it has, and what its allocator holds free taken up in 64 kB pieces but for the last
// few, so that small allocations still succeed and a large one fails. Its result is the exit code.
int run_in_tight_memory(const std::function<bool()>& check) {
    const std::size_t limit = address_space_now() + (1 << 20);
    const rlimit r{limit, limit};
    if (setrlimit(RLIMIT_AS, &r) != 0) return 2;
    void* taken = nullptr;  // a chain through the pieces themselves
    while (void* piece = std::malloc(64 << 10)) {
        *static_cast<void**>(piece) = taken;
        taken = piece;
    }
    for (int k = 0; k < 8 && taken; ++k) {
        void* next = *static_cast<void**>(taken);
        std::free(taken);
        taken = next;
    }
    return check() ? 0 : 1;
}

void in_tight_memory(const std::function<bool()>& check) {
    EXPECT_EXIT(std::exit(run_in_tight_memory(check)), ::testing::ExitedWithCode(0), "");
}

bool only_the_out_of_memory_box(const RecordingUi& ui) {
    return ui.messages == std::vector<std::string>{OUT_OF_MEMORY_MESSAGE};
}

// The release check hands an allocation failure of its worker threads back to its caller.
TEST(AnalysisGuardDeathTest, TheReleaseCheckGoesOffAndThePlainDraftColoursStay) {
    SlantedStrip s;
    draft_command(s.store, s.analyses, s.settings, DRAFT_Z);
    ASSERT_TRUE(s.ui.messages.empty());
    in_tight_memory([&] {
        release_command(s.store, s.analyses, s.settings);
        return only_the_out_of_memory_box(s.ui) && !s.settings.draft_release && s.settings.draft_axis == DRAFT_Z &&
               s.analyses.release_classes.empty() && s.analyses.draft.done[0];
    });
}

TEST(AnalysisGuardDeathTest, ASectionThatCannotBeHeldGoesOffWithNoSegmentsLeft) {
    SlantedStrip s;
    s.settings.section_position = 0.0f;
    in_tight_memory([&] {
        const bool on = section_command(s.store, s.analyses, s.settings, SECTION_XY);
        return !on && only_the_out_of_memory_box(s.ui) && s.settings.section_axis == SECTION_NONE &&
               s.analyses.section.total == 0 && s.analyses.section.counts[0] == 0;
    });
}

#endif

TEST(AnalysisGuard, OnlyALackOfMemoryOrThreadsIsCaught) {
    EXPECT_TRUE(out_of_memory(std::bad_alloc()));
    EXPECT_TRUE(out_of_memory(std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again))));
    EXPECT_FALSE(out_of_memory(std::system_error(std::make_error_code(std::errc::invalid_argument))));
    EXPECT_FALSE(out_of_memory(std::runtime_error("other")));
}

}  // namespace
}  // namespace kelto::test
