// The mesh formats besides STL: which reader a file goes to, the polygon mesh every reader
// returns, and the one way such a mesh lands in the model store.
//
// A file's format is told by its extension, in any case: .obj, .ply, .off and .3mf go to their
// readers (model/obj_reader.h, ply_reader.h, off_reader.h, threemf_reader.h), everything else to
// the STL reader. Each reader is a pure function over the file's bytes that returns a
// PolygonMesh or raises MeshFormatError with the cause; read_mesh_file() turns the cause into the
// message that names the file, and lands the mesh in slot `index` as the STL reader lands its
// facets: 18 floats a facet (each vertex's position followed by the facet normal, computed from
// the winding: (b - a) x (c - a), normalised, zero for a facet without area), the bounds
// gathered from the facets' vertices, the progress indicator for more than 100,000 facets (from
// that many on, the second half of the facets is written on a worker thread).
// Polygons are split into triangles by a fan when they are convex, by ear clipping otherwise;
// a polygon of fewer than three corners gives no facet.
// On any failure the store is as it was: nothing is sized before every corner has been checked.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelto {

struct ModelStore;

enum class MeshFormat { stl, obj, ply, off, threemf };

// The format a file name's extension names; stl for any other name.
MeshFormat mesh_format_of(std::string_view path);
// The name ends in .stl, .obj, .ply, .off or .3mf (any case), after at least one character.
bool has_mesh_extension(std::string_view path);

// Storage for a reader's large arrays: from 1 MiB on, whole 2 MiB pages of their own mapping, in
// transparent huge pages where the kernel gives them (a buffer of several megabytes faulted in
// 4 KiB at a time costs more than the reading itself); smaller ones from the heap.
void* allocate_large(std::size_t bytes);
void free_large(void* p, std::size_t bytes) noexcept;

template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(allocate_large(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { free_large(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const LargeAllocator<U>&) const noexcept { return true; }
};

template <class T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

// Vertices and polygons as a file holds them: corner_counts[i] corners of polygon i follow one
// another in `corners`, each an index into the positions (3 floats a vertex).
struct PolygonMesh {
    LargeVector<float> positions;
    LargeVector<std::uint32_t> corner_counts;
    LargeVector<std::uint32_t> corners;

    std::size_t vertex_count() const { return positions.size() / 3; }
    void add_vertex(float x, float y, float z) { positions.insert(positions.end(), {x, y, z}); }
};

// What is wrong with a file's contents, in the program's words (the message adds the file).
class MeshFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The message of a file whose contents a reader refused: the path, then the cause.
std::string unreadable_file_message(const std::string& path, const std::string& cause);

// The facets the polygons split into; raises MeshFormatError for a corner that names no vertex.
std::uint64_t checked_facet_count(const PolygonMesh& mesh);

// Splits one polygon (its corners as indices into `positions`, every one valid) into triangles,
// appending three indices a triangle to `out`: a fan from the first corner when the polygon is
// convex, ear clipping when it is not.
void split_polygon(const float* positions, const std::uint32_t* corners, std::size_t n,
                   std::vector<std::uint32_t>& out);

// Faults in the pages of a fresh buffer about to be written, in one call where the kernel can:
// page by page, touching fresh memory costs more than the readers' own work. Contents unchanged.
void populate_pages(void* data, std::size_t bytes);

// Reserves room for `n` more elements in `v` with their pages faulted in.
template <class T, class A>
void reserve_populated(std::vector<T, A>& v, std::size_t n) {
    v.reserve(v.size() + n);
    populate_pages(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(T));
}

// Reads the file at `path` in its format into slot `index` (ModelStore::add_file's entry point).
// STL files go to read_stl; for the others a refused file raises FileError with
// unreadable_file_message, a read without memory shows the memory message and returns false.
bool read_mesh_file(ModelStore& store, int index, const std::string& path);

// Lands a checked mesh in slot `index`; false (with the memory message) when it cannot be held.
bool land_mesh(ModelStore& store, int index, const PolygonMesh& mesh);

}  // namespace kelto
