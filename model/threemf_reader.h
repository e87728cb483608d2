// The 3MF reader over the bytes of a file, through lib3mf: every build item's object, its mesh
// (or the meshes of its components, at any depth) moved by the components' and the item's
// transforms, all into one mesh, so a 3MF file is one file of the store.
//
// Before lib3mf sees the package, its zip directory is checked here: each entry's compressed
// size must fit in the file, its uncompressed size within the ratio deflate can reach from that,
// and the sum of the uncompressed sizes must fit the memory at hand (lib3mf holds
// the package and each part it reads in memory, and reads no part past its declared size).
// Raises MeshFormatError for a package that is not a zip file, one that declares more than it
// may inflate to, anything lib3mf refuses (its own message), and a model without a mesh.
#pragma once

#include "model/mesh_formats.h"

#include <cstdint>
#include <string_view>

namespace kelto {

PolygonMesh parse_3mf(std::string_view bytes);

// The zip check alone: raises MeshFormatError unless the central directory can be read and the
// sum of the entries' declared uncompressed sizes stays within `limit` bytes and every entry's
// within what deflate can give from its compressed size.
void check_zip_sizes(std::string_view bytes, std::uint64_t limit);

// The limit on the declared sizes that parse_3mf uses: a quarter of the memory available now.
std::uint64_t zip_size_limit();

}  // namespace kelto
