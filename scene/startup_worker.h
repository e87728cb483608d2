// StartupWorker: the view's start-up steps that need no window, on a thread of their own from
// launch, while the toolkit builds the frame and the command line's files are read. In order:
// vk_init (instance, physical device, messenger), create_device_before_surface, the objects that
// need only the device (prepare_device_objects: the 36 shader modules, the descriptor-set layout,
// the two pipeline layouts, the main pass, the select pass), then the 58 pipelines. Each step
// writes its trace lines from the worker's thread, in this order.
//
// Guesses, and how the first paint mends them. The main pass and the pipelines drawn into it
// depend on the colour format of the window's surface, which does not exist yet: the worker makes
// them for likely_surface_format (B8G8R8A8_UNORM on the X11 surfaces this program meets). Two
// pipelines cull by the backface mode the view starts with: the worker makes them for the mode it
// is given (the command line's; the default when the view makes its own worker late). The first
// paint brings everything up to date with the same two functions the worker ran:
// prepare_device_objects makes what is missing and the main pass again when the surface's format
// is another, update_pipelines makes again only the entries made for another format or culling.
// With right guesses neither makes anything. A step that failed on the worker (a render pass that
// could not be made) left its object null: the first paint runs it again at its own place in the
// start-up, and stops there with its own message.
//
// Ownership. Until take(), everything made belongs to the worker; take() hands the context and
// the objects the pipelines are made from to the view as soon as they exist (the first paint does
// not wait for the pipelines), take_pipelines() hands over the pipelines once they are made. A
// worker never taken (a view closed before its first paint, a viewer that stops first) destroys
// the objects, then the device, messenger and instance; one whose pipelines were never taken
// destroys those, on the device the view still holds. The worker's thread touches only the
// worker's own members, and after take() only its pipelines.
#pragma once

#include "model/view_settings.h"
#include "render/context.h"
#include "render/descriptors.h"
#include "render/fatal.h"
#include "render/shader_set.h"
#include "render/startup.h"
#include "render/targets.h"
#include "scene/pipeline_catalogue.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace kelto {

// The structs that hold what needs the device and no window: the view's own members, or the
// worker's. Of `descriptors` only the set layout and the two pipeline layouts, of `targets` only
// the two render passes.
struct DeviceObjects {
    ShaderSet& shaders;
    Descriptors& descriptors;
    Targets& targets;
    PipelineCatalogue& pipelines;
};

// In the view's order: the shader modules, the set layout, the two pipeline layouts, the main
// pass for ctx.surface_format, the select pass. Each is made only when missing; the main pass is
// destroyed and made again when it was made for another colour format (its pipelines are then
// made again by update_pipelines). A failed pass stops with its message; the pipelines are not
// touched.
[[nodiscard]] Fatal prepare_device_objects(Context& ctx, const DeviceObjects& objects);

// What the pipelines are made from: the objects above and the backface mode.
PipelineInputs pipeline_inputs_of(VkDevice device, const DeviceObjects& objects, std::int32_t backface_mode);

// Everything above, the pipelines first; handles nulled.
void destroy_device_objects(Context& ctx, const DeviceObjects& objects);

// What the worker assumes of the view it starts for.
struct StartupGuess {
    std::int32_t backface_mode = BACKFACE_HIDDEN;
    VkFormat colour_format = VK_FORMAT_UNDEFINED;  // UNDEFINED: likely_surface_format
};

class StartupWorker {
public:
    explicit StartupWorker(const ValidationHook* hook, StartupGuess guess = {});
    ~StartupWorker();  // waits; what was never taken is destroyed
    StartupWorker(const StartupWorker&) = delete;
    StartupWorker& operator=(const StartupWorker&) = delete;

    // Waits for the device and the objects the pipelines are made from, moves the context into
    // `ctx` and those objects into `into` (also after a failure, so the final teardown destroys
    // them; `into.pipelines` is left alone) and returns the start-up's failure, if any. Once;
    // later calls do nothing and return no failure.
    [[nodiscard]] Fatal take(Context& ctx, const DeviceObjects& into);
    // After take(): waits for the pipelines and moves them into `into`. Once; later calls do
    // nothing.
    void take_pipelines(PipelineCatalogue& into);

private:
    void run(const ValidationHook* hook, StartupGuess guess);
    // Everything but the pipelines; true when the pipelines can be made from `in_`.
    bool prepare_before_pipelines(const ValidationHook* hook, StartupGuess guess);
    DeviceObjects objects() { return {shaders_, descriptors_, targets_, pipelines_}; }

    Context ctx_;
    ShaderSet shaders_;
    Descriptors descriptors_;
    Targets targets_;
    PipelineCatalogue pipelines_;
    PipelineInputs in_;  // what the pipelines are made from (device null: none are made)
    Fatal failure_;

    std::mutex mutex_;
    std::condition_variable ready_changed_;
    bool ready_ = false;  // everything but the pipelines is made (or has failed)
    bool taken_ = false;
    bool pipelines_taken_ = false;
    std::thread thread_;
};

}  // namespace kelto
