// Ray picking: which file and facet lie under a pixel of the view, found on the CPU by casting a
// ray from the camera through the pixel into a bounding-volume hierarchy of the store's facets
// (Embree), for scenes too large for the identification renders to answer at once. It answers as
// those renders do: the nearest facet between the near and far planes that the section keeps
// (the half where the section's clip distance is not negative), back faces only when they are
// drawn, and the facet's side as seen.
//
// A RayPicker holds the hierarchy of one store's facets; it reads the store's facet array in
// place, so the store must not change while it lives (the view drops it first). Building it
// takes seconds at millions of facets and may run on any thread; picks are cheap and may run on
// any thread once it is built. No Vulkan, no Qt.
#pragma once

#include "interact/camera.h"
#include "model/model_store.h"
#include "model/view_settings.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <atomic>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>

namespace kelto {

// A ray through a pixel: from the near plane (`origin`) to the far plane (`origin + direction`).
struct PixelRay {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f};
};
// The ray through the centre of client pixel `pixel` (x right, y down) of a view of
// width x height pixels, for the camera's matrices now.
PixelRay ray_through_pixel(const Camera& camera, glm::ivec2 pixel, std::int32_t width, std::int32_t height);

// What a pick found: the file, the facet's number within its file, and whether its back was seen.
struct RayPickHit {
    std::int32_t file = -1;
    std::int32_t facet = -1;
    bool back = false;
    friend bool operator==(const RayPickHit&, const RayPickHit&) = default;
};

class RayPicker {
public:
    // The hierarchy over `store`'s facets; an empty picker (ready() false) when the store has
    // none or Embree cannot build it (no memory).
    // A build given up through `stop` is empty too.
    explicit RayPicker(const ModelStore& store, std::stop_token stop = {});
    ~RayPicker();
    RayPicker(const RayPicker&) = delete;
    RayPicker& operator=(const RayPicker&) = delete;

    bool ready() const;
    // The number of facets the hierarchy was built over.
    std::int64_t facets() const { return facets_; }
    // The facet hit by `ray` under the settings' section and back-face rules, or none.
    std::optional<RayPickHit> pick(const ModelStore& store, const ViewSettings& settings, const PixelRay& ray) const;

private:
    struct Scene;
    std::unique_ptr<Scene> scene_;
    std::int64_t facets_ = 0;
};

// Scenes of at least this many facets are picked by the ray pick once its hierarchy is built;
// smaller ones by the identification renders, which answer them at once.
inline constexpr std::int64_t RAY_PICK_FACETS = 1'000'000;

// A RayPicker built on a worker thread for the store now, so that a click on a huge scene finds
// it ready. Owned and called by one thread (the view's); the store must not change between
// start() and stop(): whoever changes it stops first.
class RayPickBuilder {
public:
    RayPickBuilder() = default;
    ~RayPickBuilder() { stop(); }
    RayPickBuilder(const RayPickBuilder&) = delete;
    RayPickBuilder& operator=(const RayPickBuilder&) = delete;

    // The facet count from which picks take the ray pick (tests lower it).
    void set_min_facets(std::int64_t facets) { min_facets_ = facets; }
    // Starts building for `store` when it has the minimum of facets or more and no picker is
    // built or being built for it; without a thread to spare, nothing starts.
    void start(const ModelStore& store);
    // Gives up a build under way (Embree stops it early) and drops the picker.
    void stop();
    // The built picker, when it was built for `store` as it is now; null otherwise.
    const RayPicker* picker(const ModelStore& store) const;

private:
    std::jthread worker_;
    std::unique_ptr<RayPicker> picker_;  // written by the worker before `built_`
    std::atomic<bool> built_{false};
    const float* facets_ = nullptr;      // what the picker was started for
    std::int64_t facet_count_ = 0;
    std::int64_t min_facets_ = RAY_PICK_FACETS;
};

}  // namespace kelto
