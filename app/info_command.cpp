#include "app/info_command.h"

#include "app/load_failure.h"
#include "app/reports.h"
#include "model/model_store.h"
#include "platform/console_ui.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace kelto {

int run_info(const Options& options) {
    if (options.files.empty()) {
        std::fprintf(stderr, "kelto: --info needs at least one file\n\n%s", usage_text().c_str());
        return 2;
    }
    ConsoleUi ui;
    auto store = std::make_unique<ModelStore>(ui);
    bool all_loaded = true;
    for (const std::string& arg : options.files) {
        std::error_code ec;
        std::filesystem::path absolute = std::filesystem::absolute(arg, ec);
        const std::string path = ec ? arg : absolute.string();
        try {
            if (!store->add_file(path)) {
                ui.message_box(LOAD_FAILURE_MESSAGE);
                all_loaded = false;
            }
        } catch (const FileError& e) {
            ui.message_box(e.what());
            all_loaded = false;
        }
    }
    print_reports(options, *store, stdout);
    return all_loaded ? 0 : 1;
}

}  // namespace kelto
