/*
 * Sets up the GPU test window: one Qt application per process, a CChildView whose validation hook
 * feeds a ValidationCounter, and an event-loop pump that waits, with a timeout, for the view to
 * reach a state.
 */
#include "view_harness.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>

namespace kelto::test {
namespace {

VKAPI_ATTR VkBool32 VKAPI_CALL count_message(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                             VkDebugUtilsMessageTypeFlagsEXT,
                                             const VkDebugUtilsMessengerCallbackDataEXT* data, void* user) {
    auto* counter = static_cast<ValidationCounter*>(user);
    // Info and verbose messages are ignored, while warnings and errors are counted, kept and
    // echoed to stderr so the test log shows them.
    if (severity >= VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT) {
        ++counter->count;
        counter->texts.emplace_back(data && data->pMessage ? data->pMessage : "(no text)");
        std::fprintf(stderr, "validation: %s\n", counter->texts.back().c_str());
    }
    return VK_FALSE;
}

QGuiApplication& application() {
    static int argc = 1;
    static char name[] = "kelto-gpu-test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);  // lives until the process ends
    return *app;
}

}  // namespace

ValidationHook ValidationCounter::hook(bool synchronization_validation) {
    return {&count_message, this, synchronization_validation};
}

bool pump_until(const std::function<bool()>& done, int timeout_ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout_ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// hook_ is built from validation, which is declared before it, so the counter already exists when
// the hook takes its address.
ViewHarness::ViewHarness(bool synchronization_validation) : hook_(validation.hook(synchronization_validation)) {
    application();
    view_ = std::make_unique<CChildView>(ui, &hook_);
}

ViewHarness::~ViewHarness() { close(); }

bool ViewHarness::show(int width, int height) {
    view_->resize(width, height);
    view_->show();
    // Waits for a presented frame, not only preparation, so tests start from a drawn view.
    return pump_until([&] { return view_->is_prepared() && view_->frames_presented() > 0; });
}

bool ViewHarness::resize(int width, int height) {
    view_->resize(width, height);
    return pump_until([&] {
        const ViewSize& s = view_->view_size();
        // The swapchain width check confirms that the render targets were rebuilt, and not only
        // the recorded size.
        return view_->is_prepared() && s.view_width == width && s.view_height == height &&
               view_->render_targets().swapchain_extent.width == static_cast<std::uint32_t>(width);
    });
}

void ViewHarness::close() {
    view_.reset();
    QCoreApplication::processEvents();
}

}  // namespace kelto::test
