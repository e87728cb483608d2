/*
 * Drives a StallLog from a 5 ms Qt timer. Each tick takes the wall-clock time and the hooks' frame
 * count and appends any settled action's line to the log. It then reads the control file's new
 * lines; each one starts an action and may run one ribbon command. The meter owns both FILE
 * handles and closes them when destroyed, after writing the action under way.
 */
#include "app/stall_meter.h"

#include "app/command_table.h"

#include <QCoreApplication>

#include <array>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string_view>

namespace kelto {
namespace {

struct ControlCommand {
    std::string_view name;
    CommandId id;
};
constexpr std::array<ControlCommand, 5> CONTROL_COMMANDS{{
    {"draft-x", ID_DRAFT_X},
    {"release", ID_DRAFT_RELEASE},
    {"section-xy", ID_SECTION_XY},
    {"hlr", ID_VIEW_HLR},
    {"shading", ID_VIEW_SHADING},
}};

double unix_ms() {
    using namespace std::chrono;
    // Wall-clock milliseconds since the epoch, so times that a script writes into the control file
    // compare directly with these.
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

constexpr int TICK_MS = 5;

}  // namespace

std::unique_ptr<StallMeter> StallMeter::from_environment(Hooks hooks) {
    const char* log_path = std::getenv("KELTO_STALL_LOG");
    if (!log_path || !*log_path) return nullptr;
    // Append mode, so each run adds its lines after earlier ones.
    std::FILE* log = std::fopen(log_path, "a");
    if (!log) {
        std::fprintf(stderr, "kelto: cannot write the stall log %s\n", log_path);
        return nullptr;
    }
    const char* control_path = std::getenv("KELTO_STALL_CONTROL");
    // The control file is optional; one that cannot be opened is ignored, and only "open" is then
    // measured.
    std::FILE* control = control_path && *control_path ? std::fopen(control_path, "r") : nullptr;
    return std::unique_ptr<StallMeter>(new StallMeter(log, control, std::move(hooks)));
}

StallMeter::StallMeter(std::FILE* log, std::FILE* control, Hooks hooks)
    : log_(log), control_(control), hooks_(std::move(hooks)) {
    // Zero frames, since the view has presented nothing yet.
    stalls_.begin("open", unix_ms(), 0);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(TICK_MS);
    connect(&timer_, &QTimer::timeout, this, &StallMeter::tick);
    timer_.start();
    // The action under way is written before the view goes.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        // finish yields nothing once the action has ended, so the destructor after this writes no
        // second line.
        if (const auto line = stalls_.finish()) write(*line);
    });
}

StallMeter::~StallMeter() {
    if (const auto line = stalls_.finish()) write(*line);
    std::fclose(log_);
    if (control_) std::fclose(control_);
}

void StallMeter::tick() {
    const double now = unix_ms();
    if (const auto line = stalls_.turn(now, hooks_.frames_presented())) write(*line);
    read_control(now);
}

void StallMeter::read_control(double now_ms) {
    if (!control_) return;
    std::array<char, 256> buffer;
    while (std::fgets(buffer.data(), buffer.size(), control_)) {
        pending_ += buffer.data();
        // fgets may return only part of a line, because the line is longer than the buffer or not
        // yet fully written; the pieces are gathered until a newline ends the line.
        if (pending_.empty() || pending_.back() != '\n') continue;
        std::istringstream words(pending_);
        pending_.clear();
        std::string name, command;
        double start = now_ms;
        if (!(words >> name)) continue;
        words >> start >> command;
        stalls_.begin(name, start, hooks_.frames_presented());
        // The command is matched by name; a missing or unknown one only starts the action.
        for (const ControlCommand& c : CONTROL_COMMANDS)
            if (c.name == command) hooks_.run_command(c.id);
    }
    // Clearing end-of-file lets the next fgets try again instead of stopping for good.
    std::clearerr(control_);  // lines appended later are read at the next turn
}

void StallMeter::write(const std::string& line) {
    std::fprintf(log_, "%s\n", line.c_str());
    // Each line is flushed so the log holds every line as soon as it is written.
    std::fflush(log_);
}

}  // namespace kelto
