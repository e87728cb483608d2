// A Ui that records everything shown, for tests. Qt-free.
#pragma once

#include "platform/ui.h"

#include <string>
#include <vector>

namespace kelto {

class RecordingUi final : public Ui {
public:
    std::vector<std::string> messages;       // message-box texts, in order
    std::vector<std::string> status_texts;   // status-pane texts, in order
    std::vector<std::string> progress_shown; // count texts of each progress_show
    std::vector<int> progress_positions;     // every position set
    int progress_closes = 0;
    bool progress_open = false;

    void message_box(const std::string& text) override { messages.push_back(text); }
    void show_status_text(const std::string& text) override { status_texts.push_back(text); }
    void progress_show(const std::string& text) override {
        progress_shown.push_back(text);
        progress_open = true;
    }
    void progress_set(int position) override { progress_positions.push_back(position); }
    void progress_close() override {
        ++progress_closes;
        progress_open = false;
    }
};

}  // namespace kelto
