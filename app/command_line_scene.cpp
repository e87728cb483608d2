#include "app/command_line_scene.h"

#include "app/load_failure.h"
#include "platform/ui.h"
#include "scene/draft.h"
#include "scene/section.h"

#include <filesystem>
#include <system_error>

namespace kelto {

int add_command_line_files(ModelStore& store, const std::vector<std::string>& files) {
    int added = 0;
    for (const std::string& arg : files) {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(arg, ec);
        const std::string path = ec ? arg : absolute.string();
        try {
            if (store.add_file(path)) ++added;
            else store.ui.message_box(LOAD_FAILURE_MESSAGE);
        } catch (const FileError& e) {
            store.ui.message_box(e.what());
        }
    }
    return added;
}

float command_line_section_position(const ModelStore& store, std::int32_t axis, const std::optional<float>& given) {
    const int c = section_position_component(axis);
    if (c < 0) return given.value_or(0.0f);
    if (!given) return store.sel_centre[c];
    const PositionRange range = section_position_range(store, axis);
    const float v = *given;
    return v > range.hi ? range.hi : (v < range.lo ? range.lo : v);
}

void apply_command_line_settings(const Options& options, ModelStore& store, ViewSettings& settings) {
    settings = options.settings;
    if (store.file_count == 0) {
        if (options.section_position) settings.section_position = *options.section_position;
        return;
    }
    if (settings.draft_axis != DRAFT_NONE) {
        store.draft_done.fill(false);
        draft_pass(store, settings.draft_axis);
    }
    if (settings.section_axis != SECTION_NONE) {
        settings.section_position =
            command_line_section_position(store, settings.section_axis, options.section_position);
        compute_section(store, settings.section_axis, settings.section_position);
    }
}

}  // namespace kelto
