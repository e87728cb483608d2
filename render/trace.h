// The step trace and the validation messenger's text: two debugging aids behind the build
// switch KELTO_TRACE (compile definition KELTO_TRACE_ENABLED).
//
// Owns the trace vocabulary: one table of (step, tag, function name, description), one row per
// TraceStep, in the order below. With the switch off, `trace_enabled` is a false constant and
// every trace site compiles to nothing: no output, no label, no object name. Output goes to
// standard error, written from the UI thread and from the start-up's worker threads, one record
// per write, so each thread's lines keep their order; the messenger callback may run on any
// thread and uses only its arguments.
#pragma once

#include "render/pipeline_list.h"
#include "render/vertex_slot_list.h"

#include <vulkan/vulkan.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#ifndef KELTO_TRACE_ENABLED
#define KELTO_TRACE_ENABLED 0
#endif

namespace kelto {

inline constexpr bool trace_enabled = KELTO_TRACE_ENABLED != 0;

// Every traced renderer step, named after its function. Two functions carry a second tag; their
// second row has the tag's last part appended (prepare_vs_draft_gradationbar_E). The steps of the
// vertex-buffer builders and of the pipelines come from their lists, in list order.
enum class TraceStep : std::uint16_t {
    vk_init,
    vk_init2,
    check_layers,
    vk_init_swapchain,
    create_surface,
    create_device,
    prepare_vs_coordinate,
    prepare_vs_origin,
    prepare_vs_text,
    prepare_vs_logo,
    prepare_vs_stl__shading,
    prepare_vs_stl__shading__normal_inverse,
    prepare_vs_stl__shader_module__no_shading,
    prepare_vs_stl__depth_only,
    prepare_vs_stl__draft,
    prepare_vs_draft_gradationbar,
    prepare_vs_draft_gradationbar_E,
    prepare_vs_stl__facet_info_A,
    prepare_vs_stl__facet_info_B_front,
    prepare_vs_stl__facet_info_B_back,
    prepare_vs_section,
    prepare_vs_stl__shading__section,
    prepare_vs_stl__shading__normal_inverse__section,
    prepare_vs_stl__shading__section__clip_surface,
    prepare_vs_stl__shading__normal_inverse__section__clip_surface,
    prepare_vs_section__picsurface,
    prepare_vs_stl__depth_only__section,
    prepare_vs_stl__shader_module__no_shading__section,
    prepare_vs_stl__draft__section,
    prepare_vs_stl__facet_info_A__section,
    prepare_vs_stl__facet_info_B_front__section,
    prepare_vs_stl__facet_info_B_back__section,
    prepare_fs_in3pos_in4col_out4col,
    prepare_fs_stl__depth_only,
    prepare_fs_draft_gradationbar,
    prepare_fs_draft_gradationbar_E,
    prepare_fs_section,
    prepare_fs_stl__depth_only__section,
    prepare_fs_stl__shading,
    prepare_fs_coordinate,
    prepare_fs_origin,
    prepare_fs_text,
    prepare_fs_logo,
    prepare_shader_module,
    vk_init_fix_resources,
    vk_init_stb_font,
    prepare,
    prepare_for_window_resize,
    prepare_swapchain,
    prepare_depth,
    prepare_select_image,
    prepare_uniform_buffer,
    prepare_uniform_buffer_coordinate,
    prepare_vertex_buffer_upload_float,
#define KELTO_VERTEX_SLOT_STEP(id, ...) prepare_vertex_buffer_##id,
    KELTO_VERTEX_SLOTS(KELTO_VERTEX_SLOT_STEP)
#undef KELTO_VERTEX_SLOT_STEP
    prepare_descriptor_layout,
    prepare_pipeline_layout_stl,
    prepare_pipeline_layout_stl_section,
    prepare_render_pass,
    prepare_render_pass_select_mode,
#define KELTO_PIPELINE_STEP(id, ...) prepare_pipeline_##id,
    KELTO_PIPELINES(KELTO_PIPELINE_STEP)
#undef KELTO_PIPELINE_STEP
    prepare_descriptor_pool,
    prepare_descriptor_set,
    prepare_framebuffers,
    prepare_framebuffers_select_mode,
    draw_build_cmd,
    draw_build_cmd_select_file,
    draw_build_cmd_select_facet_A,
    draw_build_cmd_select_facet_B,
    ReDraw,
    ReDraw_updata_mvp,
    ReDraw_pick_file,
    ReSize,
    ReSize_cleanup,
    ReSize_cleanup_for_window_resize,
    cleanup,
    count_
};

enum class TraceArrow { entry, exit };  // "↓" and "↑"

struct TraceRecord {
    TraceStep step;
    const char* tag;          // "[4-1]"; may hold two tags, "[3-A][5-1-A]"
    const char* function;     // "prepare_swapchain"
    const char* description;  // UTF-8
};

const TraceRecord& trace_record(TraceStep step);

// The step that builds a vertex-buffer slot, and the one that creates a pipeline.
inline constexpr std::array<TraceStep, VERTEX_SLOT_COUNT> VERTEX_SLOT_STEPS{{
#define KELTO_VERTEX_SLOT_STEP(id, ...) TraceStep::prepare_vertex_buffer_##id,
    KELTO_VERTEX_SLOTS(KELTO_VERTEX_SLOT_STEP)
#undef KELTO_VERTEX_SLOT_STEP
}};
inline constexpr std::array<TraceStep, PIPELINE_COUNT> PIPELINE_STEPS{{
#define KELTO_PIPELINE_STEP(id, ...) TraceStep::prepare_pipeline_##id,
    KELTO_PIPELINES(KELTO_PIPELINE_STEP)
#undef KELTO_PIPELINE_STEP
}};
constexpr TraceStep vertex_slot_step(VertexSlot slot) { return VERTEX_SLOT_STEPS[static_cast<std::size_t>(slot)]; }
constexpr TraceStep pipeline_step(PipelineId id) { return PIPELINE_STEPS[static_cast<std::size_t>(id)]; }

// A line of 192 asterisks and a line feed.
std::string trace_banner();

// " ↓[4-1]  :  prepare_swapchain()   <description>\n"
std::string trace_line(TraceStep step, TraceArrow arrow);

// The pixel read-backs' short form: " ↓glReadPixels_depth()\n".
enum class TraceReadback { depth, color };
std::string trace_readback_line(TraceReadback which, TraceArrow arrow);

// Banner, line, banner: one write to standard error, so lines of two threads never mix.
void write_trace(TraceStep step, TraceArrow arrow);
void write_trace_readback(TraceReadback which, TraceArrow arrow);

inline void trace_enter(TraceStep step) {
    if constexpr (trace_enabled) write_trace(step, TraceArrow::entry);
}
inline void trace_exit(TraceStep step) {
    if constexpr (trace_enabled) write_trace(step, TraceArrow::exit);
}
inline void trace_readback_enter(TraceReadback which) {
    if constexpr (trace_enabled) write_trace_readback(which, TraceArrow::entry);
}
inline void trace_readback_exit(TraceReadback which) {
    if constexpr (trace_enabled) write_trace_readback(which, TraceArrow::exit);
}

// A step's entry line when made and its exit line when the scope ends, on every way out.
class TraceScope {
public:
    explicit TraceScope(TraceStep step) : step_(step) { trace_enter(step_); }
    ~TraceScope() { trace_exit(step_); }
    TraceScope(const TraceScope&) = delete;
    TraceScope& operator=(const TraceScope&) = delete;

private:
    TraceStep step_;
};

// The enumerator's name as the Vulkan headers spell it, "Unhandled VkObjectType" otherwise.
const char* object_type_name(VkObjectType type);

// The text the messenger writes for one message (one string, written with one call).
std::string format_debug_message(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                 VkDebugUtilsMessageTypeFlagsEXT types,
                                 const VkDebugUtilsMessengerCallbackDataEXT& data);

// The messenger's callback: writes format_debug_message to standard error, returns VK_FALSE.
VKAPI_ATTR VkBool32 VKAPI_CALL debug_messenger_callback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                         VkDebugUtilsMessageTypeFlagsEXT types,
                                                         const VkDebugUtilsMessengerCallbackDataEXT* data,
                                                         void* user_data);

}  // namespace kelto
