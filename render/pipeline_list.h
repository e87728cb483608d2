// The graphics pipelines of the view: one row each, in the order the catalogue creates them.
// Everything else that names a pipeline derives from these rows: PipelineId, the names, the push
// layouts, the section variants, the creating trace steps (render/trace.h) and the catalogue's
// records (scene/pipeline_catalogue.h). Adding a pipeline is adding one row.
//
// KELTO_PIPELINES(X) calls X once a row with
//   id        the name; its creating function is prepare_pipeline_<id>
//   push      the pipeline layout, and so the push block: stl (16 bytes) or stl_section (28)
//   target    the render pass it is made for: main, or select (the pick renders)
//   section   the pipeline a section plane swaps it for (the one named <id>__section), else id
//   vs, fs    its shader modules (ShaderModuleId)
//   input, raster, cull, front, depth, bias, blend, colour
//             fixed state, read only by the catalogue (its enums and constants)
//   tag, text its trace tag and description
//
// Pure: no Vulkan types here, so the frame and select plans stay free of the device.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// clang-format off
#define KELTO_PIPELINES(X) \
    X(coordinate, stl, main, coordinate, \
      vs_coordinate, fs_coordinate, L, lines, back, CCW, off, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-A]", "パイプラインの作成 （座標系用）") \
    X(origin, stl, main, origin, \
      vs_origin, fs_origin, L, lines, back, CCW, off, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-B]", "パイプラインの作成 （座標軸用）") \
    X(bb, stl, main, bb, \
      vs_origin, fs_origin, L, lines, back, CCW, test, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-B2]", "パイプラインの作成 （BB用）") \
    X(text_coordinate, stl, main, text_coordinate, \
      vs_text, fs_text, T, filled, back, CW, off, NO_BIAS, BLEND, COLOUR, \
      "[4-7-C-1]", "パイプラインの作成 （テキスト用-座標系）") \
    X(text_origin, stl, main, text_origin, \
      vs_text, fs_text, T, filled, back, CW, off, NO_BIAS, BLEND, COLOUR, \
      "[4-7-C-2]", "パイプラインの作成 （テキスト用-座標軸）") \
    X(logo, stl, main, logo, \
      vs_logo, fs_logo, Q, filled, back, CW, off, NO_BIAS, BLEND, COLOUR, \
      "[4-7-D]", "パイプラインの作成 （ロゴ用）") \
    X(stl_wireframe__front_display__setting_backface_hidden, stl, main, stl_wireframe__front_display__setting_backface_hidden__section, \
      vs_stl__shading, fs_stl__shading, F, edges, none, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-A-wire-1]", "パイプラインの作成") \
    X(stl_wireframe__front_display__setting_backface_model_or_red, stl, main, stl_wireframe__front_display__setting_backface_model_or_red__section, \
      vs_stl__shading, fs_stl__shading, F, edges, back, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-A-wire-2]", "パイプラインの作成") \
    X(stl_wireframe__back_display, stl, main, stl_wireframe__back_display__section, \
      vs_stl__shading__normal_inverse, fs_stl__shading, F, edges, front, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-A-wire-3]", "パイプラインの作成") \
    X(stl_wireframe__depth_only, stl, main, stl_wireframe__depth_only__section, \
      vs_stl__depth_only, fs_stl__depth_only, F, filled, none, CCW, test_write, NO_BIAS, NO_BLEND, NO_COLOUR, \
      "[4-7-A-wire-4]", "パイプラインの作成") \
    X(stl_HLR__offsetsolid_display__setting_backface_hidden, stl, main, stl_HLR__offsetsolid_display__setting_backface_hidden__section, \
      vs_stl__no_shading, fs_in3pos_in4col_out4col, F, filled, back, CCW, test_write, BIAS, NO_BLEND, COLOUR, \
      "[4-7-A-HLR-1]", "パイプラインの作成") \
    X(stl_HLR__offsetsolid_display__setting_backface_model_or_red, stl, main, stl_HLR__offsetsolid_display__setting_backface_model_or_red__section, \
      vs_stl__no_shading, fs_in3pos_in4col_out4col, F, filled, none, CCW, test_write, BIAS, NO_BLEND, COLOUR, \
      "[4-7-A-HLR-2]", "パイプラインの作成") \
    X(stl_HLR__front_wire_display, stl, main, stl_HLR__front_wire_display__section, \
      vs_stl__shading, fs_stl__shading, F, edges, back, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-A-HLR-3]", "パイプラインの作成") \
    X(stl_HLR__back_wire_display, stl, main, stl_HLR__back_wire_display__section, \
      vs_stl__shading__normal_inverse, fs_stl__shading, F, edges, front, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-A-HLR-4]", "パイプラインの作成") \
    X(stl_shading__front_display, stl, main, stl_shading__front_display__section, \
      vs_stl__shading, fs_stl__shading, F, filled, back, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-A-shading-1]", "パイプラインの作成") \
    X(stl_shading__back_display, stl, main, stl_shading__back_display__section, \
      vs_stl__shading__normal_inverse, fs_stl__shading, F, filled, front, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-A-shading-2]", "パイプラインの作成") \
    X(stl_shadingwire__front_wire_display, stl, main, stl_shadingwire__front_wire_display__section, \
      vs_stl__no_shading, fs_in3pos_in4col_out4col, F, edges, back, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-A-shadingwire-1]", "パイプラインの作成") \
    X(stl_shadingwire__back_wire_display, stl, main, stl_shadingwire__back_wire_display__section, \
      vs_stl__no_shading, fs_in3pos_in4col_out4col, F, edges, front, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-A-shadingwire-2]", "パイプラインの作成") \
    X(stl_shadingwire__front_offsetsolid, stl, main, stl_shadingwire__front_offsetsolid__section, \
      vs_stl__shading, fs_stl__shading, F, filled, back, CCW, test_write, BIAS, NO_BLEND, COLOUR, \
      "[4-7-A-shadingwire-3]", "パイプラインの作成") \
    X(stl_shadingwire__back_offsetsolid, stl, main, stl_shadingwire__back_offsetsolid__section, \
      vs_stl__shading__normal_inverse, fs_stl__shading, F, filled, front, CCW, test_write, BIAS, NO_BLEND, COLOUR, \
      "[4-7-A-shadingwire-4]", "パイプラインの作成") \
    X(stl_draft_shadingwire__front_offsetsolid, stl, main, stl_draft_shadingwire__front_offsetsolid__section, \
      vs_stl__draft, fs_in3pos_in4col_out4col, FC, filled, back, CCW, test_write, BIAS, NO_BLEND, COLOUR, \
      "[4-7-E-draft-shadingwire-3]", "パイプラインの作成") \
    X(stl_draft_shadingwire__back_offsetsolid, stl, main, stl_draft_shadingwire__back_offsetsolid__section, \
      vs_stl__draft, fs_in3pos_in4col_out4col, FC, filled, front, CCW, test_write, BIAS, NO_BLEND, COLOUR, \
      "[4-7-E-draft-shadingwire-4]", "パイプラインの作成") \
    X(draft_gradationbar, stl, main, draft_gradationbar, \
      vs_draft_gradationbar, fs_draft_gradationbar, G, filled, back, CCW, off, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-G]", "パイプラインの作成") \
    X(draft_gradationbar_text, stl, main, draft_gradationbar_text, \
      vs_draft_gradationbar_text, fs_draft_gradationbar_text, Q, filled, back, CW, off, NO_BIAS, BLEND, COLOUR, \
      "[4-7-G-2]", "パイプラインの作成 (勾配グラデーション-テキスト) ") \
    X(pick_file__front_display, stl, select, pick_file__front_display__section, \
      vs_stl__no_shading, fs_in3pos_in4col_out4col, F, filled, back, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-H-1]", "パイプラインの作成") \
    X(pick_file__back_display, stl, select, pick_file__back_display__section, \
      vs_stl__no_shading, fs_in3pos_in4col_out4col, F, filled, front, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-H-2]", "パイプラインの作成") \
    X(pick_facet_A__front_display, stl, select, pick_facet_A__front_display__section, \
      vs_stl__facet_info_A, fs_in3pos_in4col_out4col, F, filled, back, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-H-3]", "パイプラインの作成") \
    X(pick_facet_A__back_display, stl, select, pick_facet_A__back_display__section, \
      vs_stl__facet_info_A, fs_in3pos_in4col_out4col, F, filled, front, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-H-4]", "パイプラインの作成") \
    X(pick_facet_B__front_display, stl, select, pick_facet_B__front_display__section, \
      vs_stl__facet_info_B_front, fs_in3pos_in4col_out4col, F, filled, back, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-H-5]", "パイプラインの作成") \
    X(pick_facet_B__back_display, stl, select, pick_facet_B__back_display__section, \
      vs_stl__facet_info_B_back, fs_in3pos_in4col_out4col, F, filled, front, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-H-6]", "パイプラインの作成") \
    /* The section lines take their colour from the 28-byte block the section recording pushes. */ \
    X(section__depth_test_on, stl_section, main, section__depth_test_on, \
      vs_section, fs_section, P, lines, back, CCW, test, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-I-1]", "パイプラインの作成 （断面線用、デプステスト有効）") \
    X(section__depth_test_off, stl_section, main, section__depth_test_off, \
      vs_section, fs_section, P, lines, back, CCW, off, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-I-2]", "パイプラインの作成 （断面線用、デプステスト無効）") \
    /* The cut face: filled triangles in the plane, coloured per vertex, never clipped. */ \
    X(section_cap, stl, main, section_cap, \
      vs_origin, fs_origin, L, filled, none, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-I-cap]", "パイプラインの作成 （断面キャップ用）") \
    X(section__picsurface, stl_section, main, section__picsurface, \
      vs_section__picsurface, fs_in3pos_in4col_out4col, P, filled, none, CCW, test_write, NO_BIAS, BLEND, COLOUR, \
      "[4-7-I-3]", "パイプラインの作成") \
    X(stl_shading__front_display__section, stl_section, main, stl_shading__front_display__section, \
      vs_stl__shading__section, fs_stl__shading, F, filled, backface_setting, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-I-shading-1]", "パイプラインの作成") \
    X(stl_shading__back_display__section, stl_section, main, stl_shading__back_display__section, \
      vs_stl__shading__normal_inverse__section, fs_stl__shading, F, filled, front, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-I-shading-2]", "パイプラインの作成") \
    X(stl_shading__front_display__section__clip_surface, stl_section, main, stl_shading__front_display__section__clip_surface, \
      vs_stl__shading__section__clip_surface, fs_stl__shading, F, filled, back, CCW, test, NO_BIAS, BLEND, COLOUR, \
      "[4-7-I-shading-3]", "パイプラインの作成") \
    X(stl_shading__back_display__section__clip_surface, stl_section, main, stl_shading__back_display__section__clip_surface, \
      vs_stl__shading__normal_inverse__section__clip_surface, fs_stl__shading, F, filled, front, CCW, test, NO_BIAS, BLEND, COLOUR, \
      "[4-7-I-shading-4]", "パイプラインの作成") \
    X(stl_wireframe__front_display__setting_backface_hidden__section, stl_section, main, stl_wireframe__front_display__setting_backface_hidden__section, \
      vs_stl__shading__section, fs_stl__shading, F, edges, none, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-I-wire-1]", "パイプラインの作成") \
    X(stl_wireframe__front_display__setting_backface_model_or_red__section, stl_section, main, stl_wireframe__front_display__setting_backface_model_or_red__section, \
      vs_stl__shading__section, fs_stl__shading, F, edges, back, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-I-wire-2]", "パイプラインの作成") \
    X(stl_wireframe__back_display__section, stl_section, main, stl_wireframe__back_display__section, \
      vs_stl__shading__normal_inverse__section, fs_stl__shading, F, edges, front, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-I-wire-3]", "パイプラインの作成") \
    X(stl_wireframe__depth_only__section, stl_section, main, stl_wireframe__depth_only__section, \
      vs_stl__depth_only__section, fs_stl__depth_only__section, F, filled, none, CCW, test_write, NO_BIAS, NO_BLEND, NO_COLOUR, \
      "[4-7-I-wire-4]", "パイプラインの作成") \
    X(stl_HLR__offsetsolid_display__setting_backface_hidden__section, stl_section, main, stl_HLR__offsetsolid_display__setting_backface_hidden__section, \
      vs_stl__no_shading__section, fs_in3pos_in4col_out4col, F, filled, back, CCW, test_write, BIAS, NO_BLEND, COLOUR, \
      "[4-7-I-HLR-1]", "パイプラインの作成") \
    X(stl_HLR__offsetsolid_display__setting_backface_model_or_red__section, stl_section, main, stl_HLR__offsetsolid_display__setting_backface_model_or_red__section, \
      vs_stl__no_shading__section, fs_in3pos_in4col_out4col, F, filled, none, CCW, test_write, BIAS, NO_BLEND, COLOUR, \
      "[4-7-I-HLR-2]", "パイプラインの作成") \
    X(stl_HLR__front_wire_display__section, stl_section, main, stl_HLR__front_wire_display__section, \
      vs_stl__shading__section, fs_stl__shading, F, edges, back, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-I-HLR-3]", "パイプラインの作成") \
    X(stl_HLR__back_wire_display__section, stl_section, main, stl_HLR__back_wire_display__section, \
      vs_stl__shading__normal_inverse__section, fs_stl__shading, F, edges, front, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-I-HLR-4]", "パイプラインの作成") \
    X(stl_shadingwire__front_wire_display__section, stl_section, main, stl_shadingwire__front_wire_display__section, \
      vs_stl__no_shading__section, fs_in3pos_in4col_out4col, F, edges, back, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-I-shadingwire-1]", "パイプラインの作成") \
    X(stl_shadingwire__back_wire_display__section, stl_section, main, stl_shadingwire__back_wire_display__section, \
      vs_stl__no_shading__section, fs_in3pos_in4col_out4col, F, edges, front, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-I-shadingwire-2]", "パイプラインの作成") \
    X(stl_shadingwire__front_offsetsolid__section, stl_section, main, stl_shadingwire__front_offsetsolid__section, \
      vs_stl__shading__section, fs_stl__shading, F, filled, backface_setting, CCW, test_write, BIAS, NO_BLEND, COLOUR, \
      "[4-7-I-shadingwire-3]", "パイプラインの作成") \
    X(stl_shadingwire__back_offsetsolid__section, stl_section, main, stl_shadingwire__back_offsetsolid__section, \
      vs_stl__shading__normal_inverse__section, fs_stl__shading, F, filled, front, CCW, test_write, BIAS, NO_BLEND, COLOUR, \
      "[4-7-I-shadingwire-4]", "パイプラインの作成") \
    X(stl_draft_shadingwire__front_offsetsolid__section, stl_section, main, stl_draft_shadingwire__front_offsetsolid__section, \
      vs_stl__draft__section, fs_in3pos_in4col_out4col, FC, filled, back, CCW, test_write, BIAS, NO_BLEND, COLOUR, \
      "[4-7-I-draft-shadingwire-3]", "パイプラインの作成") \
    X(stl_draft_shadingwire__back_offsetsolid__section, stl_section, main, stl_draft_shadingwire__back_offsetsolid__section, \
      vs_stl__draft__section, fs_in3pos_in4col_out4col, FC, filled, front, CCW, test_write, BIAS, NO_BLEND, COLOUR, \
      "[4-7-I-draft-shadingwire-4]", "パイプラインの作成") \
    /* Lit in the model colour: it reads position and normal only, so its input is F (a colour */ \
    /* buffer the recording binds at slot 1 is simply not read). */ \
    X(stl_draft_shadingwire__back2_offsetsolid__section, stl_section, main, stl_draft_shadingwire__back2_offsetsolid__section, \
      vs_stl__shading__section, fs_stl__shading, F, filled, front, CCW, test_write, BIAS, NO_BLEND, COLOUR, \
      "[4-7-I-draft-shadingwire-5]", "パイプラインの作成") \
    X(pick_file__front_display__section, stl_section, select, pick_file__front_display__section, \
      vs_stl__no_shading__section, fs_in3pos_in4col_out4col, F, filled, back, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-J-1]", "パイプラインの作成") \
    X(pick_file__back_display__section, stl_section, select, pick_file__back_display__section, \
      vs_stl__no_shading__section, fs_in3pos_in4col_out4col, F, filled, front, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-J-2]", "パイプラインの作成") \
    X(pick_facet_A__front_display__section, stl_section, select, pick_facet_A__front_display__section, \
      vs_stl__facet_info_A__section, fs_in3pos_in4col_out4col, F, filled, back, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-J-3]", "パイプラインの作成") \
    X(pick_facet_A__back_display__section, stl_section, select, pick_facet_A__back_display__section, \
      vs_stl__facet_info_A__section, fs_in3pos_in4col_out4col, F, filled, front, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-J-4]", "パイプラインの作成") \
    X(pick_facet_B__front_display__section, stl_section, select, pick_facet_B__front_display__section, \
      vs_stl__facet_info_B_front__section, fs_in3pos_in4col_out4col, F, filled, back, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-J-5]", "パイプラインの作成") \
    X(pick_facet_B__back_display__section, stl_section, select, pick_facet_B__back_display__section, \
      vs_stl__facet_info_B_back__section, fs_in3pos_in4col_out4col, F, filled, front, CCW, test_write, NO_BIAS, NO_BLEND, COLOUR, \
      "[4-7-J-6]", "パイプラインの作成")


