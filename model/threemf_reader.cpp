/*
 * Reads a 3MF package into one polygon mesh. check_zip_sizes first walks the zip central directory
 * through Fields, a bounds-checked little-endian reader, and refuses entries whose declared sizes
 * cannot fit the file or whose sum exceeds zip_size_limit; only then does parse_3mf give the bytes
 * to lib3mf. Gatherer then walks each build item's object through its components, composing
 * Transforms, and appends every mesh's moved vertices and triangles to the one PolygonMesh,
 * keeping a facet count across all meshes. Every rejection goes through refuse, which throws
 * MeshFormatError.
 */
#include "model/threemf_reader.h"

#include "model/lib3mf_handles.h"
#include "model/model_store.h"
#include "model/stl_reader.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace kelto {
namespace {

// Prefixes the cause with the format name; it never returns, so callers use it in place of a
// return or a break.
[[noreturn]] void refuse(const std::string& cause) {
    throw MeshFormatError("3MF: " + cause);
}

// --- the zip directory ----------------------------------------------------------------------

constexpr std::uint32_t END_OF_DIRECTORY = 0x06054b50;
constexpr std::uint32_t ZIP64_END_LOCATOR = 0x07064b50;
constexpr std::uint32_t ZIP64_END_OF_DIRECTORY = 0x06064b50;
constexpr std::uint32_t DIRECTORY_ENTRY = 0x02014b50;
constexpr std::uint16_t ZIP64_EXTRA = 0x0001;
// Fixed lengths of the zip records before their variable parts; an entry's file name starts at
// byte 46.
constexpr std::size_t END_BYTES = 22, ZIP64_LOCATOR_BYTES = 20, ZIP64_END_BYTES = 56, ENTRY_BYTES = 46;
// The most deflate can inflate a byte to (its longest match is 258 bytes from a code of about
// two bits), with some room for an entry's first block.
constexpr std::uint64_t DEFLATE_RATIO = 1032;
constexpr std::uint64_t DEFLATE_SLACK = 64 * 1024;

// Little-endian fields of the zip records, with every read inside the bytes.
class Fields {
public:
    explicit Fields(std::string_view bytes) : bytes_(bytes) {}
    // Compares by subtraction, so a huge `at` or `n` read from a corrupt field cannot overflow the
    // sum.
    bool has(std::uint64_t at, std::uint64_t n) const { return at <= bytes_.size() && n <= bytes_.size() - at; }
    std::uint64_t get(std::uint64_t at, int n) const {
        // Any read outside the bytes refuses, so callers need no bounds checks of their own.
        if (!has(at, static_cast<std::uint64_t>(n))) refuse("zip の目次が壊れています");
        std::uint64_t v = 0;
        // Builds the value from the highest byte down: bytes 50 4B 05 06 give 0x06054B50.
        for (int k = n - 1; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(bytes_[at + static_cast<std::uint64_t>(k)]);
        return v;
    }

private:
    std::string_view bytes_;
};

}  // namespace

void check_zip_sizes(std::string_view bytes, std::uint64_t limit) {
    const Fields f(bytes);
    // A zip package begins with a local file header; anything else, or a file too short for an end
    // record, is refused.
    if (bytes.size() < END_BYTES || f.get(0, 4) != 0x04034b50) refuse("zip ファイルではありません");
    // The end record, searched back from the end over its longest comment.
    std::uint64_t end = bytes.size() - END_BYTES + 1;
    // For a file of S bytes beyond 22 + 65535, positions S−22 down to S−22−65535 are tried, one
    // per possible comment length; for a smaller file the search reaches position 0.
    const std::uint64_t stop = bytes.size() > END_BYTES + 0xFFFF ? bytes.size() - END_BYTES - 0xFFFF : 0;
    for (;;) {
        if (end == stop) refuse("zip の目次がありません");
        --end;
        if (f.get(end, 4) == END_OF_DIRECTORY) break;
    }
    // Entry count and directory offset; 0xFFFF or 0xFFFFFFFF here means the real values are in the
    // ZIP64 end record, whose offset the locator just before this record holds.
    std::uint64_t entries = f.get(end + 10, 2);
    std::uint64_t at = f.get(end + 16, 4);
    if ((entries == 0xFFFF || at == 0xFFFFFFFF) && end >= ZIP64_LOCATOR_BYTES &&
        f.get(end - ZIP64_LOCATOR_BYTES, 4) == ZIP64_END_LOCATOR) {
        const std::uint64_t record = f.get(end - ZIP64_LOCATOR_BYTES + 8, 8);
        if (f.get(record, 4) != ZIP64_END_OF_DIRECTORY) refuse("zip の目次が壊れています");
        entries = f.get(record + 32, 8);
        at = f.get(record + 48, 8);
    }
    std::uint64_t total = 0;
    for (std::uint64_t e = 0; e < entries; ++e) {
        if (f.get(at, 4) != DIRECTORY_ENTRY) refuse("zip の目次が壊れています");
        std::uint64_t packed = f.get(at + 20, 4);
        std::uint64_t size = f.get(at + 24, 4);
        const std::uint64_t name = f.get(at + 28, 2), extra = f.get(at + 30, 2), comment = f.get(at + 32, 2);
        const std::uint64_t method = f.get(at + 10, 2);
        // ZIP64: the sizes that do not fit 32 bits follow in the extra field, uncompressed first.
        for (std::uint64_t x = at + ENTRY_BYTES + name; x + 4 <= at + ENTRY_BYTES + name + extra;) {
            const std::uint64_t id = f.get(x, 2), length = f.get(x + 2, 2);
            if (id == ZIP64_EXTRA) {
                std::uint64_t field = x + 4;
                // The ZIP64 extra holds only the sizes that were masked, uncompressed first, so
                // the compressed size takes the first slot when the uncompressed one was not
                // masked.
                if (size == 0xFFFFFFFF) size = f.get(field, 8), field += 8;
                if (packed == 0xFFFFFFFF) packed = f.get(field, 8);
            }
            x += 4 + length;
        }
        // The compressed bytes lie inside the file, so the file's size bounds what they inflate to.
        if (packed > bytes.size()) refuse("zip の項目が圧縮後の大きさを偽っています (" + std::to_string(packed) + " バイト)");
        // A stored entry (method 0) cannot grow; a deflated one of 1000 bytes may declare at most
        // 1000 × 1032 + 65536 = 1,097,536 bytes.
        const std::uint64_t most = method == 0 ? packed : packed * DEFLATE_RATIO + DEFLATE_SLACK;
        if (size > most) refuse("zip の項目が圧縮前の大きさを偽っています (" + std::to_string(size) + " バイト)");
        total += size;
        // Checked after each entry, so the message names the running total at the first entry that
        // crosses the limit.
        if (total > limit)
            refuse("展開すると " + std::to_string(total) + " バイトを超え、使えるメモリ (" + std::to_string(limit) +
                   " バイト) に収まりません");
        // The next entry follows this one's name, extra field and comment.
        at += ENTRY_BYTES + name + extra + comment;
    }
}

std::uint64_t zip_size_limit() {
    std::uint64_t available = 0;
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kb = 0;
    // Each line is a key and a number in kB; the rest of the line is skipped.
    while (meminfo >> key >> kb) {
        if (key == "MemAvailable:") available = kb * 1024;
        meminfo.ignore(64, '\n');
    }
    // Without a MemAvailable line, the free physical pages are used instead.
    if (available == 0) {
        const long pages = sysconf(_SC_AVPHYS_PAGES), page = sysconf(_SC_PAGESIZE);
        if (pages > 0 && page > 0) available = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page);
    }
    // When neither gives a number the limit is 0, and any entry with a nonzero declared size is
    // refused.
    return available / 4;
}

