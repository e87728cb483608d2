/*
 * Writes a framed step trace to stderr and formats Vulkan debug-utils messages. A constexpr table
 * maps each TraceStep to a tag, a function name and a description. It is checked at compile time
 * for size and order, so trace_record can index it directly. trace_line and trace_readback_line
 * build one line with an entry or exit arrow. write_trace and write_trace_readback frame that line
 * between banners and write it in one call. format_debug_message assembles a severity and type
 * prefix, the message, its objects and its command-buffer labels through append_format, and
 * debug_messenger_callback prints the result.
 */
#include "render/trace.h"

#include <array>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>

namespace kelto {
namespace {

// The table's length comes from the enum's count_ sentinel. Because the order check makes rows 0
// to step_count-1 the real steps, count_ itself is never a valid index.
constexpr std::size_t step_count = static_cast<std::size_t>(TraceStep::count_);

// Each row holds the step, a bracketed tag, the function name printed in the trace and a
// description. The two X-macro expansions add one row per entry of KELTO_VERTEX_SLOTS and
// KELTO_PIPELINES, named prepare_vertex_buffer_<id> and prepare_pipeline_<id>. Their tag and text
// come from the macro entry, and the entry's other columns are ignored here. Rows must stay in
// enum order.
constexpr std::array<TraceRecord, step_count> trace_table{{
    {TraceStep::vk_init, "[1]", "vk_init", "Vulkan初期化"},
    {TraceStep::vk_init2, "[1-1]", "vk_init2", "Vulkan 初期化 -2-"},
    {TraceStep::check_layers, "[1-1-1]", "check_layers", "VK_LAYER_KHRONOS_validation がサポートされているか確認"},
    {TraceStep::vk_init_swapchain, "[3]", "vk_init_swapchain", "スワップチェーンの初期化"},
    {TraceStep::create_surface, "[3-A][5-1-A]", "create_surface", "サーフェスの作成"},
    {TraceStep::create_device, "[3-2]", "create_device", "論理デバイスの作成"},
    {TraceStep::prepare_vs_coordinate, "[34-1-A]", "prepare_vs_coordinate", "Vertex Shader のシェーダモジュールを作成する （座標系用）"},
    {TraceStep::prepare_vs_origin, "[34-1-B]", "prepare_vs_origin", "Vertex Shader のシェーダモジュールを作成する （座標軸用）"},
    {TraceStep::prepare_vs_text, "[34-1-C]", "prepare_vs_text", "Vertex Shader のシェーダモジュールを作成する （テキスト用）"},
    {TraceStep::prepare_vs_logo, "[34-1-D]", "prepare_vs_logo", "Vertex Shader のシェーダモジュールを作成する （ロゴ用）"},
    {TraceStep::prepare_vs_stl__shading, "[34-1-stl-A]", "prepare_vs_stl__shading", "Vertex Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_vs_stl__shading__normal_inverse, "[34-1-stl-B]", "prepare_vs_stl__shading__normal_inverse", "Vertex Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_vs_stl__shader_module__no_shading, "[34-1-stl-C]", "prepare_vs_stl__shader_module__no_shading", "Vertex Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_vs_stl__depth_only, "[34-1-stl-D]", "prepare_vs_stl__depth_only", "Vertex Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_vs_stl__draft, "[34-1-stl-E]", "prepare_vs_stl__draft", "Vertex Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_vs_draft_gradationbar, "[34-1-G]", "prepare_vs_draft_gradationbar", "Vertex Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_vs_draft_gradationbar_E, "[34-1-E]", "prepare_vs_draft_gradationbar", "Vertex Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_vs_stl__facet_info_A, "[34-1-F0]", "prepare_vs_stl__facet_info_A", "Vertex Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_vs_stl__facet_info_B_front, "[34-1-F1]", "prepare_vs_stl__facet_info_B_front", "Vertex Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_vs_stl__facet_info_B_back, "[34-1-F2]", "prepare_vs_stl__facet_info_B_back", "Vertex Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_vs_section, "[34-1-G]", "prepare_vs_section", "Vertex Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_vs_stl__shading__section, "[34-1-G-stl-A]", "prepare_vs_stl__shading__section", "Vertex Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_vs_stl__shading__normal_inverse__section, "[34-1-G-stl-B]", "prepare_vs_stl__shading__normal_inverse__section", "Vertex Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_vs_stl__shading__section__clip_surface, "[34-1-G-stl-C]", "prepare_vs_stl__shading__section__clip_surface", "Vertex Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_vs_stl__shading__normal_inverse__section__clip_surface, "[34-1-G-stl-D]", "prepare_vs_stl__shading__normal_inverse__section__clip_surface", "Vertex Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_vs_section__picsurface, "[34-1-H]", "prepare_vs_section__picsurface", "Vertex Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_vs_stl__depth_only__section, "[34-1-G-stl-E]", "prepare_vs_stl__depth_only__section", "Vertex Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_vs_stl__shader_module__no_shading__section, "[34-1-G-stl-F]", "prepare_vs_stl__shader_module__no_shading__section", "Vertex Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_vs_stl__draft__section, "[34-1-G-stl-E2]", "prepare_vs_stl__draft__section", "Vertex Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_vs_stl__facet_info_A__section, "[34-1-H0]", "prepare_vs_stl__facet_info_A__section", "Vertex Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_vs_stl__facet_info_B_front__section, "[34-1-H1]", "prepare_vs_stl__facet_info_B_front__section", "Vertex Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_vs_stl__facet_info_B_back__section, "[34-1-H2]", "prepare_vs_stl__facet_info_B_back__section", "Vertex Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_fs_in3pos_in4col_out4col, "[34-2-]", "prepare_fs_in3pos_in4col_out4col", "Fragment Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_fs_stl__depth_only, "[34-2-stl-D]", "prepare_fs_stl__depth_only", "Fragment Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_fs_draft_gradationbar, "[34-2-stl-G]", "prepare_fs_draft_gradationbar", "Fragment Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_fs_draft_gradationbar_E, "[34-2-E]", "prepare_fs_draft_gradationbar", "Fragment Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_fs_section, "[34-2-G]", "prepare_fs_section", "Fragment Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_fs_stl__depth_only__section, "[34-2-G-stl-E]", "prepare_fs_stl__depth_only__section", "Fragment Shader のシェーダモジュールを作成する"},
    {TraceStep::prepare_fs_stl__shading, "[34-2-stl-S]", "prepare_fs_stl__shading", "Fragment Shader のシェーダモジュールを作成する （陰影付け用）"},
    {TraceStep::prepare_fs_coordinate, "[34-2-A]", "prepare_fs_coordinate", "Fragment Shader のシェーダモジュールを作成する （座標系用）"},
    {TraceStep::prepare_fs_origin, "[34-2-B]", "prepare_fs_origin", "Fragment Shader のシェーダモジュールを作成する （座標軸用）"},
    {TraceStep::prepare_fs_text, "[34-2-C]", "prepare_fs_text", "Fragment Shader のシェーダモジュールを作成する （テキスト用）"},
    {TraceStep::prepare_fs_logo, "[34-2-D]", "prepare_fs_logo", "Fragment Shader のシェーダモジュールを作成する （ロゴ用）"},
    {TraceStep::prepare_shader_module, "[34-3]", "prepare_shader_module", "シェーダモジュールの作成"},
    {TraceStep::vk_init_fix_resources, "[53]", "vk_init_fix_resources", "固定リソースの読み込み"},
    {TraceStep::vk_init_stb_font, "[53-A]", "vk_init_stb_font", "stbビットマップフォントをGPUメモリに入れる"},
    {TraceStep::prepare, "[4]", "prepare", "描画準備"},
    {TraceStep::prepare_for_window_resize, "[4-B]", "prepare_for_window_resize", "描画準備 (ウィンドウサイズの変更時)"},
    {TraceStep::prepare_swapchain, "[4-1]", "prepare_swapchain", "スワップチェーンの作成、oldスワップチェーンの破棄"},
    {TraceStep::prepare_depth, "[4-2]", "prepare_depth", "デプス・イメージの作成、デプス・イメージ・ビューの作成"},
    {TraceStep::prepare_select_image, "[4-25]", "prepare_select_image", "セレクト・イメージの作成、セレクト・イメージ・ビューの作成"},
    {TraceStep::prepare_uniform_buffer, "[4-3]", "prepare_uniform_buffer", "ユニフォームバッファの作成"},
    {TraceStep::prepare_uniform_buffer_coordinate, "[4-3-A]", "prepare_uniform_buffer_coordinate", "ユニフォームバッファの作成  ( 座標系用 )"},
    {TraceStep::prepare_vertex_buffer_upload_float, "[4-4-float]", "prepare_vertex_buffer_upload_float", "頂点バッファにデータをアップロード(float*用)"},
#define KELTO_VERTEX_SLOT_ROW(id, floats, resized, tag, text) \
    {TraceStep::prepare_vertex_buffer_##id, tag, "prepare_vertex_buffer_" #id, text},
    KELTO_VERTEX_SLOTS(KELTO_VERTEX_SLOT_ROW)
#undef KELTO_VERTEX_SLOT_ROW
    {TraceStep::prepare_descriptor_layout, "[4-5]", "prepare_descriptor_layout", "ディスクリプタ・セット・レイアウトの作成"},
    {TraceStep::prepare_pipeline_layout_stl, "[4-55]", "prepare_pipeline_layout_stl", "パイプライン・レイアウトの作成 (STL) "},
    {TraceStep::prepare_pipeline_layout_stl_section, "[4-55-B]", "prepare_pipeline_layout_stl_section", "パイプライン・レイアウトの作成 (断面表示用) "},
    {TraceStep::prepare_render_pass, "[4-6]", "prepare_render_pass", "レンダーパスの作成"},
    {TraceStep::prepare_render_pass_select_mode, "[4-6-B]", "prepare_render_pass_select_mode", "レンダーパスの作成 (セレクトモード)"},
#define KELTO_PIPELINE_ROW(id, push, target, section, vs, fs, input, raster, cull, front, depth, bias, blend, colour, tag, text) \
    {TraceStep::prepare_pipeline_##id, tag, "prepare_pipeline_" #id, text},
    KELTO_PIPELINES(KELTO_PIPELINE_ROW)
#undef KELTO_PIPELINE_ROW
    {TraceStep::prepare_descriptor_pool, "[4-9]", "prepare_descriptor_pool", "ディスクリプタ・プールの作成"},
    {TraceStep::prepare_descriptor_set, "[4-10]", "prepare_descriptor_set", "ディスクリプタ・セットの作成、更新"},
    {TraceStep::prepare_framebuffers, "[4-11]", "prepare_framebuffers", "フレームバッファの作成"},
    {TraceStep::prepare_framebuffers_select_mode, "[4-11-B]", "prepare_framebuffers_select_mode", "フレームバッファの作成 (セレクトモード)"},
    {TraceStep::draw_build_cmd, "[4-12]", "draw_build_cmd", "描画コマンドの記録"},
    {TraceStep::draw_build_cmd_select_file, "[4-12-B]", "draw_build_cmd_select_file", "描画コマンドの記録 (セレクトモード : File用)"},
    {TraceStep::draw_build_cmd_select_facet_A, "[4-12-C]", "draw_build_cmd_select_facet_A", "描画コマンドの記録 (セレクトモード : Facet_A用)"},
    {TraceStep::draw_build_cmd_select_facet_B, "[4-12-D]", "draw_build_cmd_select_facet_B", "描画コマンドの記録 (セレクトモード : Facet_B用)"},
    {TraceStep::ReDraw, "[5-1]", "ReDraw", "再描画"},
    {TraceStep::ReDraw_updata_mvp, "[5-1-1]", "ReDraw_updata_mvp", "MVP行列の更新"},
    {TraceStep::ReDraw_pick_file, "[5-1-B]", "ReDraw_pick_file", "Pick_File用描画コマンドを送り、ピックカラーを描画する"},
    {TraceStep::ReSize, "[5-2]", "ReSize", "リサイズ時の処理"},
    {TraceStep::ReSize_cleanup, "[5-2-1]", "ReSize_cleanup", "リサイズ時のクリア"},
    {TraceStep::ReSize_cleanup_for_window_resize, "[5-2-2]", "ReSize_cleanup_for_window_resize", "リサイズ時のクリア"},
    {TraceStep::cleanup, "[6]", "cleanup", "終了処理"},
}};
// Pins the step count at 153, so adding or removing a step, a vertex slot or a pipeline stops
// compiling until this number changes with it.
static_assert(trace_table.size() == 153);

// Checks that row i holds step i. A row left out would still compile, because trailing array
// elements are value-initialised with step zero. It fails here instead, since a zero step then
// sits at a nonzero index and every later row is shifted.
constexpr bool table_in_enum_order() {
    for (std::size_t i = 0; i < trace_table.size(); ++i)
        if (static_cast<std::size_t>(trace_table[i].step) != i) return false;
    return true;
}
static_assert(table_in_enum_order(), "one row per TraceStep, in enum order");

// Any value other than entry prints the upward arrow.
const char* arrow_text(TraceArrow arrow) { return arrow == TraceArrow::entry ? "↓" : "↑"; }

// One write per framed line, so that lines of two threads never mix.
void write_framed(const std::string& line) {
    const std::string banner = trace_banner();
    std::fputs((banner + line + banner).c_str(), stderr);
    // The flush makes each framed line reach stderr before the call returns, whatever buffering
    // stderr has.
    std::fflush(stderr);
}

void append_format(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats printf-style and appends to out, keeping its earlier contents. The first vsnprintf only
// measures. The second writes into room grown by n+1, because vsnprintf always ends with a
// terminating null, which the final resize drops. For "%d" with 42, n is 2: out grows by 3,
// receives "42" and its null, then shrinks back by one.
void append_format(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf consumes args, so the second pass needs its own copy, taken before that
    // first use.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // An n of zero (empty result) or below zero (an encoding error) appends nothing and leaves out
    // unchanged.
    if (n > 0) {
        const std::size_t old = out.size();
        out.resize(old + static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data() + old, static_cast<std::size_t>(n) + 1, format, again);
        out.resize(old + static_cast<std::size_t>(n));
    }
    va_end(again);
}

// Null text pointers in the debug callback data are printed as empty strings rather than being
// passed to %s.
const char* text_or_empty(const char* s) { return s ? s : ""; }

}  // namespace

// Direct indexing is valid because of the order check above. step must be a real step, not count_,
// which equals the table size.
const TraceRecord& trace_record(TraceStep step) { return trace_table[static_cast<std::size_t>(step)]; }

// 192 asterisks and a newline, written both before and after every traced line.
std::string trace_banner() { return std::string(192, '*') + "\n"; }

// For check_layers on entry this yields " ↓[1-1-1]  :  check_layers()   " followed by the row's
// description and a newline. Exit prints ↑ in place of ↓.
std::string trace_line(TraceStep step, TraceArrow arrow) {
    const TraceRecord& r = trace_record(step);
    std::string line = " ";
    line += arrow_text(arrow);
    line += r.tag;
    line += "  :  ";
    line += r.function;
    line += "()   ";
    line += r.description;
    line += "\n";
    return line;
}

// depth selects the depth read-back name, and any other value selects the colour name.
std::string trace_readback_line(TraceReadback which, TraceArrow arrow) {
    return std::string(" ") + arrow_text(arrow) +
           (which == TraceReadback::depth ? "glReadPixels_depth()\n" : "glReadPixels_color()\n");
}

void write_trace(TraceStep step, TraceArrow arrow) { write_framed(trace_line(step, arrow)); }

void write_trace_readback(TraceReadback which, TraceArrow arrow) {
    write_framed(trace_readback_line(which, arrow));
}

// Each case returns its enum name as spelled in the Vulkan headers, made by stringizing the macro
// argument, so the result is a string literal with static lifetime. A value not listed falls to
// "Unhandled VkObjectType".
const char* object_type_name(VkObjectType type) {
    switch (type) {
#define KELTO_OBJECT_TYPE(name) \
    case name: return #name;
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_UNKNOWN)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_INSTANCE)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_PHYSICAL_DEVICE)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_DEVICE)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_QUEUE)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_SEMAPHORE)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_COMMAND_BUFFER)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_FENCE)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_DEVICE_MEMORY)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_BUFFER)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_IMAGE)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_EVENT)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_QUERY_POOL)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_BUFFER_VIEW)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_IMAGE_VIEW)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_SHADER_MODULE)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_PIPELINE_CACHE)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_PIPELINE_LAYOUT)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_RENDER_PASS)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_PIPELINE)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_DESCRIPTOR_SET_LAYOUT)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_SAMPLER)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_DESCRIPTOR_POOL)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_DESCRIPTOR_SET)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_FRAMEBUFFER)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_COMMAND_POOL)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_SURFACE_KHR)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_SWAPCHAIN_KHR)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_DISPLAY_KHR)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_DISPLAY_MODE_KHR)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_DEBUG_REPORT_CALLBACK_EXT)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_DESCRIPTOR_UPDATE_TEMPLATE)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_DEBUG_UTILS_MESSENGER_EXT)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_SAMPLER_YCBCR_CONVERSION)
        KELTO_OBJECT_TYPE(VK_OBJECT_TYPE_VALIDATION_CACHE_EXT)
