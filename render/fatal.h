// Fatal: what a renderer step hands back when the program cannot go on (a missing layer,
// extension, queue family or device, or a creation that failed). The view shows the message,
// runs its final teardown (unless run_cleanup is false) and ends the process with exit code 1.
//
// Messages follow one pattern: the stage in square brackets ending in " ... ]", an empty line,
// the reason after "   > ", and "   > 終了します。".
#pragma once

#include <string>
#include <string_view>

namespace kelto {

struct Fatal {
    std::string message;      // empty: the step succeeded
    bool run_cleanup = true;  // false only for the two entry-point look-up failures

    explicit operator bool() const { return !message.empty(); }
};

// "[ <stage> ... ]\n\n   > <reason>\n   > 終了します。"
inline Fatal stage_failure(std::string_view stage, std::string_view reason) {
    std::string text = "[ ";
    text += stage;
    text += " ... ]\n\n   > ";
    text += reason;
    text += "\n   > 終了します。";
    return {text, true};
}

}  // namespace kelto
