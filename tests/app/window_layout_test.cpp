// The first window inside the screen's available area, and the ribbon panels' sizes for the
// width there is.
#include "app/window_layout.h"

#include <gtest/gtest.h>

namespace kelto {
namespace {

// The default 1024 x 768 view with its ribbon and status bar (1024 x 917 in all) on a 1366 x 768
// screen whose panel takes 32 pixels: the frame gets the available height and sits inside it.
TEST(WindowLayout, TheFirstWindowFitsTheAvailableArea) {
    struct Case {
        int width, height;
        ScreenRect available;
        ScreenRect client;  // frame's top left, client size
    };
    const Case cases[] = {
        {1024, 917, {0, 32, 1366, 736}, {167, 32, 1024, 736 - 38}},    // too tall: shrunk, centred
        {1024, 917, {0, 0, 1920, 1080}, {444, 62, 1024, 917}},         // fits: centred as it is
        {2000, 1500, {100, 50, 800, 600}, {100, 50, 800 - 8, 600 - 38}},  // both too large
        {640, 480, {0, 0, 0, 0}, {0, 0, 640, 480}},                    // no area known
    };
    for (const Case& c : cases) {
        const ScreenRect got = fit_window(c.width, c.height, 8, 38, c.available);
        EXPECT_EQ(got, c.client) << c.width << "x" << c.height;
        if (c.available.width > 0) {
            EXPECT_GE(got.x, c.available.x);
            EXPECT_LE(got.x + got.width + 8, c.available.x + c.available.width);
            EXPECT_LE(got.y + got.height + 38, c.available.y + c.available.height);
        }
    }
}

// Panels shrink from the right end: first to small buttons, then to drop-downs; what is left over
// goes back to the panels on the left. A row that fits stays large, and the result always fits
// when all-collapsed fits.
TEST(WindowLayout, PanelsBecomeSmallThenDropDownsFromTheRightEnd) {
    using S = PanelSize;
    const std::vector<PanelWidths> panels{{100, 60, 40}, {200, 90, 40}, {300, 120, 40}};
    const int spacing = 6;  // 12 between three panels
    struct Case {
        int available;
        std::vector<PanelSize> sizes;
    };
    const Case cases[] = {
        {612, {S::large, S::large, S::large}},
        {611, {S::large, S::large, S::small}},
        {432, {S::large, S::large, S::small}},
        {431, {S::large, S::small, S::small}},
        {282, {S::small, S::small, S::small}},
        {281, {S::large, S::small, S::collapsed}},
        {201, {S::large, S::collapsed, S::collapsed}},
        {152, {S::small, S::collapsed, S::collapsed}},
        {151, {S::collapsed, S::collapsed, S::collapsed}},
        {10, {S::collapsed, S::collapsed, S::collapsed}},
    };
    for (const Case& c : cases) {
        const std::vector<PanelSize> sizes = fit_panels(panels, spacing, c.available);
        EXPECT_EQ(sizes, c.sizes) << c.available;
        if (row_width(panels, std::vector<PanelSize>(3, S::collapsed), spacing) <= c.available) {
            EXPECT_LE(row_width(panels, sizes, spacing), c.available) << c.available;
        }
    }
    EXPECT_TRUE(fit_panels({}, spacing, 0).empty());
}

}  // namespace
}  // namespace kelto
