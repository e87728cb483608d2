/*
 * Picks a facet under a pixel by casting a CPU ray through an Embree hierarchy built over the
 * store's facet array, read in place. Each facet's three corners are consecutive vertices, so
 * Embree's primitive id is the store's global facet number. pick_filter rejects candidate hits
 * that are back faces (when these are hidden) or lie on the clipped side of the section. pick then
 * maps the nearest kept hit to a file and a facet within it by walking facet_counts.
 * RayPickBuilder builds a RayPicker on a jthread. It cancels the build through the stop token that
 * Embree's progress monitor polls, and publishes the result with a release store that picker()
 * pairs with an acquire load.
 */
#include "scene/ray_pick.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <system_error>
#include <limits>
#include <vector>

namespace kelto {
namespace {

// Only the first three floats, the position, feed Embree's FLOAT3 vertices; the stride skips the
// normal.
constexpr int FLOATS_PER_CORNER = 6;  // position, normal

// The rules one cast applies, reached from Embree's filter through the context it is given.
struct PickContext {
    RTCIntersectContext context;  // first: Embree hands the filter this address
    const float* facets = nullptr;
    glm::vec3 origin{0.0f}, direction{0.0f};
    // Copied from the view settings for each pick.
    std::int32_t section_axis = SECTION_NONE;
    float section_position = 0.0f;
    // The sign is -1 when the section is inverted, which flips the half that is kept.
    float section_sign = 1.0f;
    bool back_faces = false;
};

// The clip distance the section pass gives a point: kept where it is not negative.
float section_clip_distance(const PickContext& c, const glm::vec3& p) {
    // Example: an XY section at 10 with sign 1 gives v = 10 - 12 = -2 for z = 12, so that hit is
    // rejected. With sign -1 it is kept. ZX measures the other way round, y minus the position.
    float v = 0.0f;
    switch (c.section_axis) {
        case SECTION_XY: v = c.section_position - p.z; break;
        case SECTION_YZ: v = c.section_position - p.x; break;
        case SECTION_ZX: v = p.y - c.section_position; break;
        // Without a section nothing is clipped.
        default: return 0.0f;
    }
    return v * c.section_sign;
}

glm::vec3 corner(const float* facets, std::uint32_t facet, int k) {
    // The size_t cast makes the facet offset multiply in 64 bits.
    const float* p = facets + std::size_t(facet) * FLOATS_PER_FACET + k * FLOATS_PER_CORNER;
    return {p[0], p[1], p[2]};
}

// The facet's side towards the ray: its counter-clockwise normal against the ray's direction.
bool seen_from_behind(const PickContext& c, std::uint32_t facet) {
    // The normal comes from the corner order, not the stored normal. A positive dot product means
    // the facet faces away from the viewer.
    const glm::vec3 a = corner(c.facets, facet, 0);
    const glm::vec3 n = glm::cross(corner(c.facets, facet, 1) - a, corner(c.facets, facet, 2) - a);
    return glm::dot(n, c.direction) > 0.0f;
}

void pick_filter(const RTCFilterFunctionNArguments* args) {
    const auto& c = *reinterpret_cast<const PickContext*>(args->context);
    // Single rays only (rtcIntersect1): one ray, its candidate hit's distance in tfar.
    const float t = RTCRayN_tfar(args->ray, args->N, 0);
    const unsigned facet = RTCHitN_primID(args->hit, args->N, 0);
    // t runs from 0 at the near plane to 1 at the far plane, so this is the candidate's point in
    // model space.
    const glm::vec3 at = c.origin + t * c.direction;
    const bool culled = !c.back_faces && seen_from_behind(c, facet);
    // Clearing valid rejects this candidate, and Embree goes on to the next nearest one.
    if (culled || section_clip_distance(c, at) < 0.0f) args->valid[0] = 0;
}

}  // namespace

struct RayPicker::Scene {
    RTCDevice device = nullptr;
    RTCScene scene = nullptr;
    ~Scene() {
        if (scene) rtcReleaseScene(scene);
        if (device) rtcReleaseDevice(device);
    }
};

PixelRay ray_through_pixel(const Camera& camera, glm::ivec2 pixel, std::int32_t width, std::int32_t height) {
    const glm::mat4 mvp = camera.projection * camera.rotation * camera.view_matrix * camera.model_matrix;
    const glm::mat4 inverse = glm::inverse(mvp);
    // Pixel centres sit at +0.5. With width 800 and x 399, x = 2·399.5/800 − 1 = −0.00125. max(…,
    // 1) avoids a division by zero.
    const float x = 2.0f * (float(pixel.x) + 0.5f) / float(std::max(width, 1)) - 1.0f;
    const float y = 2.0f * (float(pixel.y) + 0.5f) / float(std::max(height, 1)) - 1.0f;
    // Vulkan-style NDC with y down is used here, unflipped, and depth runs from 0 at near to 1 at
    // far. Dividing by w below undoes the perspective.
    const glm::vec4 near_point = inverse * glm::vec4(x, y, 0.0f, 1.0f);
    const glm::vec4 far_point = inverse * glm::vec4(x, y, 1.0f, 1.0f);
    const glm::vec3 origin = glm::vec3(near_point) / near_point.w;
    return {origin, glm::vec3(far_point) / far_point.w - origin};
}

// Returning false tells Embree to abandon the build.
static bool keep_building(void* stop, double) { return !static_cast<const std::stop_token*>(stop)->stop_requested(); }

RayPicker::RayPicker(const ModelStore& store, std::stop_token stop) {
    // A store with no facets, with a shorter facet array than its count needs, or with more
    // corners than an unsigned index can number leaves the picker empty.
    const std::int64_t count = store.total_facets;
    if (count <= 0 || store.facets.size() < std::size_t(count) * FLOATS_PER_FACET ||
        count > std::int64_t(std::numeric_limits<unsigned>::max() / 3))
        return;
    // The Scene owns the device and the scene, so each early return below releases them.
    auto s = std::make_unique<Scene>();
    s->device = rtcNewDevice(nullptr);
    if (!s->device) return;
    s->scene = rtcNewScene(s->device);
    // Compact and quickly built: the hierarchy answers single rays, a few a click.
    rtcSetSceneFlags(s->scene, RTC_SCENE_FLAG_COMPACT | RTC_SCENE_FLAG_ROBUST);
    rtcSetSceneBuildQuality(s->scene, RTC_BUILD_QUALITY_LOW);
    // The monitor points at the constructor's own stop token and is detached again before the
    // constructor returns.
    rtcSetSceneProgressMonitorFunction(s->scene, keep_building, &stop);
    RTCGeometry mesh = rtcNewGeometry(s->device, RTC_GEOMETRY_TYPE_TRIANGLE);
    if (!mesh) return;
    rtcSetSharedGeometryBuffer(mesh, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, store.facets.data(), 0,
                               FLOATS_PER_CORNER * sizeof(float), std::size_t(count) * 3);
    auto* index = static_cast<unsigned*>(
        rtcSetNewGeometryBuffer(mesh, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), std::size_t(count)));
    if (!index) {
        rtcReleaseGeometry(mesh);
        return;
    }
    // Index i is corner i, so triangle j is corners 3j..3j+2, which is facet j.
    for (std::int64_t i = 0; i < 3 * count; ++i) index[i] = unsigned(i);
    rtcSetGeometryIntersectFilterFunction(mesh, pick_filter);
    rtcCommitGeometry(mesh);
    rtcAttachGeometry(s->scene, mesh);
    // The scene holds its own reference to the attached geometry, so this one is dropped.
    rtcReleaseGeometry(mesh);
    rtcCommitScene(s->scene);
    // A failed or cancelled build leaves scene_ null, so ready() is false.
    if (rtcGetDeviceError(s->device) != RTC_ERROR_NONE || stop.stop_requested()) return;
    rtcSetSceneProgressMonitorFunction(s->scene, nullptr, nullptr);
    scene_ = std::move(s);
    facets_ = count;
}

