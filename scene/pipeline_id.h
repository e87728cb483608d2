// PipelineId: the names of the 58 graphics pipelines, in the order the catalogue creates them.
//
// Shared by the catalogue (which builds them) and the frame and select plans (which name the
// pipeline each pass binds). No Vulkan types here, so the plans stay pure.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelto {

// Each name's value is its index: PipelineCatalogue's pipeline and cache arrays and
// pipeline_table() are indexed by static_cast of these values, and table row i must carry id i, so
// inserting or moving a name shifts every index after it.
enum class PipelineId : std::uint8_t {
    coordinate,
    origin,
    bb,
    // This entry, text_origin and logo make up SIZE_DEPENDENT_PIPELINES, the only entries a window
    // resize destroys and rebuilds.
    text_coordinate,
    text_origin,
    logo,
    stl_wireframe__front_display__setting_backface_hidden,
    stl_wireframe__front_display__setting_backface_model_or_red,
    stl_wireframe__back_display,
    stl_wireframe__depth_only,
    stl_HLR__offsetsolid_display__setting_backface_hidden,
    stl_HLR__offsetsolid_display__setting_backface_model_or_red,
    stl_HLR__front_wire_display,
    stl_HLR__back_wire_display,
    stl_shading__front_display,
    stl_shading__back_display,
    stl_shadingwire__front_wire_display,
    stl_shadingwire__back_wire_display,
    stl_shadingwire__front_offsetsolid,
    stl_shadingwire__back_offsetsolid,
    stl_draft_shadingwire__front_offsetsolid,
    stl_draft_shadingwire__back_offsetsolid,
    draft_gradationbar,
    draft_gradationbar_text,
    pick_file__front_display,
    pick_file__back_display,
    pick_facet_A__front_display,
    pick_facet_A__back_display,
    pick_facet_B__front_display,
    pick_facet_B__back_display,
    section__depth_test_on,
    section__depth_test_off,
    section__picsurface,
    stl_shading__front_display__section,
    stl_shading__back_display__section,
    stl_shading__front_display__section__clip_surface,
    stl_shading__back_display__section__clip_surface,
    stl_wireframe__front_display__setting_backface_hidden__section,
    stl_wireframe__front_display__setting_backface_model_or_red__section,
    stl_wireframe__back_display__section,
    stl_wireframe__depth_only__section,
    stl_HLR__offsetsolid_display__setting_backface_hidden__section,
    stl_HLR__offsetsolid_display__setting_backface_model_or_red__section,
    stl_HLR__front_wire_display__section,
    stl_HLR__back_wire_display__section,
    stl_shadingwire__front_wire_display__section,
    stl_shadingwire__back_wire_display__section,
    stl_shadingwire__front_offsetsolid__section,
    stl_shadingwire__back_offsetsolid__section,
    stl_draft_shadingwire__front_offsetsolid__section,
    stl_draft_shadingwire__back_offsetsolid__section,
    // Unlike the other section entries, this one has no counterpart without the section suffix
    // above.
    stl_draft_shadingwire__back2_offsetsolid__section,
    pick_file__front_display__section,
    pick_file__back_display__section,
    pick_facet_A__front_display__section,
    pick_facet_A__back_display__section,
    pick_facet_B__front_display__section,
    pick_facet_B__back_display__section,
    // COUNT must stay last: it names no pipeline, and its value is the number of names before it
    // (58 here).
    COUNT
};

inline constexpr std::size_t PIPELINE_COUNT = static_cast<std::size_t>(PipelineId::COUNT);
// Adding or removing a name breaks the build here until this count is updated, so the fixed 58 in
// PIPELINE_COUNT-sized arrays and the catalogue's comments cannot silently drift from the list.
static_assert(PIPELINE_COUNT == 58);

}  // namespace kelto
