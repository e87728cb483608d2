/*
 * Runs the health analysis of a list of files on one worker thread for the thread that owns the
 * job. start() resets the counters and launches the worker. The worker appends one report per file
 * and advances facets_done_ and current_done_, which progress() reads. The worker publishes
 * completion with a release store to finished_, which finished() reads with acquire order, so
 * take() sees reports_ complete before it joins and moves them out.
 */
#include "scene/health_job.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

namespace kelto {

void HealthJob::start(std::vector<HealthJobFile> files) {
    // Joins any earlier worker before files_ and reports_ are reused, since that worker reads and
    // writes them.
    cancel();
    files_ = std::move(files);
    reports_.clear();
    total_ = 0;
    for (const HealthJobFile& f : files_) total_ += f.count;
    cancel_ = false;
    finished_ = false;
    facets_done_ = 0;
    current_count_ = 0;
    current_done_ = 0;
    failed_ = false;
    worker_failed_ = false;
    try {
        worker_ = std::thread([this] {
            try {
                for (const HealthJobFile& f : files_) {
                    current_count_ = f.count;
                    current_done_ = 0;
                    reports_.push_back(analyse_health(f.facets, f.count, &cancel_, &current_done_));
                    facets_done_ += f.count;
                    if (cancel_) break;
                }
            } catch (const std::bad_alloc&) {
                worker_failed_ = true;
            } catch (const std::system_error&) {
                worker_failed_ = true;
            }
            finished_.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {  // no thread to be had
        failed_ = true;
        finished_ = true;
    }
}

void HealthJob::cancel() {
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
    reports_.clear();
    files_.clear();
    finished_ = false;
}

int HealthJob::progress() const {
    if (total_ <= 0) return finished() ? 1000 : 0;
    const double done = static_cast<double>(facets_done_.load()) +
                        static_cast<double>(current_count_.load()) * current_done_.load() / 1000.0;
    return std::clamp(static_cast<int>(done * 1000.0 / static_cast<double>(total_)), 0, 1000);
}

std::optional<std::vector<HealthReport>> HealthJob::take() {
    if (!finished()) return std::nullopt;
    if (worker_.joinable()) worker_.join();
    failed_ = failed_ || worker_failed_;
    std::optional<std::vector<HealthReport>> out;
    // A cancelled or failed run, or one that lacks any file's report, hands over nothing.
    if (!failed_ && !cancel_ && reports_.size() == files_.size()) out = std::move(reports_);
    reports_.clear();
    files_.clear();
    finished_ = false;  // handed over once
    return out;
}

}  // namespace kelto
