/*
 * Runs Vulkan startup on a second thread ahead of the window: the instance, a device, the device
 * objects for a guessed surface format, then the pipelines. The view's thread calls take, which
 * waits for ready_ and moves out the context and copies of the object handles. It may then take
 * pipelines by set with take_pipelines(ids, …), or all remaining ones with take_pipelines(into).
 * claimed_, made_ and handed_, guarded by mutex_, let both threads make pipelines without making
 * one twice. The destructor frees whatever was not handed over.
 */
#include "scene/startup_worker.h"

#include "render/trace.h"

#include <system_error>
#include <utility>

namespace kelto {

// Each step runs only while its object is null, so a later call redoes only what a failed one left
// out. The first Fatal from a render pass step is returned.
Fatal prepare_device_objects(Context& ctx, const DeviceObjects& objects) {
    if (objects.shaders.modules.front() == VK_NULL_HANDLE) prepare_shader_modules(ctx.device, objects.shaders);
    Descriptors& d = objects.descriptors;
    if (!d.descriptor_set_layout) prepare_descriptor_layout(ctx.device, d);
    if (!d.pipeline_layout_stl) prepare_pipeline_layout_stl(ctx.device, d);
    if (!d.pipeline_layout_stl_section) prepare_pipeline_layout_stl_section(ctx.device, d);
    Targets& t = objects.targets;
    // A render pass made for another surface format is destroyed and made again.
    if (t.render_pass && t.render_pass_format != ctx.surface_format) destroy_render_pass(ctx, t);
    if (!t.render_pass)
        if (Fatal f = prepare_render_pass(ctx, t)) return f;
    if (!t.render_pass_select)
        if (Fatal f = prepare_render_pass_select_mode(ctx, t)) return f;
    return {};
}

PipelineInputs pipeline_inputs_of(VkDevice device, const DeviceObjects& objects, std::int32_t backface_mode) {
    PipelineInputs in;
    in.device = device;
    in.shaders = &objects.shaders;
    in.pipeline_layout_stl = objects.descriptors.pipeline_layout_stl;
    in.pipeline_layout_stl_section = objects.descriptors.pipeline_layout_stl_section;
    in.render_pass = objects.targets.render_pass;
    in.render_pass_select = objects.targets.render_pass_select;
    in.backface_mode = backface_mode;
    in.colour_format = objects.targets.render_pass_format;
    return in;
}

void destroy_device_objects(Context& ctx, const DeviceObjects& objects) {
    destroy_pipelines(ctx.device, objects.pipelines);
    // Resets the pipeline set to empty once its handles are destroyed.
    objects.pipelines = {};
    destroy_render_passes(ctx, objects.targets);
    destroy_shader_modules(ctx.device, objects.shaders);
    destroy_descriptor_layouts(ctx.device, objects.descriptors);
}

StartupWorker::StartupWorker(const ValidationHook* hook, StartupGuess guess) {
    try {
        thread_ = std::thread([this, hook, guess] { run(hook, guess); });
    } catch (const std::system_error&) {
        rest_ = true;  // no second thread: every step runs here, before the window
        run(hook, guess);
    }
}

StartupWorker::~StartupWorker() {
    // make_the_rest wakes a worker that is waiting for more work so that it returns and the join
    // can finish.
    make_the_rest();
    if (thread_.joinable()) thread_.join();
    // Until take runs, the worker owns the context, which is destroyed in reverse order: objects,
    // device, messenger, instance.
    if (!taken_) {
        if (ctx_.device) destroy_device_objects(ctx_, objects());
        destroy_device(ctx_);
        destroy_debug_messenger(ctx_);
        destroy_instance(ctx_);
    } else if (!pipelines_taken_ && in_.device) {
        destroy_pipelines(in_.device, pipelines_);  // the view drops its worker before its device
    }
}

void StartupWorker::run(const ValidationHook* hook, const StartupGuess& guess) {
    const bool pipelines = prepare_before_pipelines(hook, guess);
    {
        const std::lock_guard lock(mutex_);
        // ready_ is set even when a step failed, so take never waits forever.
        ready_ = true;
    }
    ready_changed_.notify_all();
    // Pipelines are made only if every step before them succeeded.
    if (pipelines) make_pipelines(guess.first);
}

void StartupWorker::make_pipelines(const PipelineSet& first) {
    pipelines_.colour_format = in_.colour_format;
    pipelines_.backface_mode = in_.backface_mode;
    std::unique_lock lock(mutex_);
    for (;;) {
        // While rest_ is false, only the first set is made; after that, every entry. Entries the
        // view has claimed are skipped.
        const PipelineSet open = ~claimed_ & (rest_ ? PipelineSet().set() : first);
        if (open.none()) {
            if (rest_) return;  // every entry made, or in the making on the view's thread
            // Woken by make_the_rest or by the view's claims.
            made_changed_.wait(lock);
            continue;
        }
        // Takes the lowest open id first.
        std::size_t i = 0;
        while (!open[i]) ++i;
        claimed_.set(i);
        // The lock is released while the pipeline is built, so the view can claim or wait on
        // others.
        lock.unlock();
        prepare_pipeline(in_, static_cast<PipelineId>(i), pipelines_);
        lock.lock();
        made_.set(i);
        made_changed_.notify_all();
    }
}

bool StartupWorker::prepare_before_pipelines(const ValidationHook* hook, StartupGuess guess) {
    trace_enter(TraceStep::vk_init);
    // A failure is kept for take to return; trace_exit runs only on success.
    failure_ = vk_init2(ctx_, hook);
    if (failure_) return false;
    trace_exit(TraceStep::vk_init);
    create_device_before_surface(ctx_);
    if (!ctx_.device) return false;  // vk_init_swapchain makes it, or stops
    // Without a guessed format, the format is predicted from the device.
    ctx_.surface_format = guess.colour_format != VK_FORMAT_UNDEFINED ? guess.colour_format : likely_surface_format(ctx_);
    if (ctx_.surface_format == VK_FORMAT_UNDEFINED) return false;  // no guess: all made on the first paint
    // A failure leaves its object null; the first paint runs that step again and stops there.
    if (prepare_device_objects(ctx_, objects())) return false;
    // in_ is set only on success; otherwise in_.device stays null and no pipeline is shared.
    in_ = pipeline_inputs_of(ctx_.device, objects(), guess.backface_mode);
    return true;
}

Fatal StartupWorker::take(Context& ctx, const DeviceObjects& into) {
    // A second call returns an empty Fatal and changes nothing.
    if (taken_) return {};
    {
        std::unique_lock lock(mutex_);
        ready_changed_.wait(lock, [this] { return ready_; });
    }
    taken_ = true;
    // After the move the destructor takes the taken_ branch and leaves the context alone.
    ctx = std::move(ctx_);
    // Copies of the handles: the thread still reads its own while it makes the pipelines.
    into.shaders = shaders_;
    into.descriptors.descriptor_set_layout = descriptors_.descriptor_set_layout;
    into.descriptors.pipeline_layout_stl = descriptors_.pipeline_layout_stl;
    into.descriptors.pipeline_layout_stl_section = descriptors_.pipeline_layout_stl_section;
    into.targets.render_pass = targets_.render_pass;
    into.targets.render_pass_format = targets_.render_pass_format;
    into.targets.render_pass_select = targets_.render_pass_select;
    return std::move(failure_);
}

bool StartupWorker::makes_pipelines_for(const PipelineInputs& in) {
    if (!taken_ || pipelines_taken_) return false;
    {
        // in_ is written before ready_ is set, and not after.
        std::unique_lock lock(mutex_);
        ready_changed_.wait(lock, [this] { return ready_; });
    }
    // Shares pipelines only when the view needs them for the same device, render passes, format
    // and back-face mode.
    return in_.device && in_.device == in.device && in_.render_pass == in.render_pass &&
           in_.render_pass_select == in.render_pass_select && in_.colour_format == in.colour_format &&
           in_.backface_mode == in.backface_mode;
}

void StartupWorker::take_pipelines(const PipelineSet& ids, PipelineCatalogue& into) {
    if (!taken_ || pipelines_taken_ || !in_.device) return;
    PipelineSet mine;
    {
        const std::lock_guard lock(mutex_);
        // Ids the worker has not claimed are claimed here, so the worker skips them.
        mine = ids & ~claimed_;
        claimed_ |= mine;
    }
    // Not begun by the worker: made here rather than waited for.
    for (std::size_t i = 0; i < PIPELINE_COUNT; ++i)
        if (mine[i]) prepare_pipeline(in_, static_cast<PipelineId>(i), pipelines_);
    std::unique_lock lock(mutex_);
    made_ |= mine;
    made_changed_.notify_all();
    // Also waits for the ids the worker is still building.
    made_changed_.wait(lock, [&] { return (ids & ~made_).none(); });
    // Ids handed over before now hold null in pipelines_ and are not moved again.
    const PipelineSet move = ids & ~handed_;
    for (std::size_t i = 0; i < PIPELINE_COUNT; ++i) {
        if (!move[i]) continue;
        into.pipeline[i] = std::exchange(pipelines_.pipeline[i], VK_NULL_HANDLE);
        into.cache[i] = std::exchange(pipelines_.cache[i], VK_NULL_HANDLE);
    }
    handed_ |= move;
    into.colour_format = in_.colour_format;
    into.backface_mode = in_.backface_mode;
}

void StartupWorker::make_the_rest() {
    {
        const std::lock_guard lock(mutex_);
        // Only the first call sets rest_ and notifies.
        if (rest_) return;
        rest_ = true;
    }
    made_changed_.notify_all();
}

void StartupWorker::take_pipelines(PipelineCatalogue& into) {
    if (!taken_ || pipelines_taken_) return;
    make_the_rest();
    // The join ensures the worker has stopped writing pipelines_ before it is read.
    if (thread_.joinable()) thread_.join();
    pipelines_taken_ = true;
    for (std::size_t i = 0; i < PIPELINE_COUNT; ++i) {
        // Entries already handed over are left out.
        if (handed_[i]) continue;
        into.pipeline[i] = std::exchange(pipelines_.pipeline[i], VK_NULL_HANDLE);
        into.cache[i] = std::exchange(pipelines_.cache[i], VK_NULL_HANDLE);
    }
    into.colour_format = pipelines_.colour_format;
    into.backface_mode = pipelines_.backface_mode;
}

}  // namespace kelto
