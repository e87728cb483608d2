// The one way a file enters the store, shared by Open, the command line, the first-run sample,
// drag and drop and `kelto --info`: the file added with its messages, then the draft colours and
// the section refreshed for the settings in force. Pure logic over the store, no window, no GPU;
// the view's re-fit (CChildView::refit) follows in the window.
//
// Messages: one box for one failed file, naming it (its path, then the reason). A refused file
// (add_file false) shows the box of the store or the reader when they told why, else the
// load-failure box, unless the caller asks for silence (the first-run sample: then the reason
// is only kept); a file error shows its own message only, and the store is as before; a read
// the user cancels shows nothing.
#pragma once

#include "model/view_settings.h"
#include "model/model_store.h"
#include "scene/analyses.h"

#include <string>
#include <vector>

namespace kelto {

enum class LoadOutcome {
    added,       // the file is in the store
    refused,     // add_file returned false (limit, duplicate, short or unreadable contents), or the
                 // view gave the file up: the device cannot hold it
    unreadable,  // the reader raised a file error: cannot be opened, or ends early
    cancelled,   // the user stopped the read: no message, the store as before the file
};

enum class RefusalBox { shown, silent };

// A file that did not load and why, as its box said it after the path.
struct LoadFailure {
    std::string path;
    std::string reason;
};

// Adds `path` to the store with its messages; a file that does not load is appended to
// `failures` when one is given.
LoadOutcome load_file(ModelStore& store, const std::string& path, RefusalBox refusal = RefusalBox::shown,
                      std::vector<LoadFailure>* failures = nullptr);

// After a load: the draft colours of the files not yet coloured (all of them again, with the
// release check over every file, while that is on) and the section at the position in force,
// for whichever of the two is on. One that runs out of memory goes off (app/analysis_guard.h).
void refresh_analysis(const ModelStore& store, Analyses& analyses, ViewSettings& settings);

}  // namespace kelto
