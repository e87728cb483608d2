// The Wavefront OBJ reader over the bytes of a file, through tinyobjloader: every "v" position and
// every "f" face of any size (indices 1-based, negative ones counted back from the last vertex);
// texture coordinates, normals, groups, lines and materials are not geometry and are passed over
// (no material file is ever opened). Raises MeshFormatError with the loader's own reason for a
// face it cannot take, and for an index that names no vertex.
#pragma once

#include "model/mesh_formats.h"

#include <string_view>

namespace kelto {

PolygonMesh parse_obj(std::string_view bytes);

}  // namespace kelto
