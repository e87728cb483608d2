// The analyses as the program starts them — from a command, after a load, for a report —
// guarded against a lack of memory (and of threads, which a lack of address space also
// causes). An analysis that cannot get what it needs shows "メモリが不足しています。" once, is
// switched off in the settings, and leaves the store consistent: no release classes, or no
// draft colours marked done, or no section, so the view draws the scene as it is without that
// analysis; nothing is left half-made. Pure logic over the store and its analyses, no window,
// no GPU.
#pragma once

#include "model/model_store.h"
#include "model/view_settings.h"
#include "scene/analyses.h"

#include <exception>

namespace kelto {

// The draft colours for settings.draft_axis (the release check over every file when
// settings.draft_release is on). Out of memory: the release check goes off and the plain
// draft colours are made; when even those cannot be, the draft goes off too. False after the box.
bool run_draft_analysis(const ModelStore& store, Analyses& analyses, ViewSettings& settings);

// The section at settings.section_position on settings.section_axis. Out of memory: the section
// goes off and the analyses hold none. False after the box.
bool run_section_analysis(const ModelStore& store, Analyses& analyses, ViewSettings& settings);

// Whether the exception is a lack of memory or of a thread (std::bad_alloc, or a
// std::system_error for EAGAIN or ENOMEM).
bool out_of_memory(const std::exception& e);

}  // namespace kelto
