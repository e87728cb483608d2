// StallMeter: the window's event-loop stall meter, for benchmarks. Made only when the environment
// names a log (KELTO_STALL_LOG=FILE): without it nothing is made and nothing runs. A 5 ms timer
// turns with the event loop; each turn goes to a StallLog (app/stall_log.h) with the frames the
// view has presented, and each settled action appends its line "ACTION LONGEST_STALL_MS
// FINAL_PICTURE_MS" to the log. The first action, "open", starts when the meter is made (before
// the command line's files are read). Later actions are named by lines appended to a control file
// (KELTO_STALL_CONTROL=FILE): "NAME UNIX_MS [COMMAND]" starts the action NAME at UNIX_MS
// (milliseconds since 1970, so a script can note the time before its input) and, with COMMAND
// (`draft-x`, `release`, `section-xy`, `hlr`, `shading`), runs that ribbon command as a click
// would. The action under way is written at exit. UI thread only.
#pragma once

#include "app/stall_log.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace kelto {

class StallMeter final : public QObject {
public:
    struct Hooks {
        std::function<int()> frames_presented;
        std::function<void(std::int32_t command)> run_command;
    };
    // The meter the environment asks for, or none.
    static std::unique_ptr<StallMeter> from_environment(Hooks hooks);
    ~StallMeter() override;

private:
    StallMeter(std::FILE* log, std::FILE* control, Hooks hooks);
    void tick();
    void read_control(double now_ms);
    void write(const std::string& line);

    std::FILE* log_;
    std::FILE* control_;  // may be null
    std::string pending_;  // a control line not yet ended
    Hooks hooks_;
    StallLog stalls_;
    QTimer timer_;
};

}  // namespace kelto
