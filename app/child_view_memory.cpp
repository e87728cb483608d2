// Files the device cannot hold: a facet slot whose chunks cannot all be made (an allocation
// that fails, a heap that is full) gives up one file of the chunk that failed, a file added
// since the scene was last built where there is one (the file just opened), the largest of them
// otherwise (file_to_refuse), and the scene is built again without it; files are given up one
// at a time until the scene fits. The refused file gets its message box, the store is as if it
// had never been added and the other files stay drawn. Part of CChildView (app/child_view.h);
// UI thread only.
#include "app/child_view.h"

#include "app/load_path.h"
#include "app/mould_overlays.h"

#include <utility>

namespace kelto {

void CChildView::refuse_file_and_prepare_again() {
    const RefusedUpload refused = std::exchange(refused_upload, RefusedUpload{});
    const std::string message =
        upload_refusal_message(refused.result, store.file_paths[static_cast<std::size_t>(refused.file)]);
    stop_reduced_copy();  // its worker reads the store
    // Nothing half-built stays while the box is up; paints meanwhile draw nothing.
    ReSize_cleanup();
    remove_file(store, analyses, refused.file);
    if (refused.file >= files_drawn) ++new_files_refused_;
    if (refused.file < files_drawn) --files_drawn;
    refresh_analysis(store, analyses, settings);
    analyses.thickness = {};  // made for the files before: the thickness map and outline again without it
    analyses.projected = {};
    refresh_mould_overlays(ui, store, settings, analyses);
    const bool was_loading = std::exchange(loading, true);
    ui.message_box(message);
    loading = was_loading;
    ui.show_status_text(store.current_file >= 0 ? store.status_line(store.current_file) : std::string());
    if (camera_resize(camera, camera_bounds(store), size.view_width, size.view_height, true))
        update_uniform_blocks(camera, renderer.descriptors.uniform_data, renderer.descriptors.uniform_data_coordinate);
    prepare();
}

}  // namespace kelto
