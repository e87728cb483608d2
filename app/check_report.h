// What `kelto check` writes: the rows as CSV, as JSON and as an HTML page, and rows read back
// from its JSON for --merge. Pure formatting over the rows; no toolkit.
//
// Columns: "file", "result", "failed" (the failed checks' names, space-separated in CSV, an
// array in JSON), then every figure key in the order the rows first name them, then "error".
// Counts are whole numbers, other figures fixed with six decimals in CSV and HTML, unrounded in
// JSON. A row without a figure leaves its cell empty (CSV) or has no key (JSON).
// JSON: { "checks": { what ran, with its limits }, "files": [ { "file", "result", "failed",
// figures..., "error" } ... ] }.
// HTML: one self-contained page (no script or style from elsewhere, so it opens from the file
// system): a table of every part, failed and unreadable ones first, then in the rows' order,
// with the part's picture (a file name beside the page, or none), sortable by a click on a
// column's heading.
#pragma once

#include "app/check_options.h"
#include "app/part_check.h"

#include <string>
#include <vector>

namespace kelto {

std::vector<std::string> figure_columns(const std::vector<CheckRow>& rows);

std::string check_csv(const std::vector<CheckRow>& rows);
std::string check_json(const std::vector<CheckRow>& rows, const CheckOptions& options);
// `pictures`: one per row, a file name relative to the page, empty for none.
std::string check_html(const std::vector<CheckRow>& rows, const std::vector<std::string>& pictures,
                       const CheckOptions& options);

// The rows of a --json result appended to `rows`, and the picture settings it ran with (the
// draft axis, the release check) set in `options` when they were on. False with `error` for a
// text that is not such a result.
bool read_check_json(const std::string& text, std::vector<CheckRow>& rows, CheckOptions& options, std::string& error);

// The one-line summary: "checked N files: P pass, F fail, E error".
std::string check_summary(const std::vector<CheckRow>& rows);

}  // namespace kelto
