// A long analysis run off the UI thread: the work runs on a worker thread while the UI thread
// keeps the progress dialog moving and watches its キャンセル (and Escape, and closing the
// window). Other clicks and keys are dropped meanwhile, as during a file read.
//
// The work receives a cancel flag, which it reads between its steps (a file at a time), and a
// counter of the steps it has finished, which moves the bar. The dialog is shown only when
// `count_text` is not empty (a large scene); small work runs on the worker all the same and the
// UI thread simply waits for it.
// Limits: the store must not change while the job runs: the UI thread only waits, and the worker
// reads it. A cancel is taken at the next step, so a single large file finishes its step first.
#pragma once

#include "platform/ui.h"

#include <atomic>
#include <functional>
#include <string>

namespace kelto {

using AnalysisWork = std::function<void(const std::atomic<bool>& cancel, std::atomic<int>& steps_done)>;

// Runs `work` (of `steps` steps) and returns true when it finished, false when cancelled.
bool run_analysis_job(Ui& ui, const std::string& count_text, int steps, const AnalysisWork& work);

// Scenes of at least this many facets show the dialog while they are measured.
inline constexpr std::int64_t ANALYSIS_PROGRESS_FACETS = 200'000;

}  // namespace kelto
