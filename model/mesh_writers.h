// The mesh writers: binary STL, binary PLY, OBJ and 3MF, chosen by the output name's extension,
// from facets as the store holds them (18 floats a facet) with, optionally, a colour per facet
// vertex (9 floats a facet, RGB in 0..1, as the draft colours).
//
// STL keeps each facet as it is, its stored normal included. PLY, OBJ and 3MF share the vertices
// of equal positions (bit for bit) and give each facet its three indices in the stored order, so
// reading a written file gives the same facets, the normals made again from the winding. With
// colours, a PLY face carries red, green and blue (uchar) and a 3MF triangle a colour of the
// object's colour group: the colour of the facet's first vertex, which is the facet's colour
// wherever a colour is given per facet. OBJ and STL carry no colour.
// A file is written whole to a temporary file beside it and renamed over the name only then, so
// a failed write leaves whatever was there before.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelto {

enum class ExportFormat { none, stl, ply, obj, threemf };

// The format an output name's extension (any case) names; none for any other name.
ExportFormat export_format_of(std::string_view path);

struct FacetView {
    const float* facets = nullptr;   // 18 floats a facet
    std::size_t count = 0;
    const float* colours = nullptr;  // 9 floats a facet, or null for none
};

// The file's bytes in the format; raises MeshFormatError when lib3mf refuses the model.
std::string mesh_file_bytes(ExportFormat format, const FacetView& mesh);

// True when the two names are one file (the same device and inode; false when either is missing).
bool same_file(const std::string& a, const std::string& b);

}  // namespace kelto