#undef KELTO_OBJECT_TYPE
        default: return "Unhandled VkObjectType";
    }
}

// Builds "<severity> : <types> - Message Id Number: ... ||| <message>", then the objects and the
// command-buffer labels when the callback data reports any.
std::string format_debug_message(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                 VkDebugUtilsMessageTypeFlagsEXT types,
                                 const VkDebugUtilsMessengerCallbackDataEXT& data) {
    std::string prefix;
    // The first matching bit from verbose up to error wins. With no known bit the prefix stays
    // empty, and the type names follow at once.
    if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_VERBOSE_BIT_EXT) prefix = "VERBOSE : ";
    else if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_INFO_BIT_EXT) prefix = "INFO : ";
    else if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT) prefix = "WARNING : ";
    else if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) prefix = "ERROR : ";

    // GENERAL is printed alone even if other type bits are set. Otherwise validation and
    // performance are joined: both bits give "VALIDATION|PERFORMANCE", and neither adds nothing.
    if (types & VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT) {
        prefix += "GENERAL";
    } else {
        const bool validation = (types & VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT) != 0;
        if (validation) prefix += "VALIDATION";
        if (types & VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT) {
            if (validation) prefix += "|";
            prefix += "PERFORMANCE";
        }
    }

    std::string out;
    append_format(out, "%s - Message Id Number: %d | Message Id Name: %s ||| %s ", prefix.c_str(),
                  data.messageIdNumber, text_or_empty(data.pMessageIdName), text_or_empty(data.pMessage));

    if (data.objectCount != 0) {
        // The count printed is objectCount as reported, even though the loop prints no objects
        // when pObjects is null.
        append_format(out, " ||| Objects - %" PRIu32 " ", data.objectCount);
        for (std::uint32_t i = 0; i < data.objectCount && data.pObjects; ++i) {
            const VkDebugUtilsObjectNameInfoEXT& object = data.pObjects[i];
            // The 64-bit handle passes through uintptr_t so that it can be printed with %p.
            const void* handle = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(object.objectHandle));
            // The object's name is shown only when it is set and not empty.
            if (object.pObjectName && object.pObjectName[0] != '\0')
                append_format(out, " ||| Object[%" PRIu32 "] - %s, Handle %p, Name \"%s\"\n", i,
                              object_type_name(object.objectType), handle, object.pObjectName);
            else
                append_format(out, " ||| Object[%" PRIu32 "] - %s, Handle %p\n", i,
                              object_type_name(object.objectType), handle);
        }
    }

    if (data.cmdBufLabelCount != 0) {
        append_format(out, "\n\tCommand Buffer Labels - %" PRIu32 "\n", data.cmdBufLabelCount);
        for (std::uint32_t i = 0; i < data.cmdBufLabelCount && data.pCmdBufLabels; ++i) {
            const VkDebugUtilsLabelEXT& label = data.pCmdBufLabels[i];
            // The float colour components are cast to double to match %f through the varargs call.
            append_format(out, "\t\tLabel[%" PRIu32 "] - %s { %f, %f, %f, %f}\n", i,
                          text_or_empty(label.pLabelName), static_cast<double>(label.color[0]),
                          static_cast<double>(label.color[1]), static_cast<double>(label.color[2]),
                          static_cast<double>(label.color[3]));
        }
    }
    return out;
}

// Returning VK_FALSE is what the debug-utils messenger callback must return, so that the Vulkan
// call that raised the message is not aborted. A null data pointer writes nothing.
VKAPI_ATTR VkBool32 VKAPI_CALL debug_messenger_callback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                         VkDebugUtilsMessageTypeFlagsEXT types,
                                                         const VkDebugUtilsMessengerCallbackDataEXT* data,
                                                         void*) {
    if (data) {
        const std::string text = format_debug_message(severity, types, *data);
        // Writing by size puts the whole text out in one call, and the flush makes it appear at
        // once.
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
    return VK_FALSE;
}

}  // namespace kelto
