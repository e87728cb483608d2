// The window harness for GPU tests of the view: a Qt GUI application (made once per process), a
// CChildView on the real X11 display (Xvfb under `make test`) with the Khronos validation layer
// and a messenger that counts every message of warning or error severity, and helpers that run
// the event loop until the view reaches a state.
//
// A test fails on any counted message (EXPECT_NO_VIEW_VALIDATION_MESSAGES); leaked objects are
// reported when the view's teardown destroys the device, so tests close the view before the
// check.
#pragma once

#include "app/child_view.h"
#include "platform/recording_ui.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelto::test {

// Counts validation messages of warning and error severity and keeps their texts.
struct ValidationCounter {
    int count = 0;
    std::vector<std::string> texts;
    ValidationHook hook(bool synchronization_validation);
};

// Runs the event loop until `done` is true or `timeout_ms` passes; returns `done()`.
bool pump_until(const std::function<bool()>& done, int timeout_ms = 10000);

class ViewHarness {
public:
    explicit ViewHarness(bool synchronization_validation = false);
    ~ViewHarness();

    // Shows the view at the given client size and waits for its first prepared frame.
    bool show(int width, int height);
    // Resizes the view and waits until it has been rebuilt at the new size.
    bool resize(int width, int height);
    // Destroys the view (its final teardown runs).
    void close();

    CChildView& view() { return *view_; }
    ValidationCounter validation;
    RecordingUi ui;

private:
    ValidationHook hook_;
    std::unique_ptr<CChildView> view_;
};

}  // namespace kelto::test

#define EXPECT_NO_VIEW_VALIDATION_MESSAGES(harness)                                      \
    do {                                                                                 \
        EXPECT_EQ((harness).validation.count, 0);                                        \
        for (const auto& kelto_m_ : (harness).validation.texts) ADD_FAILURE() << kelto_m_; \
    } while (0)
