// Text reports of `kelto --info`: the draft report (--draft) and the section report
// (--section), computed by the same functions the view uses.
#pragma once

#include "app/options.h"

#include <cstdio>

namespace kelto {

struct ModelStore;

// Runs the analyses the options ask for over the loaded files and prints their reports.
void print_reports(const Options& options, ModelStore& store, std::FILE* out);

}  // namespace kelto
