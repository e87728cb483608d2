#include "app/load_path.h"

#include "app/load_failure.h"
#include "platform/ui.h"
#include "scene/draft.h"
#include "scene/release.h"
#include "scene/section.h"

namespace kelto {

LoadOutcome load_file(ModelStore& store, const std::string& path, RefusalBox refusal) {
    try {
        if (store.add_file(path)) return LoadOutcome::added;
    } catch (const FileError& e) {
        store.ui.message_box(e.what());
        return LoadOutcome::unreadable;
    }
    if (refusal == RefusalBox::shown) store.ui.message_box(LOAD_FAILURE_MESSAGE);
    return LoadOutcome::refused;
}

void refresh_analysis(ModelStore& store, const ViewSettings& settings) {
    if (settings.draft_axis != DRAFT_NONE) draft_release_pass(store, settings.draft_axis, settings.draft_release, release_scope(settings));
    if (settings.section_axis != SECTION_NONE) compute_section(store, settings.section_axis, settings.section_position);
}

}  // namespace kelto
