/*
 * Parses the check command's words into CheckOptions in one pass, then checks how the options
 * combine. An option that takes a value consumes the next word through `value`, which advances the
 * shared index. The first bad value returns at once through `fail`, with result.error set. After
 * the loop, help returns without further checks. The remaining rules tie --draft to --min-draft or
 * --release, keep checks away from --merge and require at least one path.
 */
#include "app/check_options.h"

#include "model/view_settings.h"

#include <charconv>
#include <cmath>

namespace kelto {
namespace {

bool parse_number(const std::string& s, double lo, double hi, double& out) {
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // from_chars accepts no leading '+', so it is skipped here, and "+5" parses as 5.
    if (first != last && *first == '+') ++first;
    const auto [ptr, ec] = std::from_chars(first, last, out);
    // ptr == last rejects trailing text such as "5deg", and isfinite rejects the "inf" and "nan"
    // that from_chars accepts. The range is inclusive at both ends.
    return ec == std::errc() && ptr == last && std::isfinite(out) && out >= lo && out <= hi;
}

template <class T>
bool parse_whole(const std::string& s, T lo, T hi, T& out) {
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // This is the same whole-word rule for integers; from_chars reports overflow, so a count
    // beyond T fails instead of wrapping.
    return !s.empty() && ec == std::errc() && ptr == s.data() + s.size() && out >= lo && out <= hi;
}

constexpr int MAX_JOBS = 1024;

}  // namespace

std::string check_usage_text() {
    return "usage: kelto check [checks] [--csv FILE] [--json FILE] [--html DIR] [-j N] PATH...\n"
           "       kelto check --merge [--csv FILE] [--json FILE] [--html DIR] RESULT.json...\n"
           "\n"
           "Checks every STL file named or found under the folders (recursively), without a window.\n"
           "Exit code 0 when every file passes, 1 when one fails or cannot be read, 2 for a wrong command line.\n"
           "\n"
           "checks (each off unless given):\n"
           "  --closed                   no open, non-manifold or inconsistently wound edge\n"
           "  --draft x|y|z              the pull direction of --min-draft and --release\n"
           "  --min-draft DEG            fails when facets of more than --max-steep PCT of the area\n"
           "                             (default 0) have a draft angle of magnitude below DEG\n"
           "  --release                  fails when more than --max-trapped PCT (default 0) of the area\n"
           "                             cannot be released by a two-part mould opening along the pull\n"
           "  --thin MM                  fails when more than --max-thin PCT (default 0) of the area\n"
           "                             has a wall thinner than MM\n"
           "  --max-facets N             fails when a part has more than N facets\n"
           "\n"
           "outputs:\n"
           "  --csv FILE                 one row per file, with a header line\n"
           "  --json FILE                {\"files\": [...]} with the same keys\n"
           "  --html DIR                 DIR/index.html with a picture of every part\n"
           "  -j N                       N files at once (default: one per core)\n"
           "  --merge                    join the --json results of several runs instead of checking\n";
}

CheckParse parse_check_options(const std::vector<std::string>& args) {
    CheckParse result;
    CheckOptions& o = result.options;
    // Returns a copy of result carrying the message; every caller returns it at once, so no later
    // word is read.
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    bool draft_given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        auto value = [&](std::string& out) {
            // An option given as the last word has no value, so its check fails.
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        // A limit in percent, an angle, a length or a count after the option.
        auto number = [&](double lo, double hi, double& out) { return value(v) && parse_number(v, lo, hi, out); };
        double d = 0.0;
        if (a == "--") {
            // After "--", every word is a path, even one starting with '-'.
            for (++i; i < args.size(); ++i) o.paths.push_back(args[i]);
            break;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--closed") {
            o.closed = true;
        } else if (a == "--draft") {
            if (!value(v) || (v != "x" && v != "y" && v != "z")) return fail("--draft takes x, y or z");
            o.draft_axis = v == "x" ? DRAFT_X : (v == "y" ? DRAFT_Y : DRAFT_Z);
            // The axis is only recorded here; the rule after the loop makes sure --min-draft or
            // --release goes with it.
            draft_given = true;
        } else if (a == "--min-draft") {
            if (!number(0.0, 90.0, d)) return fail("--min-draft takes an angle in degrees from 0 to 90");
            // min_draft is an optional, so --min-draft 0 still switches the check on.
            o.min_draft = d;
        } else if (a == "--max-steep") {
            if (!number(0.0, 100.0, o.max_steep)) return fail("--max-steep takes a share of the area from 0 to 100");
        } else if (a == "--release") {
            o.release = true;
        } else if (a == "--max-trapped") {
            if (!number(0.0, 100.0, o.max_trapped))
                return fail("--max-trapped takes a share of the area from 0 to 100");
        } else if (a == "--thin") {
            // parse_number's range includes 0, so 0 is refused here to keep the thickness strictly
            // positive.
            if (!number(0.0, 1e9, d) || d <= 0.0) return fail("--thin takes a wall thickness above 0");
            o.thin = d;
        } else if (a == "--max-thin") {
            if (!number(0.0, 100.0, o.max_thin)) return fail("--max-thin takes a share of the area from 0 to 100");
        } else if (a == "--max-facets") {
            std::int64_t n = 0;
            if (!value(v) || !parse_whole<std::int64_t>(v, 0, INT64_MAX, n))
                return fail("--max-facets takes a number of facets");
            o.max_facets = n;
        } else if (a == "--csv" || a == "--json" || a == "--html") {
            std::string& out = a == "--csv" ? o.csv : (a == "--json" ? o.json : o.html);
            // Both a missing word and an empty one after the option are refused.
            if (!value(out) || out.empty()) return fail(a + " takes a " + (a == "--html" ? "folder" : "file") + " name");
        } else if (a == "-j" || a == "--jobs" || (a.rfind("-j", 0) == 0 && a.size() > 2)) {
            // "-j4" takes the digits after -j. "-j 4" and "--jobs 4" take the next word, because
            // "-j" has no digits and the second character of "--jobs" is '-'.
            const std::string n = a.size() > 2 && a[1] == 'j' ? a.substr(2) : (value(v) ? v : std::string());
            if (!parse_whole<int>(n, 1, MAX_JOBS, o.jobs)) return fail("-j takes a number of files at once, 1 to 1024");
        } else if (a == "--merge") {
            o.merge = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return fail("unknown option: " + a);
        } else {
            o.paths.push_back(a);
        }
    }
    // Help skips the rules below, so --help succeeds even without paths; errors met during the
    // loop still fail.
    if (o.help) return result;
    if (!draft_given && (o.min_draft || o.release)) return fail("--min-draft and --release need a pull direction: --draft x, y or z");
    if (draft_given && !o.min_draft && !o.release) return fail("--draft goes with --min-draft DEG or --release");
    // thin and max_facets are tested for presence. --min-draft and --release cannot pass the rule
    // above without --draft, which this rule rejects, so no check reaches a merge.
    if (o.merge && (o.closed || draft_given || o.thin || o.max_facets))
        return fail("--merge joins the results of earlier runs; it runs no checks");
    if (o.paths.empty()) return fail(o.merge ? "--merge needs the result files of --json" : "check needs a file or a folder");
    return result;
}

}  // namespace kelto
