#include "app/viewer.h"

#include <cstdio>

namespace kelto {

int run_viewer(const Options&, int, char**) {
    std::fputs("kelto: the viewer window is not available in this build yet; use --info\n", stderr);
    return 1;
}

}  // namespace kelto
