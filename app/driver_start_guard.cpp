#include "app/driver_start_guard.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kelto {
namespace {

constexpr int WATCHED[] = {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE};

// The message of the guard that lives, with its line break; written by the handler as it is.
char guard_message[256];
std::size_t guard_message_length = 0;

// The handler's own stack: a fault from a stack that has run out still finds room.
alignas(16) char handler_stack[64 * 1024];

void on_fatal_signal(int signal) {
    if (short_of_address_space()) {
        const char* p = guard_message;
        std::size_t left = guard_message_length;
        while (left > 0) {
            const ssize_t n = ::write(STDERR_FILENO, p, left);
            if (n <= 0) break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        ::_exit(1);
    }
    // Not for want of memory: the fault's own end, as without a guard.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(signal, &plain, nullptr);
    ::raise(signal);
}

}  // namespace

bool short_of_address_space() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return true;
    constexpr std::size_t PROBE = std::size_t{64} << 20;
    void* probe = ::mmap(nullptr, PROBE, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED) return true;
    ::munmap(probe, PROBE);
    return false;
}

DriverStartGuard::DriverStartGuard(const char* message) {
    const std::size_t n = std::min(std::strlen(message), sizeof guard_message - 2);
    std::memcpy(guard_message, message, n);
    guard_message[n] = '\n';
    guard_message_length = n + 1;

    stack_t stack{};
    stack.ss_sp = handler_stack;
    stack.ss_size = sizeof handler_stack;
    ::sigaltstack(&stack, &previous_stack_);
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    for (int i = 0; i < SIGNAL_COUNT; ++i) ::sigaction(WATCHED[i], &action, &previous_[i]);
}

DriverStartGuard::~DriverStartGuard() {
    for (int i = 0; i < SIGNAL_COUNT; ++i) ::sigaction(WATCHED[i], &previous_[i], nullptr);
    ::sigaltstack(&previous_stack_, nullptr);
}

}  // namespace kelto
