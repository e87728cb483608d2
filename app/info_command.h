// `kelto --info FILE...`: loads the files without a window, exactly as the Open command adds
// them, prints every message-box text to stderr and each status line to stdout, then the
// draft and section reports that were asked for (with --json all of it as one JSON document
// instead), and saves the section drawing of --section-out. Without --info it is the run of the
// thickness and projected-area reports alone: only their lines (or the JSON document). Exit
// code 0 when every file loaded and the drawing was written, else 1.
#pragma once

#include "app/options.h"

namespace kelto {

int run_info(const Options& options);

}  // namespace kelto