// --- the model ------------------------------------------------------------------------------

namespace {

// Components may nest; lib3mf admits only references to objects defined earlier, so there is no
// cycle, but the depth is bounded all the same.
constexpr int MAX_COMPONENT_DEPTH = 32;

struct Transform {
    // A row-major 3×4 affine matrix, three linear columns and a translation column, starting as
    // the identity.
    float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    static Transform of(const NMR::MODELTRANSFORM& t) {
        Transform out;
        // Copies sizeof m, twelve floats, from m_fFields in their order.
        std::memcpy(out.m, t.m_fFields, sizeof out.m);
        return out;
    }
    // This transform after `inner`: the point goes through inner first.
    Transform after(const Transform& inner) const {
        Transform out;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                out.m[r][c] = m[r][0] * inner.m[0][c] + m[r][1] * inner.m[1][c] + m[r][2] * inner.m[2][c] + (c == 3 ? m[r][3] : 0.0f);
        return out;
    }
    void apply(const float p[3], PolygonMesh& mesh) const {
        mesh.add_vertex(m[0][0] * p[0] + m[0][1] * p[1] + m[0][2] * p[2] + m[0][3],
                        m[1][0] * p[0] + m[1][1] * p[1] + m[1][2] * p[2] + m[1][3],
                        m[2][0] * p[0] + m[2][1] * p[1] + m[2][2] * p[2] + m[2][3]);
    }
};

class Gatherer {
public:
    explicit Gatherer(PolygonMesh& mesh) : mesh_(mesh) {}

