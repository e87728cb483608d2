// Pictures without a display: the view's frame drawn into an offscreen colour image and saved
// as PNG, with neither the GUI toolkit nor a window, surface or swapchain. `kelto` hands it
// --thumbnail, and --screenshot when there is no display to open (the program `kelto-offscreen`,
// app/offscreen_main.cpp).
//
// The frame is the windowed view's first frame step for step: the same scene from the command
// line, the same camera fit and the same scene renderer (scene/renderer.h), in the colour
// format a window gets, so a screenshot is byte for byte the one the window saves at that size.
// A thumbnail is a square picture of one file, seen from the isometric side, fitted, shaded,
// without triad, axes, labels, bounding boxes or the product text; with --draft (and --release)
// in the draft colours (and the release check's magenta), without the scale beside them.
//
// Messages: start-up and upload stops as message-box texts on stderr, load failures as the
// viewer shows them, a picture that cannot be saved as "kelto: ..."; the exit code is 0 when
// the picture was written, 1 otherwise.
#pragma once

#include "app/options.h"

namespace kelto {

// --screenshot without a display, or --thumbnail; returns the process exit code.
int run_offscreen(const Options& options);

}  // namespace kelto
