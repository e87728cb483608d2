/*
 * Keeps StallLog's bookkeeping. begin resets the counters for a new action. Each turn measures the
 * gap since the previous turn, leaving out time before the action's start. An action yields its
 * line when turn finds it settled, or when finish is called.
 */
#include "app/stall_log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace kelto {

void StallLog::begin(std::string name, double start_ms, int frames) {
    active_ = true;
    name_ = std::move(name);
    start_ms_ = start_ms;
    last_busy_ms_ = start_ms;
    longest_ms_ = 0.0;
    last_frame_ms_.reset();
    frames_ = frames;
    // A turn already past the start bounds the first gap; one before it does not.
    last_turn_ms_ = std::max(last_turn_ms_, start_ms);
}

std::optional<std::string> StallLog::turn(double now_ms, int frames) {
    // The gap runs from the later of the last turn and the start: with a start at 100, a last turn
    // at 80 and now at 170, the gap is 70.
    const double from = std::max(last_turn_ms_, start_ms_);
    last_turn_ms_ = std::max(last_turn_ms_, now_ms);
    if (!active_) return std::nullopt;
    const double gap = std::max(0.0, now_ms - from);
    longest_ms_ = std::max(longest_ms_, gap);
    if (gap >= busy_ms_) last_busy_ms_ = now_ms;
    if (frames != frames_) {
        frames_ = frames;
        last_frame_ms_ = now_ms;
        last_busy_ms_ = now_ms;
    }
    // The action settles once settle_ms has passed since the last long gap or new frame: with the
    // defaults, a frame at 2000 keeps it open until a turn at 3500 or later.
    if (now_ms - last_busy_ms_ < settle_ms_) return std::nullopt;
    active_ = false;
    return line();
}

std::optional<std::string> StallLog::finish() {
    if (!active_) return std::nullopt;
    active_ = false;
    return line();
}

std::string StallLog::line() const {
    char numbers[64];
    if (last_frame_ms_)
        std::snprintf(numbers, sizeof numbers, " %.0f %.0f", longest_ms_, *last_frame_ms_ - start_ms_);
    else
        std::snprintf(numbers, sizeof numbers, " %.0f -", longest_ms_);
    return name_ + numbers;
}

}  // namespace kelto
