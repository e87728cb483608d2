// The view's ray pick on huge scenes: the hierarchy the view builds beside the reduced copy
// answers a click at once, where the identification renders would stop the window for seconds.
#include "app/child_view.h"

namespace kelto {

std::optional<RayPickHit> CChildView::ray_pick_at(glm::ivec2 point) {
    const RayPicker* picker = ray_picks.picker(store);
    if (!picker || !prepared) return std::nullopt;
    const PixelRay ray = ray_through_pixel(camera, point, size.view_width, size.view_height);
    return picker->pick(store, settings, ray).value_or(RayPickHit{});
}

}  // namespace kelto
