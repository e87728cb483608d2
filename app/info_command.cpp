#include "app/info_command.h"

#include "app/command_line_scene.h"
#include "app/reports.h"
#include "model/model_store.h"
#include "platform/console_ui.h"

#include <cstdio>
#include <memory>

namespace kelto {

int run_info(const Options& options) {
    if (options.files.empty()) {
        std::fprintf(stderr, "kelto: --info needs at least one file\n\n%s", usage_text().c_str());
        return 2;
    }
    ConsoleUi ui;
    auto store = std::make_unique<ModelStore>(ui);
    const bool all_loaded =
        add_command_line_files(*store, options.files) == static_cast<int>(options.files.size());
    print_reports(options, *store, stdout);
    return all_loaded ? 0 : 1;
}

}  // namespace kelto