RayPicker::~RayPicker() = default;

bool RayPicker::ready() const { return scene_ != nullptr; }

std::optional<RayPickHit> RayPicker::pick(const ModelStore& store, const ViewSettings& settings, const PixelRay& ray) const {
    // A store whose facet count differs from the one built over gets no hit.
    if (!scene_ || store.total_facets != facets_) return std::nullopt;
    PickContext c;
    rtcInitIntersectContext(&c.context);
    c.facets = store.facets.data();
    c.origin = ray.origin;
    c.direction = ray.direction;
    c.section_axis = settings.section_axis;
    c.section_position = settings.section_position;
    c.section_sign = settings.section_inverse ? -1.0f : 1.0f;
    c.back_faces = settings.backface_mode != BACKFACE_HIDDEN;

    RTCRayHit rh{};
    rh.ray.org_x = ray.origin.x;
    rh.ray.org_y = ray.origin.y;
    rh.ray.org_z = ray.origin.z;
    rh.ray.dir_x = ray.direction.x;
    rh.ray.dir_y = ray.direction.y;
    rh.ray.dir_z = ray.direction.z;
    rh.ray.tnear = 0.0f;
    // The ray runs from 0 (near) to 1 (far) because direction spans near to far.
    rh.ray.tfar = 1.0f;  // the far plane
    rh.ray.mask = ~0u;
    // Preset to invalid so that a miss leaves it as is.
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(scene_->scene, &c.context, &rh);
    if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) return std::nullopt;

    // The file whose run of facets holds the hit facet.
    std::int64_t first = 0;
    // With facet_counts {100, 50}, primID 120 is past the first file's 100 facets, so the hit is
    // file 1, facet 20.
    for (std::int32_t file = 0; file < store.file_count; ++file) {
        const std::int64_t count = store.facet_counts[std::size_t(file)];
        if (std::int64_t(rh.hit.primID) < first + count)
            return RayPickHit{file, std::int32_t(std::int64_t(rh.hit.primID) - first), seen_from_behind(c, rh.hit.primID)};
        first += count;
    }
    return std::nullopt;
}

