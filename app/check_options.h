// The command line of `kelto check`: which checks run with which limits, the outputs, the number
// of workers and the paths. Pure parsing, no toolkit.
//
//   kelto check [checks] [--csv FILE] [--json FILE] [--html DIR] [-j N] PATH...
//   kelto check --merge [--csv FILE] [--json FILE] [--html DIR] RESULT.json...
//
// Every check is off unless given: --closed; --draft AXIS with --min-draft DEG [--max-steep PCT]
// and/or --release [--max-trapped PCT]; --thin MM [--max-thin PCT]; --max-facets N. Limits in
// percent lie in 0..100, angles in 0..90, thicknesses above 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelto {

struct CheckOptions {
    bool closed = false;                    // --closed
    std::int32_t draft_axis = 0;            // --draft x|y|z (DRAFT_X ..), 0 without
    std::optional<double> min_draft;        // --min-draft DEG: the draft check
    double max_steep = 0.0;                 // --max-steep PCT
    bool release = false;                   // --release: the release check along the draft axis
    double max_trapped = 0.0;               // --max-trapped PCT
    std::optional<double> thin;             // --thin MM: the wall-thickness check
    double max_thin = 0.0;                  // --max-thin PCT
    std::optional<std::int64_t> max_facets; // --max-facets N
    std::string csv, json, html;            // --csv FILE, --json FILE, --html DIR
    int jobs = 0;                           // -j N; 0 = one per core
    bool merge = false;                     // --merge: the paths are result files of --json
    bool help = false;
    std::vector<std::string> paths;
};

struct CheckParse {
    CheckOptions options;
    std::string error;  // non-empty: the command line is wrong (exit 2 with usage)
};

// `args` are the words after "check".
CheckParse parse_check_options(const std::vector<std::string>& args);
std::string check_usage_text();

}  // namespace kelto
