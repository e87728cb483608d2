// The vertex buffers of the view's mould overlays, shared by the window and the offscreen
// picture: the thickness colours (slot stl_thickness, chunked like the draft colours) and the
// projected outline (slot projected_outline: its fill, then its lines). Each builder leaves its
// slot empty while its overlay is off or not made, and tells the frame plan through FrameExtras
// what it may draw. UI thread only, as every upload.
#pragma once

#include "model/model_store.h"
#include "model/view_settings.h"
#include "scene/analyses.h"
#include "scene/frame_plan.h"
#include "scene/vertex_buffers.h"

namespace kelto {

// True when the models are to be drawn in the thickness colours: the map is on and made for the store.
bool thickness_colours_ready(const ModelStore& store, const ViewSettings& settings, const Analyses& analyses);

// The thickness colours; `extras.thickness_colours` says whether they were made. On failure the
// chunk that could not be made is in `failed_chunk`, as for the other facet slots.
UploadResult prepare_vertex_buffer_stl_thickness(const Context& ctx, VertexBuffers& buffers, const ModelStore& store,
                                                 const ViewSettings& settings, const Analyses& analyses,
                                                 FrameExtras& extras, std::uint32_t* failed_chunk = nullptr);

// The projected outline; the fill's and the lines' vertex counts into `extras` (0 while off).
UploadResult prepare_vertex_buffer_projected_outline(const Context& ctx, VertexBuffers& buffers,
                                                     const ViewSettings& settings, const Analyses& analyses,
                                                     FrameExtras& extras);

}  // namespace kelto
