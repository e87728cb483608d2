/*
 * Turns check rows into CSV, JSON, an HTML page and a summary line, and reads the JSON back for
 * --merge. The figure columns are the union of every row's figure keys in first-seen order, so
 * rows from different checks share one table and a row without a figure leaves its cell empty. The
 * JSON carries the checks that ran beside the files, and read_check_json folds those checks back
 * into the options when merging.
 */
#include "app/check_report.h"

#include "model/printable_text.h"
#include "model/view_settings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

namespace kelto {
namespace {

using Json = nlohmann::ordered_json;

const char* axis_letter(std::int32_t axis) {
    // Any other value, including 0 for no axis, gives an empty string.
    return axis == DRAFT_X ? "x" : (axis == DRAFT_Y ? "y" : (axis == DRAFT_Z ? "z" : ""));
}

std::string number_text(const Figure& f) {
    char buf[64];
    // Counts print as whole numbers, such as 1200; other values print with %f's six decimals, so
    // 12.5 becomes 12.500000.
    if (f.count) std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(f.value));
    else std::snprintf(buf, sizeof buf, "%f", f.value);
    return buf;
}

const Figure* find_figure(const CheckRow& row, const std::string& key) {
    // A linear search; the first figure with the key wins.
    for (const Figure& f : row.figures)
        if (f.key == key) return &f;
    return nullptr;
}

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}

