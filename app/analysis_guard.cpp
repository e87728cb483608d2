/*
 * Runs the draft and section analyses so that a lack of memory or threads switches the analysis
 * off instead of ending the program. `ran` wraps each pass: an exception that `out_of_memory`
 * recognises becomes false, and any other exception is rethrown. The run functions then clear what
 * the failed pass may have half-filled, turn the setting off and show the message box once. The
 * draft analysis tries the release check first and falls back to the plain draft colours.
 */
#include "app/analysis_guard.h"

#include "model/stl_reader.h"
#include "platform/ui.h"
#include "scene/release.h"
#include "scene/section.h"

#include <new>
#include <system_error>

namespace kelto {
namespace {

// The section as none: every file's segments given back.
void drop_section(SectionResult& section) {
    section.total = 0;
    section.counts.fill(0);
    // A fresh empty vector is assigned instead of calling clear(), so the capacity is released
    // too, not just the size.
    for (auto& segments : section.segments) segments = std::vector<float>();
}

// Runs `analysis`; true when it ran, false when it ran out of memory (other faults go on).
template <class Analysis>
bool ran(Analysis&& analysis) {
    try {
        analysis();
        return true;
    } catch (const std::exception& e) {
        if (!out_of_memory(e)) throw;
        return false;
    }
}

}  // namespace

bool out_of_memory(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e)) return true;
    const auto* system = dynamic_cast<const std::system_error*>(&e);
    return system && (system->code() == std::errc::resource_unavailable_try_again ||
                      system->code() == std::errc::not_enough_memory);
}

bool run_draft_analysis(const ModelStore& store, Analyses& analyses, ViewSettings& settings) {
    const std::int32_t axis = settings.draft_axis;
    if (ran([&] { draft_release_pass(store, analyses, axis, settings.draft_release, release_scope(settings)); }))
        return true;
    analyses.release_classes = std::vector<std::uint8_t>();
    analyses.draft.done.fill(false);
    // The pass is retried without the release check only when that check was on. With it off, the
    // failed pass was already the plain one, so plain stays false and the draft goes off.
    const bool plain = settings.draft_release &&
                       ran([&] { draft_release_pass(store, analyses, axis, false, release_scope(settings)); });
    settings.draft_release = false;
    if (!plain) {
        analyses.draft.done.fill(false);
        settings.draft_axis = DRAFT_NONE;
    }
    store.ui.message_box(OUT_OF_MEMORY_MESSAGE);
    return false;
}

bool run_section_analysis(const ModelStore& store, Analyses& analyses, ViewSettings& settings) {
    if (ran([&] { compute_section(store, analyses.section, settings.section_axis, settings.section_position); }))
        return true;
    drop_section(analyses.section);
    settings.section_axis = SECTION_NONE;
    store.ui.message_box(OUT_OF_MEMORY_MESSAGE);
    return false;
}

}  // namespace kelto
