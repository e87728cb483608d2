// The trace's texts and the validation messenger's formatting, without a device.
#include "render/trace.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kelto {
namespace {

// The banner is exactly 192 asterisks followed by a single line feed, so a change to either the
// count or the ending fails here.
TEST(Trace, BannerIs192AsterisksAndALineFeed) {
    EXPECT_EQ(trace_banner(), std::string(192, '*') + "\n");
}

// Each line is laid out in this order: a space, the arrow (↓ on entry, ↑ on exit), the step's
// bracketed tag, "  :  ", the function name with "()", three spaces, the description, and a line
// feed. A tag can hold several bracketed groups, as in create_surface.
TEST(Trace, LinesCarryArrowTagFunctionAndDescription) {
    struct Case {
        TraceStep step;
        TraceArrow arrow;
        const char* line;
    };
    const Case cases[] = {
        {TraceStep::vk_init, TraceArrow::entry, " ↓[1]  :  vk_init()   Vulkan初期化\n"},
        {TraceStep::vk_init, TraceArrow::exit, " ↑[1]  :  vk_init()   Vulkan初期化\n"},
        {TraceStep::create_surface, TraceArrow::entry, " ↓[3-A][5-1-A]  :  create_surface()   サーフェスの作成\n"},
        {TraceStep::prepare_swapchain, TraceArrow::exit,
         " ↑[4-1]  :  prepare_swapchain()   スワップチェーンの作成、oldスワップチェーンの破棄\n"},
        // A description that ends in a blank keeps it.
        {TraceStep::prepare_pipeline_layout_stl, TraceArrow::entry,
         " ↓[4-55]  :  prepare_pipeline_layout_stl()   パイプライン・レイアウトの作成 (STL) \n"},
        // A function with a second tag writes its own function name with either.
        {TraceStep::prepare_vs_draft_gradationbar_E, TraceArrow::entry,
         " ↓[34-1-E]  :  prepare_vs_draft_gradationbar()   Vertex Shader のシェーダモジュールを作成する\n"},
        {TraceStep::ReSize_cleanup_for_window_resize, TraceArrow::entry,
         " ↓[5-2-2]  :  ReSize_cleanup_for_window_resize()   リサイズ時のクリア\n"},
        {TraceStep::cleanup, TraceArrow::exit, " ↑[6]  :  cleanup()   終了処理\n"},
    };
    // Each expected value is a whole line, so a spacing change anywhere in the layout fails this
    // loop.
    for (const Case& c : cases) EXPECT_EQ(trace_line(c.step, c.arrow), c.line);
}

TEST(Trace, EveryStepHasABracketedTagAndItsOwnFunctionName) {
    std::set<std::string> names;
    // The loop casts every integer from 0 up to count_ to a step, which relies on TraceStep values
    // running contiguously from zero with count_ last.
    for (int i = 0; i < static_cast<int>(TraceStep::count_); ++i) {
        const TraceRecord& r = trace_record(static_cast<TraceStep>(i));
        const std::string tag = r.tag;
        // size() > 2 rejects an empty "[]", and the front and back checks require the tag to be
        // wrapped in brackets.
        EXPECT_TRUE(tag.size() > 2 && tag.front() == '[' && tag.back() == ']') << tag;
        // No description may be empty. The function name is streamed so a failure names the
        // offending row.
        EXPECT_GT(std::string(r.description).size(), 0u) << r.function;
        names.insert(r.function);
    }
    // Two functions carry a second tag; every other function has exactly one row.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(TraceStep::count_) - 2);
}

// Readback lines leave out the tag and description: a space, the arrow, the function name with
// "()", and a line feed.
TEST(Trace, ReadBacksWriteTheShortForm) {
    EXPECT_EQ(trace_readback_line(TraceReadback::depth, TraceArrow::entry), " ↓glReadPixels_depth()\n");
    EXPECT_EQ(trace_readback_line(TraceReadback::depth, TraceArrow::exit), " ↑glReadPixels_depth()\n");
    EXPECT_EQ(trace_readback_line(TraceReadback::color, TraceArrow::entry), " ↓glReadPixels_color()\n");
    EXPECT_EQ(trace_readback_line(TraceReadback::color, TraceArrow::exit), " ↑glReadPixels_color()\n");
}

// With the switch off a trace site writes nothing; with it on, banner, line, banner.
TEST(Trace, SitesWriteOnlyWhenTheSwitchIsOn) {
    // gtest's capture helper collects stderr until GetCapturedStderr, so both sites' output is
    // compared as one string.
    testing::internal::CaptureStderr();
    trace_enter(TraceStep::prepare);
    trace_readback_exit(TraceReadback::color);
    const std::string written = testing::internal::GetCapturedStderr();
    // trace_enabled is tested at run time, so the test passes under either setting. When it is on,
    // each site writes banner, line, banner, which leaves two banners back to back between the two
    // lines.
    if (trace_enabled) {
        const std::string b = trace_banner();
        EXPECT_EQ(written, b + trace_line(TraceStep::prepare, TraceArrow::entry) + b + b +
                               trace_readback_line(TraceReadback::color, TraceArrow::exit) + b);
    } else {
        EXPECT_EQ(written, "");
    }
}

// Values 0 through 25 and the listed extension types are spelled as their enumerator names. The
// value 26, just past the core range, and acceleration structure both give "Unhandled
// VkObjectType".
TEST(ObjectTypeName, SpellsTheEnumeratorsAndRefusesTheRest) {
    struct Case {
        VkObjectType type;
        const char* name;
    };
    const Case cases[] = {
        {VK_OBJECT_TYPE_UNKNOWN, "VK_OBJECT_TYPE_UNKNOWN"},
        {VK_OBJECT_TYPE_INSTANCE, "VK_OBJECT_TYPE_INSTANCE"},
        {VK_OBJECT_TYPE_COMMAND_BUFFER, "VK_OBJECT_TYPE_COMMAND_BUFFER"},
        {VK_OBJECT_TYPE_COMMAND_POOL, "VK_OBJECT_TYPE_COMMAND_POOL"},  // 25, the last core value
        {VK_OBJECT_TYPE_SURFACE_KHR, "VK_OBJECT_TYPE_SURFACE_KHR"},
        {VK_OBJECT_TYPE_SWAPCHAIN_KHR, "VK_OBJECT_TYPE_SWAPCHAIN_KHR"},
        {VK_OBJECT_TYPE_DISPLAY_MODE_KHR, "VK_OBJECT_TYPE_DISPLAY_MODE_KHR"},
        {VK_OBJECT_TYPE_DEBUG_REPORT_CALLBACK_EXT, "VK_OBJECT_TYPE_DEBUG_REPORT_CALLBACK_EXT"},
        {VK_OBJECT_TYPE_DESCRIPTOR_UPDATE_TEMPLATE, "VK_OBJECT_TYPE_DESCRIPTOR_UPDATE_TEMPLATE"},
        {VK_OBJECT_TYPE_DEBUG_UTILS_MESSENGER_EXT, "VK_OBJECT_TYPE_DEBUG_UTILS_MESSENGER_EXT"},
        {VK_OBJECT_TYPE_SAMPLER_YCBCR_CONVERSION, "VK_OBJECT_TYPE_SAMPLER_YCBCR_CONVERSION"},
        {VK_OBJECT_TYPE_VALIDATION_CACHE_EXT, "VK_OBJECT_TYPE_VALIDATION_CACHE_EXT"},
        {static_cast<VkObjectType>(26), "Unhandled VkObjectType"},
        {VK_OBJECT_TYPE_ACCELERATION_STRUCTURE_KHR, "Unhandled VkObjectType"},
    };
    for (const Case& c : cases) EXPECT_STREQ(object_type_name(c.type), c.name) << c.type;
    // rfind(prefix, 0) == 0 is a starts-with test, because rfind starting at position 0 can only
    // match there.
    for (int v = 0; v <= 25; ++v)
        EXPECT_EQ(std::string(object_type_name(static_cast<VkObjectType>(v))).rfind("VK_OBJECT_TYPE_", 0), 0u) << v;
}

// The helper fixes the id number at 42 and sets the id name and text. Every other field is
// zero-initialised, so the object and label counts start at 0 with null arrays.
VkDebugUtilsMessengerCallbackDataEXT message(const char* id_name, const char* text) {
    VkDebugUtilsMessengerCallbackDataEXT data{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CALLBACK_DATA_EXT};
    data.messageIdNumber = 42;
    data.pMessageIdName = id_name;
    data.pMessage = text;
    return data;
}

TEST(DebugMessage, PrefixNamesSeverityThenTypes) {
    constexpr auto G = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT;
    constexpr auto V = VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
    constexpr auto P = VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    struct Case {
        VkDebugUtilsMessageSeverityFlagBitsEXT severity;
        VkDebugUtilsMessageTypeFlagsEXT types;
        const char* prefix;
    };
    // Only one severity is named. When GENERAL is set it is the only type shown, even alongside
    // the others. Otherwise validation and performance are joined by "|".
    const Case cases[] = {
        {VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT, V | P, "ERROR : VALIDATION|PERFORMANCE"},
        {VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT, G | V | P, "WARNING : GENERAL"},
        {VK_DEBUG_UTILS_MESSAGE_SEVERITY_INFO_BIT_EXT, P, "INFO : PERFORMANCE"},
        {VK_DEBUG_UTILS_MESSAGE_SEVERITY_VERBOSE_BIT_EXT, V, "VERBOSE : VALIDATION"},
    };
    const auto data = message("VUID-x", "text");
    // After the prefix comes the id number, the id name, " ||| " and the text, with a trailing
    // space and no line feed.
    for (const Case& c : cases)
        EXPECT_EQ(format_debug_message(c.severity, c.types, data),
                  std::string(c.prefix) + " - Message Id Number: 42 | Message Id Name: VUID-x ||| text ");
}

// The object part gives the count, then one line per object with its type name, its handle in
// lowercase hex with 0x, and a quoted name only when the name is non-empty. Labels follow under a
// tab-indented heading, each with its name and four colour values printed to six decimals.
TEST(DebugMessage, ListsEveryObjectOnItsOwnLineAndEveryLabel) {
    VkDebugUtilsObjectNameInfoEXT objects[2]{};
    objects[0].sType = objects[1].sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT;
    objects[0].objectType = VK_OBJECT_TYPE_COMMAND_BUFFER;
    objects[0].objectHandle = 0x1234;
    objects[0].pObjectName = "DrawCommandBuf";
    objects[1].objectType = VK_OBJECT_TYPE_IMAGE;
    objects[1].objectHandle = 0xabc0;
    objects[1].pObjectName = "";  // an empty name is not shown
    VkDebugUtilsLabelEXT labels[1]{};
    labels[0].sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_LABEL_EXT;
    labels[0].pLabelName = "DrawBegin";
    labels[0].color[0] = 0.4f;
    labels[0].color[1] = 0.3f;
    labels[0].color[2] = 0.2f;
    labels[0].color[3] = 0.1f;

    auto data = message(nullptr, "m");  // no id name: an empty text
    data.objectCount = 2;
    data.pObjects = objects;
    data.cmdBufLabelCount = 1;
    data.pCmdBufLabels = labels;
    EXPECT_EQ(format_debug_message(VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT,
                                   VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT, data),
              "ERROR : VALIDATION - Message Id Number: 42 | Message Id Name:  ||| m "
              " ||| Objects - 2 "
              " ||| Object[0] - VK_OBJECT_TYPE_COMMAND_BUFFER, Handle 0x1234, Name \"DrawCommandBuf\"\n"
              " ||| Object[1] - VK_OBJECT_TYPE_IMAGE, Handle 0xabc0\n"
              "\n\tCommand Buffer Labels - 1\n"
              "\t\tLabel[0] - DrawBegin { 0.400000, 0.300000, 0.200000, 0.100000}\n");
}

TEST(DebugMessage, CallbackWritesOneTextAndNeverAbortsTheCall) {
    const auto data = message("id", "hello");
    testing::internal::CaptureStderr();
    // Null user data is accepted.
    const VkBool32 result = debug_messenger_callback(VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT,
                                                     VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT, &data, nullptr);
    // The callback writes exactly the formatted text to stderr, without adding a line feed.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING : VALIDATION - Message Id Number: 42 | Message Id Name: id ||| hello ");
    // VK_FALSE is the Vulkan return that tells the layer not to abort the call that raised the
    // message.
    EXPECT_EQ(result, VK_FALSE);
}

}  // namespace
}  // namespace kelto
