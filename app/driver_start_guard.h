// DriverStartGuard: the device driver's start-up and pipeline compilation watched for a lack of
// memory. Some drivers do not check their allocations: under an address-space limit they end the
// program with a fault of their own (SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE) and no word. While
// a guard lives, such a fault ends the program with its message ("メモリが不足しています。" and
// a line break on stderr) and exit code 1 — when the process is short of address space: an
// address-space limit is set, or a 64 MiB mapping cannot be had. Any other fault is left to its
// default action, as without a guard (an internal fault still ends the program as before).
// The handler runs on a stack of its own, so a fault from an exhausted stack is caught too; it
// calls only write(2), mmap(2), getrlimit(2) and _exit(2).
// Limits: one guard at a time (they do not nest); the signal actions that were set before are
// put back when it ends. POSIX only; no toolkit, no GPU.
#pragma once

#include <csignal>

namespace kelto {

class DriverStartGuard {
public:
    explicit DriverStartGuard(const char* message);
    ~DriverStartGuard();
    DriverStartGuard(const DriverStartGuard&) = delete;
    DriverStartGuard& operator=(const DriverStartGuard&) = delete;

private:
    static constexpr int SIGNAL_COUNT = 5;
    struct sigaction previous_[SIGNAL_COUNT] = {};
    stack_t previous_stack_ = {};
};

// What the guard's handler decides from: whether the process is short of address space now.
bool short_of_address_space();

}  // namespace kelto
