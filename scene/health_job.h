// HealthJob: the health analysis of every loaded file on a worker thread, so that the window stays
// live while a large part is checked.
//
// start() cancels a job still running and waits for it (a newer request supersedes an older
// one), then analyses the files given, one after the other; the facets are read in place, so the
// caller keeps them unchanged until the job has finished or been cancelled (cancel() returns only
// once the worker has stopped). progress() rises from 0 to 1000 over all files, weighted by their
// facets. take() hands over the reports once, when the job has finished; a job that ran out of
// memory (or of threads) finishes without reports and says so through failed(). Pure C++ over
// threads: no toolkit, no GPU. Owned and driven by one thread.
#pragma once

#include "scene/health.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

namespace kelto {

struct HealthJobFile {
    const float* facets = nullptr;  // 18 floats a facet, as the store keeps them
    std::int64_t count = 0;
};

class HealthJob {
public:
    HealthJob() = default;
    ~HealthJob() { cancel(); }
    HealthJob(const HealthJob&) = delete;
    HealthJob& operator=(const HealthJob&) = delete;

    void start(std::vector<HealthJobFile> files);
    void cancel();
    // Whether a started job has not been taken or cancelled yet.
    bool active() const { return worker_.joinable(); }
    bool finished() const { return finished_.load(std::memory_order_acquire); }
    int progress() const;
    // The reports, one per file, once the job has finished (nullopt before, and after a failure);
    // the job is then over.
    std::optional<std::vector<HealthReport>> take();
    bool failed() const { return failed_; }

private:
    std::vector<HealthJobFile> files_;
    std::vector<HealthReport> reports_;
    std::int64_t total_ = 0;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> finished_{false};
    std::atomic<std::int64_t> facets_done_{0};  // of the files finished
    std::atomic<std::int64_t> current_count_{0};
    std::atomic<int> current_done_{0};          // 0 .. 1000 of the file under way
    bool failed_ = false;
    bool worker_failed_ = false;
    std::thread worker_;
};

}  // namespace kelto
