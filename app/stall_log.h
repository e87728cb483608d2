// StallLog: how long the window's event loop went without a turn while one user action was under
// way, and when that action's last picture came. The window's stall meter (app/stall_meter.h)
// feeds it every turn of the event loop with the time and the count of frames presented so far;
// an action is settled once the loop has turned freely and no frame has come for `settle_ms`,
// and then gives one line "ACTION LONGEST_STALL_MS FINAL_PICTURE_MS" (the final picture's time
// from the action's start, "-" when the action presented no frame). Times are milliseconds on
// one clock chosen by the caller; an action may start before the turn that learns of it (the
// part of a gap before the start is not the action's). Pure, no toolkit.
#pragma once

#include <optional>
#include <string>

namespace kelto {

class StallLog {
public:
    // `settle_ms`: how long the loop must run freely, without a frame, to settle an action;
    // `busy_ms`: a gap at least this long counts as work, not as a free turn.
    explicit StallLog(double settle_ms = 1500.0, double busy_ms = 50.0) : settle_ms_(settle_ms), busy_ms_(busy_ms) {}

    // A new action named `name`, started at `start_ms` with `frames` presented until then. The
    // action under way, if any, is given up without a line.
    void begin(std::string name, double start_ms, int frames);
    // One turn of the event loop at `now_ms`, `frames` presented so far: the action's line when
    // this turn settles it.
    std::optional<std::string> turn(double now_ms, int frames);
    // The action under way, settled or not (at exit): its line, or none without one.
    std::optional<std::string> finish();
    bool action_under_way() const { return active_; }

private:
    std::string line() const;

    double settle_ms_;
    double busy_ms_;
    bool active_ = false;
    std::string name_;
    double start_ms_ = 0.0;
    double last_turn_ms_ = 0.0;
    double last_busy_ms_ = 0.0;   // the end of the last long gap, or of the last frame
    double longest_ms_ = 0.0;
    std::optional<double> last_frame_ms_;
    int frames_ = 0;
};

}  // namespace kelto
