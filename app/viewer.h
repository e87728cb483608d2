// The windowed viewer: main frame, 3-D view, event loop.
#pragma once

#include "app/options.h"

namespace kelto {

// Runs the viewer until its window closes; returns the process exit code.
int run_viewer(const Options& options, int argc, char** argv);

}  // namespace kelto
