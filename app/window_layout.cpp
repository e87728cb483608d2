/*
 * Places the first window's frame inside the screen and picks each ribbon panel's size for the
 * row's width, as pure arithmetic. fit_panels measures the row only through row_width, shrinking
 * panels from the right and then growing them back from the left.
 */
#include "app/window_layout.h"

#include <algorithm>

namespace kelto {

ScreenRect fit_window(int width, int height, int decoration_width, int decoration_height, const ScreenRect& available) {
    // With no usable area, the requested client size is kept at the area's origin.
    if (available.width <= 0 || available.height <= 0) return {available.x, available.y, width, height};
    const int frame_width = std::min(width + decoration_width, available.width);
    const int frame_height = std::min(height + decoration_height, available.height);
    const int left = available.x + (available.width - frame_width) / 2;
    const int top = available.y + (available.height - frame_height) / 2;
    // The client never drops below one pixel. With width 800, decorations 20 and available width
    // 100, the frame is 100 wide and the client 80.
    return {left, top, std::max(1, frame_width - decoration_width), std::max(1, frame_height - decoration_height)};
}

int PanelWidths::at(PanelSize size) const {
    switch (size) {
        case PanelSize::large: return large;
        case PanelSize::small: return small;
        case PanelSize::collapsed: return collapsed;
    }
    return large;
}

int row_width(const std::vector<PanelWidths>& panels, const std::vector<PanelSize>& sizes, int spacing) {
    // Spacing is counted only between panels: three panels take two spacings. `sizes` must be as
    // long as `panels`.
    int width = panels.empty() ? 0 : spacing * static_cast<int>(panels.size() - 1);
    for (std::size_t i = 0; i < panels.size(); ++i) width += panels[i].at(sizes[i]);
    return width;
}

std::vector<PanelSize> fit_panels(const std::vector<PanelWidths>& panels, int spacing, int available) {
    std::vector<PanelSize> sizes(panels.size(), PanelSize::large);
    const auto fits = [&] { return row_width(panels, sizes, spacing) <= available; };
    for (const PanelSize smaller : {PanelSize::small, PanelSize::collapsed})
        for (std::size_t i = panels.size(); i-- > 0 && !fits();) sizes[i] = smaller;
    // What the shrinking left over goes back to the panels on the left.
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        while (sizes[i] != PanelSize::large) {
            const PanelSize kept = sizes[i];
            // Each panel grows one size at a time (collapsed, then small, then large) and keeps
            // the last size that fit.
            sizes[i] = kept == PanelSize::collapsed ? PanelSize::small : PanelSize::large;
            if (!fits()) {
                sizes[i] = kept;
                break;
            }
        }
    }
    return sizes;
}

}  // namespace kelto
