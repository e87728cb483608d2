// The wall clock of the mouse wheel: milliseconds of a monotonic clock, for the pure
// navigation rules, which take the time as an argument.
#pragma once

#include <chrono>
#include <cstdint>

namespace kelto {

inline std::int64_t steady_clock_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace kelto
