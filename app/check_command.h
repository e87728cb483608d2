// `kelto check [checks] [--csv FILE] [--json FILE] [--html DIR] [-j N] PATH...`: every part file
// named or found under the folders (app/part_files.h) checked without a window by N workers at
// once (app/part_check.h), each holding one file at a time; the rows come out in the order the
// files were found whatever N is. `--merge RESULT.json...` reads the rows of earlier --json
// runs instead of checking.
//
// Output: the CSV, JSON and HTML asked for (app/check_report.h; the page's pictures drawn
// offscreen as part-NNNN.png beside index.html), and on stdout the summary line alone. While
// stderr is a terminal a progress line there shows the files done, the total and the file last
// started. Messages ("kelto: ...") go to stderr. Exit code 0 when every file passes, 1 when one
// fails, cannot be read, or an output cannot be written, 2 for a wrong command line.
#pragma once

#include <string>
#include <vector>

namespace kelto {

// `args`: the words after "check".
int run_check(const std::vector<std::string>& args);

}  // namespace kelto
