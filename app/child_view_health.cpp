// The view's side of the health check: its overlay buffers in the scene build, and the turn and
// fit onto one problem. The geometry and the camera maths are pure (scene/health_overlay.h,
// interact/camera_focus.h); this file only uploads and sequences.
#include "app/child_view.h"

#include "interact/camera_focus.h"
#include "interact/navigation.h"
#include "scene/health_overlay.h"

namespace kelto {

void CChildView::upload_health_overlay() {
    check_upload(renderer.upload_health(ctx, store, analyses, settings));
}

std::string CChildView::health_tooltip(std::int32_t file, std::int32_t facet) const {
    if (!settings.health_check || !health_reports_fit(store, analyses.health.reports)) return {};
    if (file < 0 || file >= store.file_count || facet < 0 || facet >= store.facet_counts[static_cast<std::size_t>(file)])
        return {};
    const std::string problems = health_facet_problems(analyses.health.reports[static_cast<std::size_t>(file)], facet);
    return "面 " + format_thousands(facet) + ": " + (problems.empty() ? std::string("問題なし") : problems);
}

void CChildView::focus_on(glm::vec3 side, glm::vec3 lo, glm::vec3 hi) {
    if (!focus_camera(camera, camera_bounds(store), side, lo, hi, size.view_width, size.view_height)) return;
    update_uniform_blocks(camera, renderer.descriptors.uniform_data, renderer.descriptors.uniform_data_coordinate);
    if (prepared) renderer.extras.axis_depth_dir = axis_depth_dir(camera);
    rebuild_scene();
    ReDraw_updata_mvp();
    ReDraw();
}

}  // namespace kelto
