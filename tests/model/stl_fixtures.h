// Small STL files written by the tests themselves: binary files from facet lists, 8-bit text
// files and their UTF-16LE copies, and a temporary folder that is removed with the fixture.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelto::test {

struct Facet {
    float normal[3];
    float v[3][3];
};

// A facet whose vertices span the box [lo, hi] diagonally.
inline Facet facet_between(float lx, float ly, float lz, float hx, float hy, float hz) {
    return {{0.0f, 0.0f, 1.0f}, {{lx, ly, lz}, {hx, ly, lz}, {hx, hy, hz}}};
}

// Facet k of a deterministic test mesh, all numbers exactly representable in text.
inline Facet numbered_facet(std::uint32_t k) {
    const float a = static_cast<float>(k % 1000) * 0.25f;
    const float b = static_cast<float>(k / 1000) * 0.5f;
    return {{0.0f, -1.0f, 0.5f},
            {{a, b, -1.0f}, {a + 1.0f, b - 2.5f, 3.0f}, {-a, 1e-3f, b * 2.0f}}};
}

inline std::string binary_stl(const std::vector<Facet>& facets,
                              std::string header = "kelto test part", std::int64_t declared = -1) {
    header.resize(80, ' ');
    std::string out = header;
    const auto n = static_cast<std::uint32_t>(
        declared < 0 ? static_cast<std::int64_t>(facets.size()) : declared);
    out.append(reinterpret_cast<const char*>(&n), 4);
    for (const Facet& f : facets) {
        out.append(reinterpret_cast<const char*>(f.normal), 12);
        out.append(reinterpret_cast<const char*>(f.v), 36);
        out.append(2, '\0');
    }
    return out;
}

inline std::string number(float x, const char* format = "%.9g") {
    char buf[48];
    std::snprintf(buf, sizeof buf, format, static_cast<double>(x));
    return buf;
}

// The usual text layout, 8-bit, with "\n" line ends; numbers in the printf format given.
inline std::string text_stl(const std::vector<Facet>& facets, bool closing_line = true,
                            const char* format = "%.9g") {
    std::string out = "solid part\n";
    auto num = [format](float x) { return number(x, format); };
    for (const Facet& f : facets) {
        out += "  facet normal " + num(f.normal[0]) + " " + num(f.normal[1]) + " " +
               num(f.normal[2]) + "\n    outer loop\n";
        for (const auto& v : f.v)
            out += "      vertex " + num(v[0]) + " " + num(v[1]) + " " + num(v[2]) + "\n";
        out += "    endloop\n  endfacet\n";
    }
    if (closing_line) out += "endsolid part\n";
    return out;
}

// 8-bit text (ASCII, or UTF-8 that only holds ASCII where it matters) as UTF-16LE bytes.
inline std::string utf16le(const std::string& text, bool bom = false) {
    std::string out;
    if (bom) out += "\xFF\xFE";
    for (unsigned char c : text) {
        out.push_back(static_cast<char>(c));
        out.push_back('\0');
    }
    return out;
}

inline std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kelto-model-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Writes the bytes to a file of this folder and returns its absolute path.
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string p = (path_ / name).string();
        std::ofstream(p, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A flat grid of n x n unit squares at z = 0 from the origin, two facets each, facing +Z:
// 2 n^2 facets (n = 60: 7,200 facets, 518,400 bytes of facet buffer).
inline std::vector<Facet> square_grid(int n) {
    std::vector<Facet> out;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const float x = static_cast<float>(i), y = static_cast<float>(j);
            out.push_back({{0, 0, 1}, {{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}}});
            out.push_back({{0, 0, 1}, {{x, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}}});
        }
    return out;
}

// The closed box [lo, hi]: two facets per side, outward normals, sides in the order
// -X, +X, -Y, +Y, -Z, +Z (so facets 10 and 11 face +Z).
inline std::vector<Facet> box(std::array<float, 3> lo, std::array<float, 3> hi) {
    auto corner = [&](int bits) {
        return std::array<float, 3>{bits & 1 ? hi[0] : lo[0], bits & 2 ? hi[1] : lo[1], bits & 4 ? hi[2] : lo[2]};
    };
    struct Side { int c[4]; float n[3]; };
    const Side sides[] = {
        {{0, 4, 6, 2}, {-1, 0, 0}}, {{1, 3, 7, 5}, {1, 0, 0}}, {{0, 1, 5, 4}, {0, -1, 0}},
        {{2, 6, 7, 3}, {0, 1, 0}},  {{0, 2, 3, 1}, {0, 0, -1}}, {{4, 5, 7, 6}, {0, 0, 1}},
    };
    std::vector<Facet> out;
    for (const Side& s : sides) {
        const std::array<int, 3> halves[] = {{s.c[0], s.c[1], s.c[2]}, {s.c[0], s.c[2], s.c[3]}};
        for (const auto& tri : halves) {
            Facet f{};
            for (int k = 0; k < 3; ++k) {
                f.normal[k] = s.n[k];
                const auto p = corner(tri[static_cast<std::size_t>(k)]);
                for (int j = 0; j < 3; ++j) f.v[k][j] = p[static_cast<std::size_t>(j)];
            }
            out.push_back(f);
        }
    }
    return out;
}

}  // namespace kelto::test
