/*
 * Turns a view of landed facets into the bytes of a mesh file, in the format that the target
 * name's extension picks. Binary STL is written facet by facet straight from the view. PLY, OBJ
 * and 3MF first go through weld, which shares bit-equal positions and gives three indices a facet;
 * PLY and 3MF also carry one colour a facet when the view has colours. mesh_file_bytes dispatches
 * on the format, and same_file tells whether two paths name one file on disk.
 */
#include "model/mesh_writers.h"

#include "model/lib3mf_handles.h"
#include "model/mesh_formats.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace kelto {
namespace {

// A facet is 18 floats, with vertex k's position at k * 6 and a normal after it. A colour entry is
// 9 floats a facet, of which the writers read only the first three.
constexpr int FACET_FLOATS = 18, COLOUR_FLOATS = 9;

struct Extension {
    std::string_view text;
    ExportFormat format;
};
constexpr Extension EXTENSIONS[] = {{".stl", ExportFormat::stl},
                                    {".ply", ExportFormat::ply},
                                    {".obj", ExportFormat::obj},
                                    {".3mf", ExportFormat::threemf}};

// Positions shared where they are equal bit for bit; three indices a facet.
struct Welded {
    std::vector<float> positions;
    std::vector<std::uint32_t> triangles;
};

// Equality is on raw bits, so 0.0 and -0.0 stay two vertices, and NaN positions with the same bits
// become one.
struct PositionKey {
    std::uint32_t bits[3];
    bool operator==(const PositionKey& o) const { return std::memcmp(bits, o.bits, sizeof bits) == 0; }
};
struct PositionHash {
    // Mixes the three words in turn, then folds high bits down into the low ones.
    std::size_t operator()(const PositionKey& k) const {
        std::uint64_t h = 0x9E3779B97F4A7C15ull;
        for (const std::uint32_t b : k.bits) h = (h ^ b) * 0x100000001B3ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

Welded weld(const FacetView& mesh) {
    Welded w;
    std::unordered_map<PositionKey, std::uint32_t, PositionHash> index;
    // Sized for about half as many distinct positions as corners; a mesh with more simply
    // rehashes.
    index.reserve(mesh.count * 3 / 2 + 1);
    w.triangles.reserve(mesh.count * 3);
    for (std::size_t f = 0; f < mesh.count; ++f) {
        for (int v = 0; v < 3; ++v) {
            const float* p = mesh.facets + f * FACET_FLOATS + static_cast<std::size_t>(v) * 6;
            PositionKey key;
            std::memcpy(key.bits, p, sizeof key.bits);
            // The new index is the count of positions so far, so indices follow first appearance.
            // Two facets sharing an edge give 6 corners and 4 positions, for example 0 1 2 and 2 1
            // 3.
            const auto [it, added] = index.emplace(key, static_cast<std::uint32_t>(w.positions.size() / 3));
            if (added) w.positions.insert(w.positions.end(), p, p + 3);
            w.triangles.push_back(it->second);
        }
    }
    return w;
}

// Non-finite components become 0 and the rest are clamped to [0, 1] before rounding; 0.5 gives
// 127.5, which rounds to 128.
std::uint8_t byte_of(float c) {
    const float v = std::isfinite(c) ? std::clamp(c, 0.0f, 1.0f) : 0.0f;
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

template <class T>
void append(std::string& out, const T& value) {
    // The value's bytes are appended in the machine's own byte order.
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string stl_bytes(const FacetView& mesh) {
    std::string out;
    // The 84 bytes are an 80-byte header and a 4-byte facet count; each facet takes 50 bytes,
    // which is 12 floats and a 2-byte attribute.
    out.reserve(84 + mesh.count * 50);
    std::string header = "Kelto binary STL";
    header.resize(80, ' ');
    out += header;
    append(out, static_cast<std::uint32_t>(mesh.count));
    for (std::size_t f = 0; f < mesh.count; ++f) {
        const float* facet = mesh.facets + f * FACET_FLOATS;
        // The normal is read from the first vertex's slot, which holds the same normal write_facet
        // gives all three vertices.
        out.append(reinterpret_cast<const char*>(facet + 3), 3 * sizeof(float));  // the normal
        for (int v = 0; v < 3; ++v) out.append(reinterpret_cast<const char*>(facet + v * 6), 3 * sizeof(float));
        append(out, std::uint16_t{0});
    }
    return out;
}

std::string ply_bytes(const FacetView& mesh) {
    const Welded w = weld(mesh);
    const std::size_t vertices = w.positions.size() / 3;
    // Every face is declared as a list with a uchar length and int indices; the colour properties
    // are declared only when the view has colours, which keeps the header and each face record in
    // step.
    std::string out = "ply\nformat binary_little_endian 1.0\ncomment Kelto\nelement vertex " + std::to_string(vertices) +
                      "\nproperty float x\nproperty float y\nproperty float z\nelement face " + std::to_string(mesh.count) +
                      "\nproperty list uchar int vertex_indices\n";
    if (mesh.colours) out += "property uchar red\nproperty uchar green\nproperty uchar blue\n";
    out += "end_header\n";
    out.append(reinterpret_cast<const char*>(w.positions.data()), w.positions.size() * sizeof(float));
    for (std::size_t f = 0; f < mesh.count; ++f) {
        // The list length of each face, always 3.
        out += static_cast<char>(3);
        out.append(reinterpret_cast<const char*>(w.triangles.data() + f * 3), 3 * sizeof(std::uint32_t));
        if (mesh.colours) {
            const float* c = mesh.colours + f * COLOUR_FLOATS;
            for (int k = 0; k < 3; ++k) out += static_cast<char>(byte_of(c[k]));
        }
    }
    return out;
}

std::string obj_bytes(const FacetView& mesh) {
    const Welded w = weld(mesh);
    std::string out = "# Kelto\n";
    char line[96];
    for (std::size_t v = 0; v < w.positions.size(); v += 3) {
        // %.9g prints enough significant digits for a float to read back as the same value.
        const int n = std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", static_cast<double>(w.positions[v]),
                                    static_cast<double>(w.positions[v + 1]), static_cast<double>(w.positions[v + 2]));
        out.append(line, static_cast<std::size_t>(n));
    }
    for (std::size_t t = 0; t < w.triangles.size(); t += 3) {
        // OBJ counts vertices from 1, while weld's indices start at 0.
        const int n = std::snprintf(line, sizeof line, "f %u %u %u\n", w.triangles[t] + 1, w.triangles[t + 1] + 1,
                                    w.triangles[t + 2] + 1);
        out.append(line, static_cast<std::size_t>(n));
    }
    return out;
}

std::string threemf_bytes(const FacetView& mesh) {
    const Welded w = weld(mesh);
    std::vector<NMR::MODELMESHVERTEX> vertices(w.positions.size() / 3);
    for (std::size_t v = 0; v < vertices.size(); ++v) std::memcpy(vertices[v].m_fPosition, &w.positions[v * 3], 3 * sizeof(float));
    std::vector<NMR::MODELMESHTRIANGLE> triangles(mesh.count);
    for (std::size_t t = 0; t < triangles.size(); ++t)
        for (int k = 0; k < 3; ++k) triangles[t].m_nIndices[k] = w.triangles[t * 3 + static_cast<std::size_t>(k)];

    Lib3mfHandle model;
    // A model that cannot be created is reported as out of memory. The later calls go through
    // lib3mf_check along with the handle the call was made on.
    if (NMR::lib3mf_createmodel(model.out()) != LIB3MF_OK) throw std::bad_alloc();
    Lib3mfHandle object;
    lib3mf_check(NMR::lib3mf_model_addmeshobject(model.get(), object.out()), model.get());
    lib3mf_check(NMR::lib3mf_meshobject_setgeometry(object.get(), vertices.data(), static_cast<DWORD>(vertices.size()),
                                                    triangles.data(), static_cast<DWORD>(triangles.size())),
                 object.get());
    // The check on count keeps colours[0], used for the object's own colour, inside the array.
    if (mesh.colours && mesh.count > 0) {
        Lib3mfHandle properties;
        lib3mf_check(NMR::lib3mf_meshobject_createpropertyhandler(object.get(), properties.out()), object.get());
        std::vector<NMR::MODELMESHCOLOR_SRGB> colours(mesh.count);
        for (std::size_t f = 0; f < mesh.count; ++f) {
            const float* c = mesh.colours + f * COLOUR_FLOATS;
            colours[f] = {byte_of(c[0]), byte_of(c[1]), byte_of(c[2]), 255};
        }
        lib3mf_check(NMR::lib3mf_propertyhandler_setsinglecolorarray(properties.get(), colours.data()), properties.get());
        // An object whose triangles carry colours needs one of its own too: the first triangle's.
        Lib3mfHandle fallback;
        lib3mf_check(NMR::lib3mf_object_createdefaultpropertyhandler(object.get(), fallback.out()), object.get());
        lib3mf_check(NMR::lib3mf_defaultpropertyhandler_setcolorrgb(fallback.get(), colours[0].m_Red, colours[0].m_Green,
                                                                    colours[0].m_Blue),
                     fallback.get());
    }
    Lib3mfHandle item;
    lib3mf_check(NMR::lib3mf_model_addbuilditem(model.get(), object.get(), nullptr, item.out()), model.get());
    Lib3mfHandle writer;
    lib3mf_check(NMR::lib3mf_model_querywriter(model.get(), "3mf", writer.out()), model.get());
    // lib3mf is first asked for the stream's size, and the 3MF is then written into a string of
    // exactly that length.
    ULONG64 size = 0;
    lib3mf_check(NMR::lib3mf_writer_getstreamsize(writer.get(), &size), writer.get());
    std::string out(size, '\0');
    lib3mf_check(NMR::lib3mf_writer_writetobuffer(writer.get(), reinterpret_cast<BYTE*>(out.data()), size), writer.get());
    return out;
}

}  // namespace

ExportFormat export_format_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    for (const Extension& e : EXTENSIONS) {
        if (name.size() <= e.text.size()) continue;
        const std::string_view tail = name.substr(name.size() - e.text.size());
        if (std::equal(tail.begin(), tail.end(), e.text.begin(),
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
            return e.format;
    }
    return ExportFormat::none;
}

// ExportFormat::none yields an empty string.
std::string mesh_file_bytes(ExportFormat format, const FacetView& mesh) {
    switch (format) {
    case ExportFormat::stl: return stl_bytes(mesh);
    case ExportFormat::ply: return ply_bytes(mesh);
    case ExportFormat::obj: return obj_bytes(mesh);
    case ExportFormat::threemf: return threemf_bytes(mesh);
    case ExportFormat::none: break;
    }
    return {};
}

bool same_file(const std::string& a, const std::string& b) {
    // If either path cannot be stat'ed, for example a target that does not exist yet, the result
    // is false. Otherwise two paths match when device and inode match, so two names for one file
    // count as the same file.
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace kelto
