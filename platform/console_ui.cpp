/*
 * Writes message-box texts and, when the status stream is not null, status lines, each in the
 * shown language and flushed at once.
 */
#include "platform/console_ui.h"

#include "platform/translation.h"

namespace kelto {

void ConsoleUi::message_box(const std::string& text) {
    std::fprintf(message_out_, "%s\n", shown_text(text).c_str());
    std::fflush(message_out_);
}

void ConsoleUi::show_status_text(const std::string& text) {
    if (!status_out_) return;
    std::fprintf(status_out_, "%s\n", shown_text(text).c_str());
    std::fflush(status_out_);
}

}  // namespace kelto
