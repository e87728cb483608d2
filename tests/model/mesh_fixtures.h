// Small files of the other mesh formats for the reader tests: the box [0,10] x [0,20] x [0,30]
// in each, and a zip packer (stored entries) for 3MF packages.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace kelto::test {

// The box's corners: corner k has x = 10 when bit 0 is set, y = 20 for bit 1, z = 30 for bit 2.
inline std::array<float, 3> box_corner(int k) {
    return {k & 1 ? 10.0f : 0.0f, k & 2 ? 20.0f : 0.0f, k & 4 ? 30.0f : 0.0f};
}
// Its six sides as quads, counter-clockwise seen from outside.
inline constexpr int BOX_QUADS[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};

template <class T>
void put(std::string& out, T value, bool big_endian = false) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof value);
    if (big_endian)
        for (std::size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    out.append(bytes, sizeof bytes);
}

// One zip entry, stored or with a declared size of its own (a lie, for the size checks).
struct ZipEntry {
    std::string name;
    std::string data;
    std::uint64_t declared_size = UINT64_MAX;  // UINT64_MAX: the data's own size
    std::uint16_t method = 0;                  // 0 stored; 8 claims deflate
};

inline std::uint32_t crc32_of(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A zip file of the entries; a declared size that does not fit 32 bits is written as ZIP64.
inline std::string zip_file(const std::vector<ZipEntry>& entries) {
    std::string out, directory;
    for (const ZipEntry& e : entries) {
        const std::uint64_t size = e.declared_size == UINT64_MAX ? e.data.size() : e.declared_size;
        const bool zip64 = size >= 0xFFFFFFFFu;
        const auto offset = static_cast<std::uint32_t>(out.size());
        std::string extra;
        if (zip64) {
            put<std::uint16_t>(extra, 1);
            put<std::uint16_t>(extra, 16);
            put<std::uint64_t>(extra, size);
            put<std::uint64_t>(extra, e.data.size());
        }
        const std::uint32_t size32 = zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
        const std::uint32_t packed32 = zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(e.data.size());
        put<std::uint32_t>(out, 0x04034b50);
        put<std::uint16_t>(out, zip64 ? 45 : 20);
        put<std::uint16_t>(out, 0);
        put<std::uint16_t>(out, e.method);
        put<std::uint32_t>(out, 0);
        put<std::uint32_t>(out, crc32_of(e.data));
        put<std::uint32_t>(out, packed32);
        put<std::uint32_t>(out, size32);
        put<std::uint16_t>(out, static_cast<std::uint16_t>(e.name.size()));
        put<std::uint16_t>(out, static_cast<std::uint16_t>(extra.size()));
        out += e.name + extra + e.data;

        put<std::uint32_t>(directory, 0x02014b50);
        put<std::uint16_t>(directory, zip64 ? 45 : 20);
        put<std::uint16_t>(directory, zip64 ? 45 : 20);
        put<std::uint16_t>(directory, 0);
        put<std::uint16_t>(directory, e.method);
        put<std::uint32_t>(directory, 0);
        put<std::uint32_t>(directory, crc32_of(e.data));
        put<std::uint32_t>(directory, packed32);
        put<std::uint32_t>(directory, size32);
        put<std::uint16_t>(directory, static_cast<std::uint16_t>(e.name.size()));
        put<std::uint16_t>(directory, static_cast<std::uint16_t>(extra.size()));
        put<std::uint16_t>(directory, 0);
        put<std::uint16_t>(directory, 0);
        put<std::uint16_t>(directory, 0);
        put<std::uint32_t>(directory, 0);
        put<std::uint32_t>(directory, offset);
        directory += e.name + extra;
    }
    const auto at = static_cast<std::uint32_t>(out.size());
    out += directory;
    put<std::uint32_t>(out, 0x06054b50);
    put<std::uint16_t>(out, 0);
    put<std::uint16_t>(out, 0);
    put<std::uint16_t>(out, static_cast<std::uint16_t>(entries.size()));
    put<std::uint16_t>(out, static_cast<std::uint16_t>(entries.size()));
    put<std::uint32_t>(out, static_cast<std::uint32_t>(directory.size()));
    put<std::uint32_t>(out, at);
    put<std::uint16_t>(out, 0);
    return out;
}

// The 3D model part of a package: the box as object 1, then `rest` (more objects) inside
// <resources>, then the build items.
inline std::string threemf_model(const std::string& rest, const std::string& items, const std::string& prologue = "") {
    std::string model = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + prologue +
                        "<model unit=\"millimeter\" xml:lang=\"en-US\" "
                        "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n"
                        "<resources><object id=\"1\" type=\"model\"><mesh><vertices>\n";
    for (int k = 0; k < 8; ++k) {
        const auto p = box_corner(k);
        model += "<vertex x=\"" + std::to_string(p[0]) + "\" y=\"" + std::to_string(p[1]) + "\" z=\"" +
                 std::to_string(p[2]) + "\"/>\n";
    }
    model += "</vertices><triangles>\n";
    for (const auto& q : BOX_QUADS)
        for (const std::array<int, 3> t : {std::array<int, 3>{q[0], q[1], q[2]}, std::array<int, 3>{q[0], q[2], q[3]}})
            model += "<triangle v1=\"" + std::to_string(t[0]) + "\" v2=\"" + std::to_string(t[1]) + "\" v3=\"" +
                     std::to_string(t[2]) + "\"/>\n";
    model += "</triangles></mesh></object>" + rest + "</resources>\n<build>" + items + "</build></model>\n";
    return model;
}

// A package with `model` as its 3D model part.
inline std::string threemf_package(const std::string& model) {
    const std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"model\" ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/></Types>";
    const std::string rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
        "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/></Relationships>";
    return zip_file({{"[Content_Types].xml", types}, {"_rels/.rels", rels}, {"3D/3dmodel.model", model}});
}

}  // namespace kelto::test