    // Adds a mesh object's triangles under `t`, or recurses into each component with `t` composed
    // with the component's transform; `depth` counts the levels.
    void object(NMR::PLib3MFModelObjectResource* object, const Transform& t, int depth) {
        if (depth > MAX_COMPONENT_DEPTH) refuse("部品の入れ子が深すぎます");
        BOOL is_mesh = false, is_components = false;
        lib3mf_check(NMR::lib3mf_object_ismeshobject(object, &is_mesh), object);
        lib3mf_check(NMR::lib3mf_object_iscomponentsobject(object, &is_components), object);
        if (is_mesh) return add_mesh(object, t);
        // Objects that are neither a mesh nor components add nothing.
        if (!is_components) return;
        DWORD count = 0;
        lib3mf_check(NMR::lib3mf_componentsobject_getcomponentcount(object, &count), object);
        for (DWORD i = 0; i < count; ++i) {
            Lib3mfHandle component;
            lib3mf_check(NMR::lib3mf_componentsobject_getcomponent(object, i, component.out()), object);
            Lib3mfHandle child;
            lib3mf_check(NMR::lib3mf_component_getobjectresource(component.get(), child.out()), component.get());
            NMR::MODELTRANSFORM ct;
            lib3mf_check(NMR::lib3mf_component_gettransform(component.get(), &ct), component.get());
            // The child's points go through the component's transform first and then `t`, so
            // transforms compose from the leaf outward.
            this->object(child.get(), t.after(Transform::of(ct)), depth + 1);
        }
    }

private:
    void add_mesh(NMR::PLib3MFModelMeshObject* object, const Transform& t) {
        DWORD vertices = 0, triangles = 0;
        lib3mf_check(NMR::lib3mf_meshobject_getvertexcount(object, &vertices), object);
        lib3mf_check(NMR::lib3mf_meshobject_gettrianglecount(object, &triangles), object);
        // The count runs across every mesh of the file, so the facet limit holds for the sum, not
        // per object.
        facets_ += triangles;
        if (facets_ > MAX_FILE_FACETS) refuse(format_thousands(static_cast<std::int64_t>(facets_)) + " facets は多すぎます");
        // Corners are 32-bit indices, so the combined vertex count must stay within that range.
        if (mesh_.vertex_count() + vertices > 0xFFFFFFFFull) refuse("頂点が多すぎます");
        std::vector<NMR::MODELMESHVERTEX> v(vertices);
        std::vector<NMR::MODELMESHTRIANGLE> tri(triangles);
        DWORD got = 0;
        if (vertices > 0) lib3mf_check(NMR::lib3mf_meshobject_getvertices(object, v.data(), vertices, &got), object);
        if (triangles > 0) lib3mf_check(NMR::lib3mf_meshobject_gettriangleindices(object, tri.data(), triangles, &got), object);
        // This mesh's indices are shifted by the vertices already gathered, so they point into the
        // combined list.
        const auto base = static_cast<std::uint32_t>(mesh_.vertex_count());
        mesh_.positions.reserve(mesh_.positions.size() + std::size_t{vertices} * 3);
        for (const NMR::MODELMESHVERTEX& p : v) t.apply(p.m_fPosition, mesh_);
        mesh_.corner_counts.insert(mesh_.corner_counts.end(), triangles, 3u);
        mesh_.corners.reserve(mesh_.corners.size() + std::size_t{triangles} * 3);
        for (const NMR::MODELMESHTRIANGLE& k : tri) {
            for (const DWORD i : k.m_nIndices) {
                // Checked against this mesh's own vertex count, before the shift moves the index
                // into the combined range.
                if (i >= vertices) refuse("三角形の頂点番号 " + std::to_string(i) + " は範囲外です");
                mesh_.corners.push_back(base + i);
            }
        }
    }

