// How the main window fits its screen and how the ribbon's panels fit the window's width, as
// pure rules: the first window's frame inside the screen's available area, and the size each
// panel of a ribbon tab takes — large buttons, small buttons in columns, or one drop-down — for
// the width there is. No toolkit.
#pragma once

#include <vector>

namespace kelto {

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The frame (decorations included, `decoration_width` x `decoration_height` more than the client
// `width` x `height`) placed in `available`: shrunk to it where it is larger, then centred in it.
// Returns the frame's top left corner and the client's size. An empty available area changes
// nothing.
ScreenRect fit_window(int width, int height, int decoration_width, int decoration_height, const ScreenRect& available);

enum class PanelSize { large, small, collapsed };

// A panel's width at each size (collapsed no wider than small, small no wider than large).
struct PanelWidths {
    int large = 0, small = 0, collapsed = 0;
    int at(PanelSize size) const;
};

// The size of every panel of a row `spacing` apart within `available` pixels: all large when
// they fit; otherwise panels are made small one at a time from the right end, then collapsed
// from the right end, until the row fits (all collapsed when even that does not fit); then,
// from the left end, each panel takes back the larger sizes that still fit.
std::vector<PanelSize> fit_panels(const std::vector<PanelWidths>& panels, int spacing, int available);

// The row's width at the given sizes.
int row_width(const std::vector<PanelWidths>& panels, const std::vector<PanelSize>& sizes, int spacing);

}  // namespace kelto
