#include "app/command_line_scene.h"

#include "app/load_path.h"
#include "model/stl_reader.h"
#include "platform/ui.h"
#include "scene/section.h"

#include <filesystem>
#include <system_error>

namespace kelto {

std::string command_line_path(const std::string& arg) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(arg, ec);
    return ec ? arg : absolute.lexically_normal().string();
}

std::string files_beyond_limit_message(std::size_t count, const std::string& first) {
    return std::string(TOO_MANY_FILES_MESSAGE) + "(" + std::to_string(MAX_FILES) + " 個まで)\n" +
           std::to_string(count) + " 個のファイルを読み込みませんでした。(" + first + " から)";
}

int add_command_line_files(ModelStore& store, const std::vector<std::string>& files,
                           std::vector<LoadFailure>* failures) {
    int added = 0;
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (store.file_count >= MAX_FILES) {
            store.ui.message_box(files_beyond_limit_message(files.size() - k, command_line_path(files[k])));
            if (failures)
                for (; k < files.size(); ++k) failures->push_back({command_line_path(files[k]), TOO_MANY_FILES_MESSAGE});
            break;
        }
        if (load_file(store, command_line_path(files[k]), RefusalBox::shown, failures) == LoadOutcome::added) ++added;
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
    if (settings.draft_axis != DRAFT_NONE) store.draft_done.fill(false);
    if (settings.section_axis != SECTION_NONE)
        settings.section_position =
            command_line_section_position(store, settings.section_axis, options.section_position);
    refresh_analysis(store, settings);
}

}  // namespace kelto