    PolygonMesh& mesh_;
    std::uint64_t facets_ = 0;
};

}  // namespace

PolygonMesh parse_3mf(std::string_view bytes) {
    // The directory check comes first, so lib3mf never inflates a package that declares too much.
    check_zip_sizes(bytes, zip_size_limit());
    Lib3mfHandle model;
    // A model that cannot be created is reported as an allocation failure.
    if (NMR::lib3mf_createmodel(model.out()) != LIB3MF_OK) throw std::bad_alloc();
    Lib3mfHandle reader;
    lib3mf_check(NMR::lib3mf_model_queryreader(model.get(), "3mf", reader.out()), model.get());
    // lib3mf copies the bytes and never writes to them; its interface only lacks the const.
    auto* data = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    lib3mf_check(NMR::lib3mf_reader_readfrombuffer(reader.get(), data, bytes.size()), reader.get());

    PolygonMesh mesh;
    Gatherer gather(mesh);
    Lib3mfHandle items;
    lib3mf_check(NMR::lib3mf_model_getbuilditems(model.get(), items.out()), model.get());
    BOOL more = false;
    int count = 0;
    // The loop ends when the iterator reports no further item, or when moving it fails.
    while (NMR::lib3mf_builditemiterator_movenext(items.get(), &more) == LIB3MF_OK && more) {
        Lib3mfHandle item;
        lib3mf_check(NMR::lib3mf_builditemiterator_getcurrent(items.get(), item.out()), items.get());
        Lib3mfHandle object;
        lib3mf_check(NMR::lib3mf_builditem_getobjectresource(item.get(), object.out()), item.get());
        NMR::MODELTRANSFORM t;
        lib3mf_check(NMR::lib3mf_builditem_getobjecttransform(item.get(), &t), item.get());
        gather.object(object.get(), Transform::of(t), 0);
        ++count;
    }
    if (count == 0) refuse("造形する物 (build item) がありません");
    // Build items whose objects hold no triangles, or are neither meshes nor components, end here.
    if (mesh.corner_counts.empty()) refuse("三角形がありません");
    return mesh;
}

}  // namespace kelto

// lib3mf 1.8 leaves 160 bytes of its zip library's archive state behind on every package it
// reads; the leak checker of the sanitizer and fuzzing builds is told so here, where lib3mf is
// used, rather than in every program that links the reader. Only the leak checker calls this.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libzip.so\n";
}
