// The view's side of 計測: a click that measures (the pick renders find the file and facet under
// the cursor, the exact point on the facet and its snap come from interact/measure_pick.h, the
// measurement from scene/measure.h), and the two measure slots of dimension lines and texts
// (scene/measure_overlay.h), made again with every camera change. Part of CChildView
// (app/child_view.h); UI thread only.
#include "app/child_view.h"

#include "interact/measure_pick.h"
#include "scene/measure_overlay.h"
#include "scene/measure_rim.h"

namespace kelto {

void CChildView::upload_measure_buffers() {
    check_upload(renderer.upload_measurements(ctx, analyses.measurements, camera, size));
}

void CChildView::rebuild_measure_buffers() { upload_measure_buffers(); }

void CChildView::measurements_redraw() {
    if (prepared) {
        wait_for_frames_in_flight();
        rebuild_measure_buffers();
        record_every_image();
        ReDraw();
    }
    if (measurements_changed) measurements_changed();
}

void CChildView::clear_measurements() {
    kelto::clear_measurements(analyses.measurements);
    hide_tooltip();
    measurements_redraw();
}

void CChildView::set_measurements(Measurements measurements) {
    analyses.measurements = std::move(measurements);
    measurements_redraw();
}

void CChildView::measure_pick(glm::ivec2 point, bool snap, bool rim) {
    const std::optional<PixelRgb> file_pixel = select_render(SelectRender::file, point);
    if (!file_pixel) return;
    const std::int32_t file = picked_file_index(*file_pixel, store.file_count);
    if (file < 0) return;  // the background: nothing is picked
    const std::optional<PixelRgb> a = select_render(SelectRender::facet_A, point);
    const std::optional<PixelRgb> b = select_render(SelectRender::facet_B, point);
    if (!a || !b) return;
    const std::int32_t facet = decode_facet_number(*a, *b);
    const auto count = store.facet_counts[static_cast<std::size_t>(file)];
    const std::int64_t first = store.first_facet(file);
    if (facet < 0 || facet >= count ||
        store.facets.size() < static_cast<std::size_t>(first + count) * FLOATS_PER_FACET)
        return;
    const float* f = store.facets.data() + (first + facet) * FLOATS_PER_FACET;
    const std::array<glm::dvec3, 3> corners{glm::dvec3(f[0], f[1], f[2]), glm::dvec3(f[6], f[7], f[8]),
                                            glm::dvec3(f[12], f[13], f[14])};
    const glm::mat4 mvp = scene_mvp(camera);
    const std::optional<ViewRay> ray = view_ray(mvp, point, size.view_width, size.view_height);
    const std::optional<glm::dvec3> hit = ray ? ray_facet_point(*ray, corners) : std::nullopt;
    if (!hit) return;  // seen edge-on: no point on it
    const SurfacePick pick = snap_pick(*hit, corners, mvp, glm::dvec2(point) + 0.5, size.view_width,
                                       size.view_height, snap);
    const glm::dvec3 normal = glm::cross(corners[1] - corners[0], corners[2] - corners[0]);

    MeasureStep step;
    if (rim && settings.measure_mode == MEASURE_DIAMETER) {
        const std::span<const float> file_facets(store.facets.data() + first * FLOATS_PER_FACET,
                                                 static_cast<std::size_t>(count) * FLOATS_PER_FACET);
        const std::optional<std::vector<glm::dvec3>> loop = rim_loop(file_facets, facet, pick.point);
        step = loop ? add_rim(analyses.measurements, *loop) : MeasureStep{false, MEASURE_NO_RIM};
    } else {
        step = add_measure_point(analyses.measurements, settings.measure_mode, {pick.point, normal});
    }
    measurements_redraw();
    show_tooltip(step.message.empty() ? point_tooltip(pick) : point_tooltip(pick) + "\n" + step.message);
}

}  // namespace kelto