std::string csv_field(const std::string& s) {
    // A field without a comma, quote or line break stays bare. Any other field is quoted with its
    // inner quotes doubled, so a"b becomes "a""b".
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string out = "\"";
    for (const char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The checks that ran with their limits, as the command line gives them.
std::string checks_line(const CheckOptions& o) {
    std::string s;
    auto word = [&](const std::string& w) { s += (s.empty() ? "" : " ") + w; };
    auto value = [](double v) {
        char buf[32];
        // %g drops trailing zeros: 0.5 prints as 0.5 and 90 as 90.
        std::snprintf(buf, sizeof buf, "%g", v);
        return std::string(buf);
    };
    if (o.closed) word("--closed");
    if (o.draft_axis) word(std::string("--draft ") + axis_letter(o.draft_axis));
    // The limit is printed with its check even when it was left at the default of 0.
    if (o.min_draft) word("--min-draft " + value(*o.min_draft) + " --max-steep " + value(o.max_steep));
    if (o.release) word("--release --max-trapped " + value(o.max_trapped));
    if (o.thin) word("--thin " + value(*o.thin) + " --max-thin " + value(o.max_thin));
    if (o.max_facets) word("--max-facets " + std::to_string(*o.max_facets));
    // Gives "none" when no check was given.
    return s.empty() ? "none" : s;
}

Json checks_json(const CheckOptions& o) {
    // Keys go in only for checks that ran, and ordered_json keeps them in this order.
    Json c = Json::object();
    if (o.closed) c["closed"] = true;
    if (o.draft_axis) c["draft"] = axis_letter(o.draft_axis);
    if (o.min_draft) {
        c["min_draft"] = *o.min_draft;
        c["max_steep"] = o.max_steep;
    }
    if (o.release) {
        c["release"] = true;
        c["max_trapped"] = o.max_trapped;
    }
    if (o.thin) {
        c["thin"] = *o.thin;
        c["max_thin"] = o.max_thin;
    }
    if (o.max_facets) c["max_facets"] = *o.max_facets;
    return c;
}

// The page's look and its sorting: a click on a heading sorts by that column, numbers as
// numbers, a second click the other way round.
constexpr const char* HTML_STYLE = R"(body{font-family:sans-serif;margin:1.5em;color:#222}
h1{font-size:1.4em;margin:0 0 .3em}
p{margin:.2em 0}
table{border-collapse:collapse;margin-top:1em}
th,td{border:1px solid #ccc;padding:4px 8px;text-align:right;vertical-align:middle}
th{background:#eee;cursor:pointer;user-select:none;position:sticky;top:0}
th.sorted-up::after{content:" \25B2"}
th.sorted-down::after{content:" \25BC"}
td.text{text-align:left}
td.picture{padding:2px;background:#fff}
td.picture img{display:block;width:160px;height:160px}
tr.fail td.result{background:#f6c6c6;font-weight:bold}
tr.error td.result{background:#f6dfa8;font-weight:bold}
tr.pass td.result{background:#c9ecc9}
)";

// A sort key comes from data-v when the cell has one, else from the cell text. A column sorts as
// numbers only when every key is empty or numeric; empty keys count as -Infinity, so blank cells
// lead an ascending sort. Ties fall back to data-order, the row index. Whether the heading already
// has sorted-up decides the direction of the next click.
constexpr const char* HTML_SCRIPT = R"(<script>
(function () {
  var table = document.getElementById('parts');
  var heads = table.tHead.rows[0].cells;
  function key(row, c) { var cell = row.cells[c]; return cell.getAttribute('data-v') || cell.textContent; }
  for (var c = 0; c < heads.length; c++) {
    heads[c].addEventListener('click', (function (col) {
      return function () {
        var body = table.tBodies[0];
        var rows = Array.prototype.slice.call(body.rows);
        var numeric = rows.every(function (r) { var k = key(r, col); return k === '' || !isNaN(Number(k)); });
        var up = !heads[col].classList.contains('sorted-up');
        rows.sort(function (a, b) {
          var x = key(a, col), y = key(b, col), d;
          if (numeric) d = (x === '' ? -Infinity : Number(x)) - (y === '' ? -Infinity : Number(y));
          else d = x < y ? -1 : (x > y ? 1 : 0);
          if (d === 0) d = Number(a.getAttribute('data-order')) - Number(b.getAttribute('data-order'));
          return up ? d : -d;
        });
        for (var h = 0; h < heads.length; h++) heads[h].classList.remove('sorted-up', 'sorted-down');
        heads[col].classList.add(up ? 'sorted-up' : 'sorted-down');
        rows.forEach(function (r) { body.appendChild(r); });
      };
    })(c));
  }
})();
</script>
)";

}  // namespace

// Keeps first-seen order: rows with keys a,b and then b,c give the columns a, b, c.
std::vector<std::string> figure_columns(const std::vector<CheckRow>& rows) {
    std::vector<std::string> columns;
    for (const CheckRow& row : rows)
        for (const Figure& f : row.figures)
            if (std::find(columns.begin(), columns.end(), f.key) == columns.end()) columns.push_back(f.key);
    return columns;
}

std::string check_csv(const std::vector<CheckRow>& rows) {
    const std::vector<std::string> columns = figure_columns(rows);
    std::string out = "file,result,failed";
    for (const std::string& c : columns) out += "," + c;
    // The error column always comes last, after the figure columns.
    out += ",error\n";
    for (const CheckRow& row : rows) {
        // result is written unquoted, while file, the failed list and error pass through
        // csv_field.
        out += csv_field(row.file) + "," + row.result + "," + csv_field(joined(row.failed));
        for (const std::string& c : columns) {
            const Figure* f = find_figure(row, c);
            out += "," + (f ? number_text(*f) : std::string());
        }
        out += "," + csv_field(row.error) + "\n";
    }
    return out;
}

std::string check_json(const std::vector<CheckRow>& rows, const CheckOptions& options) {
    Json files = Json::array();
    for (const CheckRow& row : rows) {
        Json entry{{"file", row.file}, {"result", row.result}, {"failed", row.failed}};
        for (const Figure& f : row.figures) {
            // Counts stay integers in the JSON so that read_check_json can mark them as counts
            // again.
            if (f.count) entry[f.key] = static_cast<std::int64_t>(f.value);
            else entry[f.key] = f.value;
        }
        entry["error"] = row.error;
        files.push_back(std::move(entry));
    }
    const Json doc{{"checks", checks_json(options)}, {"files", files}};
    // Indents by 2. The replace handler substitutes invalid UTF-8, for example in a file name,
    // instead of throwing.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool read_check_json(const std::string& text, std::vector<CheckRow>& rows, CheckOptions& options, std::string& error) {
    // Exceptions are off, so malformed text gives a discarded value instead of throwing.
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("files") || !doc["files"].is_array()) {
        error = "not a result of kelto check --json";
        return false;
    }
    // Entries are gathered apart and appended only at the end, so a file rejected partway adds no
    // rows.
    std::vector<CheckRow> read;
    for (const Json& entry : doc["files"]) {
        if (!entry.is_object() || !entry.contains("file") || !entry["file"].is_string() || !entry.contains("result") ||
            !entry["result"].is_string()) {
            error = "an entry of \"files\" without \"file\" and \"result\"";
            return false;
        }
        CheckRow row;
        row.file = entry["file"].get<std::string>();
        row.result = entry["result"].get<std::string>();
        // Every numeric key becomes a figure, flagged as a count when the number is an integer.
        // file and result are strings, so they never land here.
        for (const auto& [key, value] : entry.items()) {
            if (key == "failed" && value.is_array()) {
                for (const Json& name : value)
                    if (name.is_string()) row.failed.push_back(name.get<std::string>());
            } else if (key == "error" && value.is_string()) {
                row.error = value.get<std::string>();
            } else if (value.is_number()) {
                row.figures.push_back({key, value.get<double>(), value.is_number_integer()});
            }
        }
        read.push_back(std::move(row));
    }
    // The checks only switch options on or overwrite them, so merging several files keeps the
    // union, and the last valid draft axis wins. The percent limits and max_facets are not read.
    if (doc.contains("checks") && doc["checks"].is_object()) {
        const Json& c = doc["checks"];
        const std::string axis = c.value("draft", std::string());
        if (axis == "x" || axis == "y" || axis == "z")
            options.draft_axis = axis == "x" ? DRAFT_X : (axis == "y" ? DRAFT_Y : DRAFT_Z);
        if (c.value("release", false)) options.release = true;
        if (c.contains("min_draft") && c["min_draft"].is_number()) options.min_draft = c["min_draft"].get<double>();
        if (c.value("closed", false)) options.closed = true;
        if (c.contains("thin") && c["thin"].is_number()) options.thin = c["thin"].get<double>();
    }
    rows.insert(rows.end(), read.begin(), read.end());
    return true;
}

std::string check_summary(const std::vector<CheckRow>& rows) {
    // n[...] inserts 0 for a missing result, so an absent group prints as 0; any other result word
    // counts only in the total.
    std::map<std::string, int> n;
    for (const CheckRow& row : rows) ++n[row.result];
    char buf[160];
    std::snprintf(buf, sizeof buf, "checked %zu files: %d pass, %d fail, %d error", rows.size(), n["pass"], n["fail"],
                  n["error"]);
    return buf;
}

std::string check_html(const std::vector<CheckRow>& rows, const std::vector<std::string>& pictures,
                       const CheckOptions& options) {
    const std::vector<std::string> columns = figure_columns(rows);
    std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>Kelto check</title>\n<style>";
    out += HTML_STYLE;
    out += "</style></head>\n<body>\n<h1>Kelto check</h1>\n<p>" + xml_escaped(check_summary(rows)) + "</p>\n";
    out += "<p>checks: " + xml_escaped(checks_line(options)) + "</p>\n";
    // In ASCII, 'x' - 32 is 'X', so the text reads "+X".
    if (options.draft_axis && (options.min_draft || options.release))
        out += std::string("<p>pictures: draft angle against +") + char(axis_letter(options.draft_axis)[0] - 32) +
               " in the draft colours (blue +4&deg; and above, red 0&deg;, violet -4&deg; and below)" +
               (options.release ? ", facets a two-part mould cannot release in magenta" : "") + "</p>\n";
    out += "<p>click a column's heading to sort by it</p>\n";
    out += "<table id=\"parts\">\n<thead><tr><th>picture</th><th>file</th><th>result</th><th>failed</th>";
    for (const std::string& c : columns) out += "<th>" + xml_escaped(c) + "</th>";
    out += "<th>error</th></tr></thead>\n<tbody>\n";
    // Failed and unreadable parts first, each group in the rows' order.
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Rows that are not "pass" move to the front, and stable_partition keeps each group in row
    // order.
    std::stable_partition(order.begin(), order.end(), [&](std::size_t i) { return rows[i].result != "pass"; });
    for (const std::size_t i : order) {
        const CheckRow& row = rows[i];
        // data-order holds the row index, which the page script uses to break ties when sorting.
        out += "<tr class=\"" + xml_escaped(row.result) + "\" data-order=\"" + std::to_string(i) + "\">";
        const std::string picture = i < pictures.size() ? pictures[i] : std::string();
        // A picture list shorter than the rows, or empty, leaves those cells blank. Otherwise
        // data-v is the row index, so sorting by the picture column orders pictured parts by row,
        // with blanks first when ascending.
        if (picture.empty()) out += "<td class=\"picture\" data-v=\"\"></td>";
        else
            out += "<td class=\"picture\" data-v=\"" + std::to_string(i) + "\"><a href=\"" + xml_escaped(picture) +
                   "\"><img src=\"" + xml_escaped(picture) + "\" alt=\"\"></a></td>";
        out += "<td class=\"text\">" + xml_escaped(row.file) + "</td>";
        out += "<td class=\"text result\">" + xml_escaped(row.result) + "</td>";
        out += "<td class=\"text\">" + xml_escaped(joined(row.failed)) + "</td>";
        for (const std::string& c : columns) {
            const Figure* f = find_figure(row, c);
            // data-v repeats the text so the script can sort the column as numbers; a missing
            // figure gets an empty key.
            out += f ? "<td data-v=\"" + number_text(*f) + "\">" + number_text(*f) + "</td>" : "<td data-v=\"\"></td>";
        }
        out += "<td class=\"text\">" + xml_escaped(row.error) + "</td></tr>\n";
    }
    out += "</tbody>\n</table>\n";
    out += HTML_SCRIPT;
    out += "</body></html>\n";
    return out;
}

}  // namespace kelto
