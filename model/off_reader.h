// The OFF reader over the bytes of a file: "OFF" (or a variant with per-vertex colours, normals
// or texture coordinates: COFF, NOFF, STOFF, ...), the counts, the vertices, then the faces, each
// "n i1 ... in" with anything after it on its line (a colour) ignored, "#" comments anywhere.
// A vertex line gives its first three numbers. Raises MeshFormatError for a missing keyword,
// binary or four-dimensional OFF, a count or value that is no number, or a file that ends early.
#pragma once

#include "model/mesh_formats.h"

#include <string_view>

namespace kelto {

PolygonMesh parse_off(std::string_view bytes);

}  // namespace kelto
