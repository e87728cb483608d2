#include "app/reports.h"

namespace kelto {

void print_reports(const Options&, ModelStore&, std::FILE*) {}

}  // namespace kelto