// clang-format on

namespace kelto {

// One enumerator per KELTO_PIPELINES row, numbered from 0 in row order, so a PipelineId is also
// the index of its row in PIPELINES. Because the underlying type is std::uint8_t, every enumerator
// including COUNT must fit in it, so a list of 256 rows or more would no longer compile. COUNT is
// not a pipeline; it only measures the list.
enum class PipelineId : std::uint8_t {
// Keeps only the first column of a row and drops the rest through the variadic part, so the
// shader, fixed-state and trace columns never reach the enum. The comments between rows are
// removed by the preprocessor before this expansion.
#define KELTO_PIPELINE_ID(id, ...) id,
    // Expands to coordinate, origin, bb, and so on, in exactly the order the rows are written.
    // Reordering rows renumbers every PipelineId, and the PIPELINES indices move with them because
    // both come from the same list.
    KELTO_PIPELINES(KELTO_PIPELINE_ID)
#undef KELTO_PIPELINE_ID
    COUNT
};
// The number of rows, usable as the size of any array indexed by PipelineId, such as PIPELINES. It
// equals COUNT's value because the enumerators run 0, 1, 2 and so on with no gaps.
inline constexpr std::size_t PIPELINE_COUNT = static_cast<std::size_t>(PipelineId::COUNT);
// Pins the row count: adding or removing a row stops the build here until this number is changed
// along with it.
static_assert(PIPELINE_COUNT == 59);

// Which of the two pipeline layouts a pipeline was created with; its push block and its
// descriptor-set binding go through that layout.
enum class PushLayout : std::uint8_t { stl, stl_section };
// Bytes in the push block of each layout: 16 for stl and 28 for stl_section, the block the section
// recording pushes. Only stl is tested, so any other value gives 28; with two enumerators, that
// value can only be stl_section.
constexpr std::uint32_t push_size(PushLayout layout) { return layout == PushLayout::stl ? 16u : 28u; }

// The render pass a pipeline is made for, and the one a plan records into.
enum class RenderTarget : std::uint8_t { main, select };

// The part of a row that code outside the catalogue reads: its name, push layout, render target
// and section variant. The shader modules, fixed state and trace columns are not carried here,
// which keeps this header free of Vulkan types.
struct PipelineInfo {
    // The id spelled out as text by the preprocessor's # operator, for example
    // "stl_shading__front_display". It views a string literal, so it stays valid for the whole run
    // and needs no owner.
    std::string_view name;
    PushLayout push;
    // In the rows as written, every pick_ pipeline, with or without __section, has select; every
    // other row has main.
    RenderTarget target;
    // Stored as an id rather than a name, so a misspelt section column fails to compile as an
    // unknown PipelineId enumerator. Whether it points at the right row is checked by
    // section_variants_follow_the_names below.
    PipelineId section;  // its `__section` variant, or itself
};

// Row i describes PipelineId i, because this table and the enum are expanded from the same list in
// the same order. The doubled braces belong to std::array: the outer pair is for the array and the
// inner pair for its built-in array member. Being constexpr, the table can be walked by the
// compile-time checks below.
inline constexpr std::array<PipelineInfo, PIPELINE_COUNT> PIPELINES{{
#define KELTO_PIPELINE_INFO(id, push, target, section, ...) \
    {#id, PushLayout::push, RenderTarget::target, PipelineId::section},
    KELTO_PIPELINES(KELTO_PIPELINE_INFO)
#undef KELTO_PIPELINE_INFO
}};

// Indexes the table with the id's number. The id must name a row, so COUNT is not a valid
// argument. Being constexpr, these lookups work inside static_assert as well as at run time.
constexpr const PipelineInfo& pipeline_info(PipelineId id) { return PIPELINES[static_cast<std::size_t>(id)]; }
// For example, pipeline_name(PipelineId::bb) is "bb".
constexpr std::string_view pipeline_name(PipelineId id) { return pipeline_info(id).name; }
// The layout a pipeline was created with. Passing it to push_size gives the bytes of the
// pipeline's push block, for example 28 for section__depth_test_on.
constexpr PushLayout pipeline_push_layout(PipelineId id) { return pipeline_info(id).push; }
// The pipeline a section plane swaps `id` for; a pipeline without a section variant is its own.
constexpr PipelineId section_variant(PipelineId id) { return pipeline_info(id).section; }

namespace pipeline_list_detail {
// True only when `variant` is exactly `name` followed by "__section", which is 9 characters. The
// size test stops a longer name from passing. For the name "bb", "bb__section" has 11 = 2 + 9
// characters and passes, while "bb_x__section" starts with "bb" and ends with "__section" but has
// 13 characters and fails.
constexpr bool is_section_name_of(std::string_view variant, std::string_view name) {
    return variant.size() == name.size() + 9 && variant.starts_with(name) && variant.ends_with("__section");
}
// Every section variant is the pipeline named <name>__section, and a pipeline names itself only
// when no such pipeline exists.
constexpr bool section_variants_follow_the_names() {
    // Walks every row and returns false at the first one that breaks the rule. Names are unique
    // because they are the enumerators themselves, so comparing names is the same as comparing
    // rows. With 59 rows, the inner search costs at most 59 × 59 comparisons, all made while
    // compiling.
    for (const PipelineInfo& row : PIPELINES) {
        // The name of the row that this row's section column points at.
        const std::string_view variant = pipeline_name(row.section);
        // A row that is its own variant, such as coordinate or any row ending in __section. Here
        // no other row may be named <name>__section, because this row's section column would then
        // have to name it. For stl_shading__front_display__section, the search looks for
        // stl_shading__front_display__section__section and finds none.
        if (variant == row.name) {
            // Searches the whole table, this row included. is_section_name_of can never match a
            // row against its own name, because the two lengths would have to differ by 9.
            for (const PipelineInfo& other : PIPELINES)
                if (is_section_name_of(other.name, row.name)) return false;
        } else if (!is_section_name_of(variant, row.name)) {
            // A row that names another pipeline must name exactly <name>__section. For example,
            // stl_wireframe__back_display pointing at stl_HLR__back_wire_display__section would
            // fail here.
            return false;
        }
    }
    // Every row kept the rule.
    return true;
}
}  // namespace pipeline_list_detail
// Evaluated while compiling. A wrong section column, or a base row that still names itself after a
// <name>__section row is added, stops the build here rather than showing up only when a section
// plane is on.
static_assert(pipeline_list_detail::section_variants_follow_the_names());

}  // namespace kelto
