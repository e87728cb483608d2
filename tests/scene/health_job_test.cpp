// The health check on its worker thread: the reports are those of the analysis run in place, a
// newer start supersedes an older one, a cancelled job hands over nothing, and the progress only
// rises, to 1000 at the end.
#include "scene/health_job.h"

#include "scene/health_meshes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kelto {
namespace {

using namespace kelto::test;

// Polls finished() every 200 microseconds, logging progress on each poll and once more after the
// end so the last sample is the final value. It expects take() to return reports and the job to be
// inactive by then; an empty vector on failure makes the caller's size check fail rather than
// crash.
std::vector<HealthReport> run_to_end(HealthJob& job, std::vector<int>* progress = nullptr) {
    while (!job.finished()) {
        if (progress) progress->push_back(job.progress());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (progress) progress->push_back(job.progress());
    std::optional<std::vector<HealthReport>> reports = job.take();
    EXPECT_TRUE(reports);
    EXPECT_FALSE(job.active());
    return reports ? *reports : std::vector<HealthReport>{};
}

TEST(HealthJob, ReportsEachFileAsTheAnalysisInPlace) {
    Mesh open = box({0, 0, 0}, {1, 1, 1});
    // Dropping the last of the box's twelve facets opens half of one side, which the test below
    // expects to count as one hole.
    open.pop_back();
    const std::vector<float> a = store_facets(sphere({0, 0, 0}, 1, 120, 60));
    const std::vector<float> b = store_facets(open);
    // Two boxes overlapping in the cube [1, 2]³ give facets that cross each other, so
    // intersecting_pairs must be positive.
    const std::vector<float> c = store_facets(joined(box({0, 0, 0}, {2, 2, 2}), box({1, 1, 1}, {3, 3, 3})));
    // Counts are in facets, 18 floats each. The null, zero-count entry checks that an empty file
    // still gets a report in its slot, since the report count must equal the file count.
    const std::vector<HealthJobFile> files = {{a.data(), std::int64_t(a.size() / 18)},
                                              {b.data(), std::int64_t(b.size() / 18)},
                                              {c.data(), std::int64_t(c.size() / 18)},
                                              {nullptr, 0}};
    HealthJob job;
    job.start(files);
    std::vector<int> progress;
    const std::vector<HealthReport> reports = run_to_end(job, &progress);
    ASSERT_EQ(reports.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        // The reference is analyse_health run on the calling thread over the same buffers, so the
        // worker must agree field by field.
        const HealthReport in_place = analyse_health(files[i].facets, files[i].count);
        EXPECT_EQ(reports[i].facets, in_place.facets);
        EXPECT_EQ(reports[i].open_edges, in_place.open_edges);
        EXPECT_EQ(reports[i].holes, in_place.holes);
        EXPECT_EQ(reports[i].intersecting, in_place.intersecting);
        EXPECT_EQ(reports[i].closed(), in_place.closed());
    }
    EXPECT_FALSE(reports[0].intersecting_pairs);
    EXPECT_EQ(reports[1].holes, 1);
    EXPECT_GT(reports[2].intersecting_pairs, 0);
    // Progress is sampled while the worker runs and must never fall between samples.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1000);
    EXPECT_FALSE(job.take());  // handed over once
}

TEST(HealthJob, ANewerStartSupersedesAndACancelledJobHandsOverNothing) {
    const std::vector<float> big = store_facets(sphere({0, 0, 0}, 1, 400, 200));
    const std::vector<float> small = store_facets(box({0, 0, 0}, {1, 1, 1}));
    HealthJob job;
    job.start({{big.data(), std::int64_t(big.size() / 18)}});
    job.start({{small.data(), 12}});  // the first is stopped and waited for
    const std::vector<HealthReport> reports = run_to_end(job);
    ASSERT_EQ(reports.size(), 1u);
    // A box has six sides of two facets each, giving 12; seeing 12 rather than the big sphere's
    // count shows the second start won.
    EXPECT_EQ(reports[0].facets, 12);
    EXPECT_TRUE(reports[0].closed());

    job.start({{big.data(), std::int64_t(big.size() / 18)}});
    // Cancelling straight after start must leave nothing to take and must not be reported as a
    // failure.
    job.cancel();
    EXPECT_FALSE(job.active());
    EXPECT_FALSE(job.take());
    EXPECT_FALSE(job.failed());
}

}  // namespace
}  // namespace kelto
