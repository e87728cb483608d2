/*
 * Routes one file into the store and sorts each way it can end into a LoadOutcome. A FileError
 * shows its own text, a cancel shows nothing, and a false add_file falls back to the generic
 * load-failure box when nothing set store.refusal. refresh_analysis then reruns whichever of the
 * draft and section analyses is on.
 */
#include "app/load_path.h"

#include "app/analysis_guard.h"

#include "app/load_failure.h"
#include "platform/ui.h"
#include "scene/draft.h"
#include "scene/release.h"
#include "scene/section.h"

namespace kelto {

LoadOutcome load_file(ModelStore& store, const std::string& path, RefusalBox refusal,
                      std::vector<LoadFailure>* failures) {
    try {
        if (store.add_file(path)) return LoadOutcome::added;
    } catch (const FileError& e) {
        store.ui.message_box(e.what());
        if (failures) {
            // The file errors' texts start with the path on a line of its own.
            std::string reason = e.what();
            // rfind at position 0 matches only a leading "path\n", so "/a.stl\nends early" is kept
            // as "ends early"; any other text is kept whole.
            if (reason.rfind(path + "\n", 0) == 0) reason.erase(0, path.size() + 1);
            failures->push_back({path, reason});
        }
        return LoadOutcome::unreadable;
    } catch (const ReadCancelled&) {
        return LoadOutcome::cancelled;
    }
    // An empty refusal means no one gave a reason; the generic text is stored even when silent, so
    // the failure entry below never gets an empty reason.
    if (store.refusal.empty()) {
        if (refusal == RefusalBox::shown) store.ui.message_box(path + "\n" + LOAD_FAILURE_MESSAGE);
        store.refusal = LOAD_FAILURE_MESSAGE;
    }
    if (failures) failures->push_back({path, store.refusal});
    return LoadOutcome::refused;
}

void refresh_analysis(const ModelStore& store, Analyses& analyses, ViewSettings& settings) {
    if (settings.draft_axis != DRAFT_NONE) run_draft_analysis(store, analyses, settings);
    if (settings.section_axis != SECTION_NONE) run_section_analysis(store, analyses, settings);
}

}  // namespace kelto
