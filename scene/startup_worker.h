// StartupWorker: the view's start-up steps that need no window, on a thread of their own from
// launch, while the toolkit builds the frame and the command line's files are read. In order:
// vk_init (instance, physical device, messenger), create_device_before_surface, the objects that
// need only the device (prepare_device_objects: the 37 shader modules, the descriptor-set layout,
// the two pipeline layouts, the main pass, the select pass), then the pipelines: first those the
// view's first frame can bind with the settings it starts with (StartupGuess::first), then, once
// the view has presented that frame (make_the_rest), all the others. Each step writes its trace
// lines from the thread that runs it.
//
// Pipelines as they are needed. After take(), the view takes the entries a recording binds with
// take_pipelines(ids, into): each as soon as it is made; one that no thread has begun is made on
// the view's own thread at once, so a recording waits only for entries already in the making,
// never for the rest. Every entry is made exactly once, by the worker or by the view; the worker
// makes the others in table order and ends when none is left.
//
// Guesses, and how the first paint mends them. The main pass and the pipelines drawn into it
// depend on the colour format of the window's surface, which does not exist yet: the worker makes
// them for likely_surface_format (B8G8R8A8_UNORM on the X11 surfaces this program meets). Two
// pipelines cull by the backface mode the view starts with: the worker makes them for the mode it
// is given (the command line's; the default when the view makes its own worker late). When both
// guesses hold (makes_pipelines_for), the view takes the entries as it needs them. Otherwise the
// first paint brings everything up to date with the same two functions the worker ran:
// prepare_device_objects makes what is missing and the main pass again when the surface's format
// is another, update_pipelines makes again only the entries made for another format or culling,
// after all of the worker's pipelines are taken. A step that failed on the worker (a render pass
// that could not be made) left its object null: the first paint runs it again at its own place in
// the start-up, and stops there with its own message.
//
// Ownership. Until take(), everything made belongs to the worker; take() hands the context and
// the objects the pipelines are made from to the view as soon as they exist (the first paint does
// not wait for the pipelines); each entry taken belongs to the view from then on, and
// take_pipelines(into) hands over all the others once they are made. A worker never taken (a
// view closed before its first paint, a viewer that stops first) destroys the objects, then the
// device, messenger and instance; one whose pipelines were not all taken destroys those left, on
// the device the view still holds. The worker's thread touches only the worker's own members, and
// after take() only the entries of its pipelines no one has taken.
#pragma once

#include "model/view_settings.h"
#include "render/context.h"
#include "render/descriptors.h"
#include "render/fatal.h"
#include "render/shader_set.h"
#include "render/startup.h"
#include "render/targets.h"
#include "scene/frame_plan.h"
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
    PipelineSet first = PipelineSet().set();       // made before the others (all: no others)
};

class StartupWorker {
public:
    explicit StartupWorker(const ValidationHook* hook, StartupGuess guess = {});
    ~StartupWorker();  // lets the worker end its pipelines, waits; what was never taken is destroyed
    StartupWorker(const StartupWorker&) = delete;
    StartupWorker& operator=(const StartupWorker&) = delete;

    // Waits for the device and the objects the pipelines are made from, moves the context into
    // `ctx` and those objects into `into` (also after a failure, so the final teardown destroys
    // them; `into.pipelines` is left alone) and returns the start-up's failure, if any. Once;
    // later calls do nothing and return no failure.
    [[nodiscard]] Fatal take(Context& ctx, const DeviceObjects& into);
    // After take(): true when the worker makes its pipelines for `in` (the view's own inputs), so
    // the view can take them entry by entry; false when it made or makes none, or makes them for
    // another pass or backface mode.
    bool makes_pipelines_for(const PipelineInputs& in);
    // After take(): moves the entries `ids` not taken yet into `into`, each once it is made; an
    // entry no thread has begun is made here, on the calling thread. Sets into's format and mode.
    void take_pipelines(const PipelineSet& ids, PipelineCatalogue& into);
    // The view's first frame is presented: the worker goes on with the entries not made yet.
    void make_the_rest();
    // After take(): lets the worker make every entry left, waits for it and moves them all (those
    // not taken before) into `into`. Once; later calls do nothing.
    void take_pipelines(PipelineCatalogue& into);

private:
    void run(const ValidationHook* hook, const StartupGuess& guess);
    // The entries of `first` in table order, then, after make_the_rest(), the others.
    void make_pipelines(const PipelineSet& first);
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
    bool rest_ = false;      // the entries the first frame does not need may be made
    PipelineSet claimed_;    // begun by a thread (made or in the making)
    PipelineSet made_;
    PipelineSet handed_;     // moved to the view
    std::condition_variable made_changed_;
    std::thread thread_;
};

}  // namespace kelto
