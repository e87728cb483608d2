// The console implementation of the user-interface seam, used by `kelto --info`:
// message-box texts go to stderr as they would be shown (in the shown language), status lines to stdout,
// progress goes nowhere (and status lines too, when their stream is null).
#pragma once

#include "platform/ui.h"

#include <cstdio>

namespace kelto {

class ConsoleUi final : public Ui {
public:
    explicit ConsoleUi(std::FILE* status_out = stdout, std::FILE* message_out = stderr)
        : status_out_(status_out), message_out_(message_out) {}

    void message_box(const std::string& text) override;
    void show_status_text(const std::string& text) override;
    void progress_show(const std::string&) override {}
    void progress_set(int) override {}
    void progress_close() override {}

private:
    std::FILE* status_out_;
    std::FILE* message_out_;
};

}  // namespace kelto
