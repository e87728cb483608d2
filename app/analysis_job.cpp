/*
 * Runs analysis work on a worker thread while the calling thread polls every 15 ms, moving the
 * dialog and passing its cancel into the shared flag. The three atomics live on this stack, which
 * join() keeps valid until the worker ends.
 */
#include "app/analysis_job.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace kelto {

bool run_analysis_job(Ui& ui, const std::string& count_text, int steps, const AnalysisWork& work) {
    std::atomic<bool> cancel{false};
    std::atomic<int> done{0};
    std::atomic<bool> finished{false};
    const bool dialog = !count_text.empty();
    if (dialog) ui.progress_show(count_text);
    std::thread worker([&] {
        work(cancel, done);
        finished.store(true);
    });
    for (int tick = 0; !finished.load(); ++tick) {
        if (dialog) {
            // Example: 50 of 200 steps gives 25. The position is capped at 98, and steps of 0
            // count as 1.
            const int position = std::min(98, 100 * done.load() / std::max(steps, 1));
            // The position moves every tick, so the dialog's events (キャンセル) are taken.
            ui.progress_set(position + (tick & 1));
            if (ui.progress_cancelled()) cancel.store(true);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    worker.join();
    if (dialog) ui.progress_close();
    return !cancel.load();
}

}  // namespace kelto
