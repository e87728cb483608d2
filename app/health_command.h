// The health report and the repair on the command line.
//
// `kelto --health FILE...` (the --info run with the health report): after the status lines one
// line per loaded file,
//   health file I: N facets, S shells, E open edges, H holes, M non-manifold edges,
//   C inconsistent edges, F flipped facets, D degenerate facets, U duplicate facets,
//   X intersecting facet pairs, closed          (or "open" as the last word)
// with the numbers grouped by thousands as the status line groups them; with --json the same
// figures per file in the document's "health" list. The mesh's state never changes the exit
// code.
//
// `kelto --repair OUT.stl IN.stl`: loads IN, mends it (scene/health_repair.h), writes the result
// as binary STL to OUT (never over IN; a failed write leaves OUT as it was) and prints what was
// done, the health line of the result and, when the repair could not close it, what stays open.
// Exit code 0 when OUT was written; 1 when IN cannot be read or OUT cannot be written.
#pragma once

#include "app/options.h"
#include "scene/health.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kelto {

struct ModelStore;

// The health of every loaded file, in load order.
std::vector<HealthReport> store_health(const ModelStore& store);

std::string health_line(int file, const HealthReport& report);
void print_health_report(const std::vector<HealthReport>& reports, std::FILE* out);

int run_repair(const Options& options);

}  // namespace kelto
