// The section outline written out as a drawing: SVG or DXF, chosen by the file's extension.
//
// One group (SVG) or layer (DXF) per loaded file, named after the file and drawn in its palette
// colour; in it the file's joined outline (section_outline.h): loops as closed polylines, open
// chains as open ones. Coordinates are the plane's own 2-D axes in model units (the SVG's
// viewBox spans the outline with v pointing up, one model unit to a millimetre, its strokes
// SVG_STROKE_SHARE of the picture's larger side wide, in model units; the DXF's LWPOLYLINEs lie
// in its XY plane). Numbers are written without the locale.
// Limits: pure logic over the store's current section; no toolkit, no GPU.
#pragma once

#include "model/model_store.h"
#include "scene/section.h"
#include "scene/section_outline.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelto {

enum class DrawingFormat { none, svg, dxf };

inline constexpr double SVG_STROKE_SHARE = 0.002;

// The name a save dialog proposes for the drawing: "<part>_<plane>_<position>.svg", the part
// the file's stem ("section" without one), the position with three decimals
// ("bracket_XY_12.500.svg").
std::string proposed_drawing_name(const std::string& part_path, std::int32_t axis, float position);

// The format for a file name by its extension (.svg or .dxf, any case); none for others.
DrawingFormat drawing_format(std::string_view path);

struct DrawingLayer {
    std::string name;                  // ASCII, unique: "<n>_<file stem>", n counting from 1
    std::string title;                 // the file's path
    ModelStore::Rgba colour{0, 0, 0, 1};
    std::vector<Polyline> outline;
};

struct SectionDrawing {
    std::int32_t axis = 0;
    float position = 0.0f;
    std::vector<DrawingLayer> layers;  // one per loaded file, file 0 first
};

// The drawing of the store's current section (compute_section has run for `axis`).
SectionDrawing section_drawing(const ModelStore& store, const SectionResult& section, std::int32_t axis, float position);

// Writes the drawing in the format of the path's extension, whole or not at all
// (model/output_file.h: only a regular file or a missing path is written, and a failure leaves
// what was there); on failure returns false with the reason in `error`.
bool write_section_drawing(const SectionDrawing& drawing, const std::string& path, std::string& error);

// The two writers on their own.
std::string svg_text(const SectionDrawing& drawing);
bool write_dxf(const SectionDrawing& drawing, const std::string& path, std::string& error);

}  // namespace kelto
