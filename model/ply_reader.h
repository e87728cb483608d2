// The PLY reader: text ("format ascii 1.0") and binary in either byte order, over the bytes of a
// file.
//
// Takes the "vertex" element's x, y and z (any numeric type, other properties skipped) and the
// "face" element's "vertex_indices" (or "vertex_index") list, whose count and index may be of any
// integer type; other elements and properties are skipped, in either order. Raises
// MeshFormatError for a header it cannot follow, a file without faces, a value that is no
// number, a negative or fractional index, or a body that ends before its declared counts; a
// count is never trusted for an allocation beyond what the remaining bytes can hold.
#pragma once

#include "model/mesh_formats.h"

#include <string_view>

namespace kelto {

PolygonMesh parse_ply(std::string_view bytes);

}  // namespace kelto
