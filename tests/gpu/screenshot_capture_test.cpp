// Saving a frame from the view in this process, under the validation layer with its
// synchronisation checks: the copy of the presented image waits for the frame, puts the image
// back for the present, leaves nothing alive, and the file holds the view's pixels. A file that
// cannot be written is reported and the view draws on.
//
//   +------------------+
//   | [triad]          |   no model: white, the triad at the top left,
//   |                  |   the product text at the bottom left
//   | Kelto ver.0.80   |
//   +------------------+
#include "screenshot_png.h"
#include "view_harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace kelto::test {
namespace {

struct Saved {
    bool called = false;
    bool ok = false;
    std::string error;
};

// Arms a capture for the next frame and draws it.
Saved capture_one_frame(ViewHarness& h, const std::string& path) {
    Saved saved;
    h.view().capture_next_frame(path, [&](bool ok, const std::string& error) {
        saved.called = true;
        saved.ok = ok;
        saved.error = error;
    });
    h.view().ReDraw();
    return saved;
}

TEST(ScreenshotCapture, SavesThePresentedFrameTwiceInARowWithoutValidationMessages) {
    ViewHarness h(true);
    ASSERT_TRUE(h.show(240, 160));
    const std::string path = testing::TempDir() + "kelto_capture_" + std::to_string(getpid()) + ".png";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        std::remove(path.c_str());
        const Saved saved = capture_one_frame(h, path);
        ASSERT_TRUE(saved.called);
        EXPECT_TRUE(saved.ok) << saved.error;
        Picture picture;
        ASSERT_TRUE(read_png(path, picture));
        EXPECT_EQ(picture.width, 240);
        EXPECT_EQ(picture.height, 160);
        EXPECT_EQ(picture.at(239, 80), (Rgb8{255, 255, 255}));
        EXPECT_EQ(picture.alpha_at(239, 80), 255);
        EXPECT_NE(picture.at(60, 60), (Rgb8{255, 255, 255}));  // the triad's centre
    }
    std::remove(path.c_str());
    // The image went back to the present: the next plain frame draws as usual.
    const int frames = h.view().frames_presented();
    h.view().ReDraw();
    EXPECT_EQ(h.view().frames_presented(), frames + 1);
    h.close();
    EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
}

TEST(ScreenshotCapture, AFileThatCannotBeWrittenIsReportedAndTheViewDrawsOn) {
    ViewHarness h(true);
    ASSERT_TRUE(h.show(120, 90));
    const Saved saved = capture_one_frame(h, "/nonexistent-folder/frame.png");
    ASSERT_TRUE(saved.called);
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.error.find("/nonexistent-folder/frame.png"), std::string::npos) << saved.error;
    const int frames = h.view().frames_presented();
    h.view().ReDraw();
    EXPECT_EQ(h.view().frames_presented(), frames + 1);
    h.close();  // the capture's objects are gone: no leak reported
    EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
}

// The viewer's --screenshot ends at the capture: once its callback ends the frames, a paint
// request, a redraw or a resize draws nothing more.
TEST(ScreenshotCapture, NoFrameIsDrawnAfterTheCaptureThatEndsTheFrames) {
    ViewHarness h;
    ASSERT_TRUE(h.show(160, 120));
    const std::string path = testing::TempDir() + "kelto_last_" + std::to_string(getpid()) + ".png";
    bool saved = false;
    h.view().capture_next_frame(path, [&](bool ok, const std::string&) {
        saved = ok;
        h.view().end_frames();
    });
    h.view().ReDraw();
    ASSERT_TRUE(saved);
    const int frames = h.view().frames_presented();
    h.view().requestUpdate();
    h.view().resize(200, 150);
    pump_until([] { return false; }, 300);
    h.view().ReDraw();
    EXPECT_EQ(h.view().frames_presented(), frames);
    std::remove(path.c_str());
    h.close();
    EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
}

}  // namespace
}  // namespace kelto::test
