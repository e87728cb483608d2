// The windowed viewer: main frame, 3-D view, event loop. The files named on the command line
// are loaded and the options applied before the first frame; with --screenshot the first
// presented frame is saved and the viewer ends (exit 0, or 1 with the error on stderr); when the
// display cannot be opened, the picture is handed to kelto-offscreen instead.
#pragma once

#include "app/options.h"

namespace kelto {

// Runs the viewer until its window closes; returns the process exit code.
int run_viewer(const Options& options, int argc, char** argv);

}  // namespace kelto