void RayPickBuilder::start(const ModelStore& store) {
    // A finished worker is still joinable, so the same data pointer and count count as built or
    // being built, and nothing restarts.
    if (store.total_facets < min_facets_ || store.total_facets <= 0) return;
    if (worker_.joinable() && facets_ == store.facets.data() && facet_count_ == store.total_facets) return;
    stop();
    facets_ = store.facets.data();
    facet_count_ = store.total_facets;
    try {
        // The worker writes picker_ before the release store of built_. picker() reads built_ with
        // acquire before touching picker_.
        worker_ = std::jthread([this, &store](std::stop_token stop) {
            auto picker = std::make_unique<RayPicker>(store, stop);
            if (!picker->ready()) return;
            picker_ = std::move(picker);
            built_.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        // No thread could be started, so the identification is cleared and a later start() tries
        // again.
        facets_ = nullptr;
        facet_count_ = 0;
    }
}

void RayPickBuilder::stop() {
    if (worker_.joinable()) {
        // request_stop makes keep_building return false; join waits until the worker can no longer
        // write picker_.
        worker_.request_stop();
        worker_.join();
    }
    // Relaxed is enough because the join already orders the worker's writes.
    built_.store(false, std::memory_order_relaxed);
    picker_.reset();
    facets_ = nullptr;
    facet_count_ = 0;
}

const RayPicker* RayPickBuilder::picker(const ModelStore& store) const {
    if (!built_.load(std::memory_order_acquire)) return nullptr;
    // A store reallocated or resized since start() gets no picker.
    if (facets_ != store.facets.data() || facet_count_ != store.total_facets) return nullptr;
    return picker_.get();
}

}  // namespace kelto
