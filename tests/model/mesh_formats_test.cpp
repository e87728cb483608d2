// The OBJ, PLY, OFF and 3MF readers through the store's add-file path, the polygon split, the
// zip check, and the writers read back.
#include "mesh_fixtures.h"
#include "model/lib3mf_handles.h"
#include "model/mesh_formats.h"
#include "model/mesh_writers.h"
#include "model/output_file.h"
#include "model/threemf_reader.h"
#include "platform/ui.h"
#include "store_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace kelto::test {
namespace {

// Builds the box as OBJ text. The first three sides use 1-based indices with "/1/1" texture and
// normal references. The last three use negative indices k - 8, which count back from the end of
// the eight vertices: corner 0 becomes -8, the first vertex, and corner 7 becomes -1, the last.
std::string box_obj() {
    // Vertices, then normals and texture coordinates the reader passes over; the first three
    // sides with 1-based indices (and normal indices), the last three counted back from the end.
    std::string out = "# a box\nmtllib box.mtl\no box\n";
    for (int k = 0; k < 8; ++k) {
        const auto p = box_corner(k);
        out += "v " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
    }
    // One normal and one texture coordinate are written, so every "/1/1" reference in the first
    // three faces points at an existing entry.
    out += "vn 0 0 1\nvt 0.5 0.5\nusemtl steel\n";
    for (int s = 0; s < 6; ++s) {
        out += "f";
        // The choice between the two index styles is made per side, so one file has faces of both
        // kinds.
        for (const int k : BOX_QUADS[s]) out += s < 3 ? " " + std::to_string(k + 1) + "/1/1" : " " + std::to_string(k - 8);
        out += "\n";
    }
    return out;
}

// ASCII PLY with each side as one quad line "4 a b c d". The reader has to split each quad, so 6
// faces become 12 facets.
std::string box_ply_text() {
    std::string out = "ply\nformat ascii 1.0\ncomment a box\nelement vertex 8\nproperty float x\nproperty float y\n"
                      "property float z\nelement face 6\nproperty list uchar int vertex_indices\nend_header\n";
    for (int k = 0; k < 8; ++k) {
        const auto p = box_corner(k);
        out += std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
    }
    for (const auto& q : BOX_QUADS)
        out += "4 " + std::to_string(q[0]) + " " + std::to_string(q[1]) + " " + std::to_string(q[2]) + " " + std::to_string(q[3]) + "\n";
    return out;
}

// Little-endian with properties the reader skips around the ones it takes, and an element after
// the faces; big-endian with other widths for the coordinates and the lists.
std::string box_ply_binary(bool big) {
    // The first two header lines end in CR LF and the rest in LF, so the header parser must accept
    // both line endings in one file.
    std::string out = std::string("ply\r\nformat ") + (big ? "binary_big_endian" : "binary_little_endian") + " 1.0\r\n";
    if (big) {
        // Big-endian layout: 24 bytes per vertex (three doubles) and 18 bytes per face (a ushort
        // count of 4, then four uint32 indices).
        out += "element vertex 8\nproperty double x\nproperty double y\nproperty double z\n"
               "element face 6\nproperty list ushort uint vertex_index\nend_header\n";
    } else {
        // Little-endian layout: 26 bytes per vertex (confidence byte, x y z, nx, then a
        // uchar-counted list of two floats). A face is 27 bytes (int flags, the 17-byte index
        // list, a 6-byte int-counted short list). One 8-byte edge record follows the faces.
        out += "element vertex 8\nproperty uchar confidence\nproperty float x\nproperty float y\nproperty float z\n"
               "property float nx\nproperty list uchar float uv\nelement face 6\nproperty int flags\n"
               "property list uchar int vertex_indices\nproperty list int short texnumber\n"
               "element edge 1\nproperty int vertex1\nproperty int vertex2\nend_header\n";
    }
    for (int k = 0; k < 8; ++k) {
        const auto p = box_corner(k);
        if (big) {
            // Each float coordinate is widened to a double and written with its bytes reversed.
            for (const float c : p) put<double>(out, c, true);
        } else {
            // The confidence byte comes before x, so the reader must skip it to find the
            // coordinates.
            put<std::uint8_t>(out, 7);
            for (const float c : p) put<float>(out, c);
            put<float>(out, 0.5f);
            // The uv list has a count of 2 and then two floats; its length is known only from its
            // own count byte.
            put<std::uint8_t>(out, 2), put<float>(out, 0.25f), put<float>(out, 0.75f);
        }
    }
    for (const auto& q : BOX_QUADS) {
        if (big) {
            // The list count is a ushort here, not a uchar, so the reader must take the count
            // width from the header.
            put<std::uint16_t>(out, 4, true);
            for (const int k : q) put<std::uint32_t>(out, static_cast<std::uint32_t>(k), true);
        } else {
            // The int flags property comes before the index list and must be skipped.
            put<std::int32_t>(out, -1);
            put<std::uint8_t>(out, 4);
            for (const int k : q) put<std::int32_t>(out, k);
            // The texnumber list has an int count of 1 followed by one short; the reader must skip
            // it after taking the indices.
            put<std::int32_t>(out, 1), put<std::int16_t>(out, 3);
        }
    }
    // The edge element's single record (vertex1 0, vertex2 1) follows all faces; reading must stop
    // cleanly before it, or step over it.
    if (!big) put<std::int32_t>(out, 0), put<std::int32_t>(out, 1);
    return out;
}

// OFF with the COFF header: each vertex line carries four colour values after x y z. The count
// line declares 8 vertices, 6 faces and 12 edges, and a comment and a blank line come before it.
std::string box_off() {
    std::string out = "COFF\n# a box with colours\n\n8 6 12\n";
    for (int k = 0; k < 8; ++k) {
        const auto p = box_corner(k);
        out += std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + " 255 0 0 255\n";
    }
    // Face lines have doubled spaces, a trailing colour and a trailing comment; only the count and
    // four indices matter.
    for (const auto& q : BOX_QUADS)
        out += "4  " + std::to_string(q[0]) + " " + std::to_string(q[1]) + " " + std::to_string(q[2]) + " " +
               std::to_string(q[3]) + "  0.5 0.5 0.5  # a side\n";
    return out;
}

// Every facet's normal points out of the box it lies on: the winding came through.
void expect_outward_normals(const ModelStore& store, int file) {
    // The box is convex, so the vector from its centre to any facet's centroid points outward. A
    // correctly wound facet's normal must then have a positive dot product with that vector.
    const Vec3 centre = store.file_centre[static_cast<std::size_t>(file)];
    const std::int64_t first = store.first_facet(file);
    for (std::int32_t f = 0; f < store.facet_counts[static_cast<std::size_t>(file)]; ++f) {
        // Each corner takes 6 floats (position, then normal), so corner c's position starts at 6 *
        // c and the first corner's normal sits at 3..5.
        const float* facet = store.facets.data() + (first + f) * FLOATS_PER_FACET;
        float dot = 0, length = 0;
        for (int c = 0; c < 3; ++c) {
            const float mid = (facet[c] + facet[6 + c] + facet[12 + c]) / 3.0f;
            dot += (mid - centre[c]) * facet[3 + c];
            length += facet[3 + c] * facet[3 + c];
        }
        EXPECT_GT(dot, 0.0f) << "facet " << f;
        // The squared length of the first corner's normal must be 1, which checks that the reader
        // normalised it.
        EXPECT_NEAR(length, 1.0f, 1e-5f) << "facet " << f;
    }
}

// Every reader must produce 12 facets for the box, the same bounds, and outward normals. The 3MF
// cases also check transforms and components.
TEST_F(StoreTest, EveryFormatReadsTheBoxWithItsFacetsSizeAndWinding) {
    struct Case {
        std::string name, bytes;
        std::int32_t facets;
        Vec3 min, size;
    };
    // The two items place object 1 once as it is and once moved by 100 in x, since the last three
    // of the twelve numbers are the translation. That gives 24 facets spanning x from 0 to 110.
    const std::string twice = threemf_model("", "<item objectid=\"1\"/><item objectid=\"1\" transform=\"1 0 0 0 1 0 0 0 1 100 0 0\"/>");
    // Object 2 holds object 1 through a component scaled by 2, and its item moves it 5 up in z.
    // The result is min (0, 0, 5) and size (20, 40, 60) with 12 facets.
    const std::string nested = threemf_model(
        "<object id=\"2\" type=\"model\"><components><component objectid=\"1\" transform=\"2 0 0 0 2 0 0 0 2 0 0 0\"/>"
        "</components></object>",
        "<item objectid=\"2\" transform=\"1 0 0 0 1 0 0 0 1 0 0 5\"/>");
    const std::vector<Case> cases = {
        {"box.obj", box_obj(), 12, {0, 0, 0}, {10, 20, 30}},
        {"box-text.PLY", box_ply_text(), 12, {0, 0, 0}, {10, 20, 30}},
        {"box-le.ply", box_ply_binary(false), 12, {0, 0, 0}, {10, 20, 30}},
        {"box-be.ply", box_ply_binary(true), 12, {0, 0, 0}, {10, 20, 30}},
        {"box.off", box_off(), 12, {0, 0, 0}, {10, 20, 30}},
        {"twice.3mf", threemf_package(twice), 24, {0, 0, 0}, {110, 20, 30}},
        {"nested.3mf", threemf_package(nested), 12, {0, 0, 5}, {20, 40, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The new file's index is the count before adding, because add_file appends.
        const int file = store.file_count;
        ASSERT_TRUE(store.add_file(dir.write(c.name, c.bytes))) << (ui.messages.empty() ? "" : ui.messages.back());
        EXPECT_EQ(store.facet_counts[static_cast<std::size_t>(file)], c.facets);
        EXPECT_EQ(store.file_min[static_cast<std::size_t>(file)], c.min);
        EXPECT_EQ(store.file_size[static_cast<std::size_t>(file)], c.size);
        // The status line shows the facet count with thousands separators followed by two spaces.
        EXPECT_NE(ui.status_texts.back().find(format_thousands(c.facets) + "  facets"), std::string::npos);
        // twice.3mf is skipped because its centre (55, 10, 15) lies between the two boxes. The
        // first box's +x side at x = 10 would give a negative dot product despite being wound
        // correctly.
        if (c.name != "twice.3mf") expect_outward_normals(store, file);
    }
    // None of the formats may raise a message, not even a warning.
    EXPECT_TRUE(ui.messages.empty());
}

// Each broken file must make add_file throw a FileError whose text starts with the path and a
// fixed sentence and contains the case's cause. The store loaded before must not change.
TEST_F(StoreTest, ABrokenFileIsRefusedWithItsCauseAndTheStoreStaysAsItWas) {
    // 1000 zero bytes claiming deflate with a declared size of 2^40. That size is at least
    // 0xFFFFFFFF, so zip_file writes it in a ZIP64 extra field.
    ZipEntry bomb{"3D/3dmodel.model", std::string(1000, '\0'), std::uint64_t{1} << 40, 8};
    // Entities nest four deep, tenfold each time: d expands to 10,000 copies of a's ten
    // characters. The only cause checked is the "3MF: " prefix.
    const std::string laughs = threemf_model(
        "", "<item objectid=\"1\"/>",
        "<!DOCTYPE model [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>\n");
    // The header declares 100,000,000 vertices, which is 1.2 GB at 12 bytes each, but only 64
    // bytes follow. The file must be refused as cut short, not allocated up front.
    std::string lying = "ply\nformat binary_little_endian 1.0\nelement vertex 100000000\nproperty float x\nproperty float y\n"
                        "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n";
    lying += std::string(64, '\0');
    // Dropping 30 bytes removes the 8-byte edge record and 22 bytes of the last 27-byte face
    // record.
    const std::string binary = box_ply_binary(false);
    const struct {
        std::string name, bytes, cause;
    } cases[] = {
        {"index.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "範囲外"},
        {"zero.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "範囲外"},
        {"back.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -1 -2 -4\n", "範囲外"},
        {"points.obj", "v 0 0 0\nv 1 0 0\n", "面 (f) がありません"},
        {"points.ply", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\nproperty float z\nend_header\n1 2 3\n",
         "面 (face) の要素がありません"},
        {"lying.ply", lying, "途中で終わっています"},
        {"truncated.ply", binary.substr(0, binary.size() - 30), "途中で終わっています"},
        {"index.ply", replace_all(box_ply_text(), "4 0 4 6 2", "4 0 4 6 9"), "範囲外"},
        {"word.ply", replace_all(box_ply_text(), "end_header\n0", "end_header\nzero"), "数値ではありません"},
        {"negative.ply", replace_all(box_ply_text(), "4 0 4 6 2", "4 0 -4 6 2"), "整数ではありません"},
        {"format.ply", replace_all(box_ply_text(), "ascii", "binary_middle_endian"), "読めません"},
        {"header.ply", "ply\nformat ascii 1.0\nelement vertex 1\n", "end_header"},
        {"short.off", "OFF\n8 6 0\n0 0 0\n1 0 0\n", "途中で終わっています"},
        {"index.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 99\n", "範囲外"},
        {"binary.off", "OFF BINARY\n", "バイナリ"},
        {"plain.3mf", "solid not a package\n", "zip ファイルではありません"},
        {"bomb.3mf", zip_file({bomb}), "偽っています"},
        {"empty.3mf", threemf_package(threemf_model("", "")), "build item"},
        {"laughs.3mf", threemf_package(laughs), "3MF: "},
    };
    // A one-box STL is loaded first, so each refusal can be checked against a store that already
    // holds data.
    ASSERT_TRUE(store.add_file(dir.write("base.stl", binary_stl(box({0, 0, 0}, {1, 1, 1})))));
    // A copy of the facets, compared after each refusal to show nothing was appended or
    // overwritten.
    const std::vector<float> facets(store.facets.begin(), store.facets.end());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write(c.name, c.bytes);
        try {
            // These inputs are expected to throw; a plain false return also fails the test through
            // ADD_FAILURE.
            store.add_file(path);
            ADD_FAILURE() << "loaded";
        } catch (const FileError& e) {
            const std::string text = e.what();
            // rfind with position 0 only matches at the start, so this checks that the text begins
            // with the path, a newline and the fixed sentence up to its opening parenthesis.
            EXPECT_EQ(text.rfind(path + "\nこのファイルは読み込めません。(", 0), 0u) << text;
            EXPECT_NE(text.find(c.cause), std::string::npos) << text;
        }
        EXPECT_EQ(store.file_count, 1);
        EXPECT_EQ(store.total_facets, 12);
        EXPECT_TRUE(std::equal(facets.begin(), facets.end(), store.facets.begin(), store.facets.end()));
        expect_store_invariants(store);
    }
}

// A file of more than 100,000 facets must open the progress display once, labelled with the
// formatted count, report positions, and close it once.
TEST_F(StoreTest, ALargeMeshShowsTheLoadProgress) {
    // 100,001 triangles of one fan in a text OFF file.
    std::string off = "OFF\n100003 100001 0\n";
    // Vertex k sits at (k, k % 7, 0), so the fan's triangles mostly have area.
    for (int k = 0; k < 100003; ++k) off += std::to_string(k) + " " + std::to_string(k % 7) + " 0\n";
    // Triangle k is 0, k + 1, k + 2. The last one uses vertex 100,002, the last of the 100,003
    // declared.
    for (int k = 0; k < 100001; ++k) off += "3 0 " + std::to_string(k + 1) + " " + std::to_string(k + 2) + "\n";
    ASSERT_TRUE(store.add_file(dir.write("fan.off", off)));
    EXPECT_EQ(store.total_facets, 100001);
    EXPECT_EQ(ui.progress_shown, std::vector<std::string>{"100,001 facets"});
    EXPECT_EQ(ui.progress_closes, 1);
    EXPECT_FALSE(ui.progress_positions.empty());
}

// Twice the signed area of a polygon in the XY plane.
double shoelace(const std::vector<float>& p, const std::vector<std::uint32_t>& ring) {
    // Shoelace sum: positive for counter-clockwise rings. Example: the unit square (0,0), (1,0),
    // (1,1), (0,1) gives terms 0 + 1 + 1 + 0 = 2, twice its area of 1.
    double a = 0;
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const float* u = &p[ring[k] * 3];
        // The modulo closes the ring by pairing the last corner with the first.
        const float* v = &p[ring[(k + 1) % ring.size()] * 3];
        a += static_cast<double>(u[0]) * v[1] - static_cast<double>(v[0]) * u[1];
    }
    return a;
}

// Facets land in blocks: a run of triangles longer than a block, broken by a quad, with corners
// that are not finite numbers and a facet of no area. Each facet keeps its corners as listed,
// its normal is the unit normal of its winding (none for no area), and the file's bounds are
// those of its finite coordinates.
TEST_F(StoreTest, LandedFacetsKeepTheirCornersNormalsAndFiniteBounds) {
    // 60 scattered vertices; faces use indices 0..51 and the rest stay unused.
    std::vector<std::array<float, 3>> v;
    for (int k = 0; k < 60; ++k)
        v.push_back({float(k % 7) * 1.5f - 4.0f, float((k * 5) % 11) - 3.0f, float((k * 3) % 13) * 0.25f});
    // A NaN x on vertex 9, which three triangles share; their finite y and z still count toward
    // the bounds.
    v[9] = {std::nanf(""), 1, 2};
    v[31] = {5, -std::numeric_limits<float>::infinity(), 0};
    v[44] = {-0.0f, 200, -7};  // the farthest finite corner, on a facet deep in a block
    std::vector<std::vector<std::uint32_t>> faces;
    // 48 faces from k = 0..47: triangles of neighbouring vertices, except at k = 20 where a quad
    // takes the place of one triangle. With the degenerate face this gives 50 facets.
    for (std::uint32_t k = 0; k + 2 < 50; ++k) {
        if (k == 20) faces.push_back({20, 21, 23, 22});
        else faces.push_back({k, k + 1, k + 2});
    }
    // A repeated corner gives zero area, so its expected normal is (0, 0, 0).
    faces.push_back({50, 50, 51});  // no area
    std::string ply = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(v.size()) +
                      "\nproperty float x\nproperty float y\nproperty float z\nelement face " + std::to_string(faces.size()) +
                      "\nproperty list uchar int vertex_indices\nend_header\n";
    for (const auto& p : v) {
        // Non-finite values are written as the tokens nan, inf and -inf, which the ASCII reader
        // must accept as coordinates.
        for (float x : p) ply += (std::isnan(x) ? std::string("nan") : std::isinf(x) ? std::string(x < 0 ? "-inf" : "inf") : std::to_string(x)) + " ";
        ply += "\n";
    }
    std::vector<std::array<std::uint32_t, 3>> triangles;
    for (const auto& f : faces) {
        ply += std::to_string(f.size());
        for (std::uint32_t c : f) ply += " " + std::to_string(c);
        ply += "\n";
        std::vector<float> positions;
        for (const auto& p : v) positions.insert(positions.end(), p.begin(), p.end());
        std::vector<std::uint32_t> split;
        // The expected triangles come from the same split_polygon call the reader uses, so the
        // quad's diagonal matches whatever the split picks.
        split_polygon(positions.data(), f.data(), f.size(), split);  // the quad's split, as the reader makes it
        for (std::size_t k = 0; k < split.size(); k += 3) triangles.push_back({split[k], split[k + 1], split[k + 2]});
    }
    ASSERT_TRUE(store.add_file(dir.write("blocks.ply", ply)));
    ASSERT_EQ(store.facet_counts[0], static_cast<std::int32_t>(triangles.size()));

    // Bounds are gathered per axis from finite coordinates only. A corner with one non-finite axis
    // still adds its other axes.
    float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        SCOPED_TRACE("facet " + std::to_string(t));
        // File 0 starts at facet 0, so facet t sits at t times the facet stride.
        const float* facet = store.facets.data() + t * FLOATS_PER_FACET;
        bool finite = true;
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) {
                const float want = v[triangles[t][static_cast<std::size_t>(c)]][static_cast<std::size_t>(k)];
                const float got = facet[6 * c + k];
                // NaN never equals itself, so a NaN read back is accepted only where a NaN was
                // written.
                EXPECT_TRUE(got == want || (std::isnan(got) && std::isnan(want)));
                finite = finite && std::isfinite(want);
                if (std::isfinite(want)) lo[k] = std::min(lo[k], want), hi[k] = std::max(hi[k], want);
            }
        // Facets with any non-finite corner are skipped for the normal check; what their normal
        // holds is not tested here.
        if (!finite) continue;
        double e1[3], e2[3];
        // Edges are taken in double from the stored corners, so the expected normal follows the
        // winding as stored.
        for (int k = 0; k < 3; ++k) e1[k] = double(facet[6 + k]) - facet[k], e2[k] = double(facet[12 + k]) - facet[k];
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(facet[6 * c + 3 + k], length > 0 ? n[k] / length : 0.0, 1e-5);
    }
    for (int k = 0; k < 3; ++k) {
        // An exact match: the bounds must be exactly the extreme finite inputs, such as y = 200
        // from vertex 44.
        EXPECT_EQ(store.file_min[0][static_cast<std::size_t>(k)], lo[k]);
        EXPECT_EQ(store.file_max[0][static_cast<std::size_t>(k)], hi[k]);
    }
}

// For each polygon, split_polygon must give n - 2 triangles, each with the same turning sign as
// the whole (zero allowed), and their signed areas must sum to the polygon's.
TEST(SplitPolygon, CoversThePolygonWithTrianglesOfItsOwnTurn) {
    const struct {
        const char* name;
        std::vector<float> xy;  // corners in order
    } cases[] = {
        {"square", {0, 0, 1, 0, 1, 1, 0, 1}},
        {"L", {0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2}},
        {"L clockwise", {0, 0, 0, 2, 1, 2, 1, 1, 2, 1, 2, 0}},
        {"comb", {0, 0, 5, 0, 5, 3, 4, 3, 4, 1, 3, 1, 3, 3, 2, 3, 2, 1, 1, 1, 1, 3, 0, 3}},
        {"arrow, reflex first", {1, 1, 0, 2, 0, 0, 2, 0, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> positions;
        std::vector<std::uint32_t> ring;
        for (std::size_t k = 0; k < c.xy.size(); k += 2) {
            // Corners are placed at z = 0, so the XY shoelace measures the true signed area.
            positions.insert(positions.end(), {c.xy[k], c.xy[k + 1], 0.0f});
            ring.push_back(static_cast<std::uint32_t>(k / 2));
        }
        std::vector<std::uint32_t> out;
        split_polygon(positions.data(), ring.data(), ring.size(), out);
        // A polygon of n corners must split into exactly n - 2 triangles, three indices each.
        ASSERT_EQ(out.size(), (ring.size() - 2) * 3);
        const double whole = shoelace(positions, ring);
        double sum = 0;
        for (std::size_t t = 0; t < out.size(); t += 3) {
            const double part = shoelace(positions, {out[t], out[t + 1], out[t + 2]});
            // A triangle turning against the polygon would have a product below zero; it could
            // cover area outside a non-convex polygon.
            EXPECT_GE(part * whole, 0.0) << "triangle " << t / 3 << " turns the other way";
            sum += part;
        }
        // With every part turning the same way, areas summing to the whole means the triangles
        // cover the polygon without overlap.
        EXPECT_NEAR(sum, whole, 1e-9);
    }
}

// check_zip_sizes takes the package bytes and an amount of memory. It throws MeshFormatError when
// the declared uncompressed sizes exceed that memory or cannot match the compressed sizes, or when
// the package is cut short.
TEST(ZipSizes, TheDeclaredSizesMustFitTheMemoryAndTheCompressedSizes) {
    const std::string package = threemf_package(threemf_model("", "<item objectid=\"1\"/>"));
    // All entries are stored, so their declared sizes add up to less than the package itself.
    // Allowing only a quarter of the package must be too little.
    EXPECT_NO_THROW(check_zip_sizes(package, package.size()));
    EXPECT_THROW(check_zip_sizes(package, package.size() / 4), MeshFormatError);
    // Deflate's own ratio admits this one; the memory at hand does not.
    const std::string large = zip_file({{"a", std::string(2000, 'x'), 1'000'000, 8}});
    // 2,000 bytes claiming 1,000,000 after deflate pass with 2,000,000 bytes of memory, but fail
    // with 999,999, one byte under the declared size.
    EXPECT_NO_THROW(check_zip_sizes(large, 2'000'000));
    EXPECT_THROW(check_zip_sizes(large, 999'999), MeshFormatError);
    // A stored entry is not compressed, so a declared size of 100 for 1 byte of data must be
    // refused.
    EXPECT_THROW(check_zip_sizes(zip_file({{"a", "x", 100, 0}}), 1 << 20), MeshFormatError);  // stored yet larger
    std::string packed_lie = zip_file({{"a", std::string(100, 'x'), 200, 8}});
    // Offset 20 in the central directory record is the compressed size: signature 4, two versions
    // 2 each, flags 2, method 2, time and date 4, CRC 4. Writing 0x7FFFFFFF there claims far more
    // bytes than the file holds.
    packed_lie.replace(packed_lie.find("PK\x01\x02") + 20, 4, std::string("\xff\xff\xff\x7f", 4));  // compressed size
    EXPECT_THROW(check_zip_sizes(packed_lie, std::uint64_t{1} << 40), MeshFormatError);
    // Dropping 10 bytes cuts into the 22-byte end record, so the directory can no longer be found.
    EXPECT_THROW(check_zip_sizes(package.substr(0, package.size() - 10), 1 << 20), MeshFormatError);
    EXPECT_GT(zip_size_limit(), 0u);
}

// --- writers ----------------------------------------------------------------------------------

std::string read_file(const std::string& path) {
    // Reads in binary mode, so the bytes come back without line-ending translation.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each writer's output, read back into a fresh store, must give the same 12 facets: positions bit
// for bit, normals within 1e-6.
TEST_F(StoreTest, EveryWrittenFormatReadsBackAsTheSameFacets) {
    ASSERT_TRUE(store.add_file(dir.write("box.stl", binary_stl(box({-1, 2, 3}, {4, 7.5f, 9})))));
    // A view of the 12 stored facets without colours.
    const FacetView view{store.facets.data(), 12, nullptr};
    for (const char* name : {"out.stl", "out.ply", "out.obj", "out.3mf"}) {
        SCOPED_TRACE(name);
        const std::string path = (dir.path() / name).string();
        std::string error;
        // The format comes from the path's extension, and the whole byte string is written in one
        // call.
        ASSERT_TRUE(write_file_whole(path, mesh_file_bytes(export_format_of(path), view), error)) << error;
        RecordingUi other_ui;
        ModelStore other(other_ui);
        ASSERT_TRUE(other.add_file(path));
        ASSERT_EQ(other.total_facets, 12);
        EXPECT_EQ(other.file_min[0], store.file_min[0]);
        EXPECT_EQ(other.file_size[0], store.file_size[0]);
        for (std::size_t i = 0; i < store.facets.size(); ++i) {
            // Within each 6-float corner, the first three floats are the position and the rest the
            // normal.
            if (i % 6 < 3) EXPECT_EQ(other.facets[i], store.facets[i]) << "float " << i;  // positions, exactly
            else EXPECT_NEAR(other.facets[i], store.facets[i], 1e-6f) << "float " << i;   // normals
        }
    }
    // Five entries: box.stl and the four outputs. A leftover temporary file would raise the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 5);  // no temporary left
}

// Colours are given per corner, three per facet, with all three corners of a facet sharing one
// colour. PLY must write them per face and 3MF per triangle, scaled to 0..255.
TEST(MeshWriters, PlyAndThreemfCarryAColourPerFacet) {
    const std::vector<Facet> facets = box({0, 0, 0}, {1, 1, 1});
    std::vector<float> floats, colours;
    for (std::size_t f = 0; f < facets.size(); ++f) {
        for (int v = 0; v < 3; ++v) {
            floats.insert(floats.end(), std::begin(facets[f].v[v]), std::end(facets[f].v[v]));
            floats.insert(floats.end(), std::begin(facets[f].normal), std::end(facets[f].normal));
            // Red rises from 0 at facet 0 to 1 at facet 11 and green falls, so every facet has a
            // different colour.
            colours.insert(colours.end(), {static_cast<float>(f) / 11.0f, 1.0f - static_cast<float>(f) / 11.0f, 0.5f});
        }
    }
    const FacetView view{floats.data(), facets.size(), colours.data()};
    const auto expected = [&](std::size_t f) {
        // The colour is read from the facet's first corner (9 floats per facet). Blue 0.5 * 255 =
        // 127.5 rounds to 128.
        return std::array<int, 3>{static_cast<int>(std::lround(colours[f * 9] * 255)),
                                  static_cast<int>(std::lround(colours[f * 9 + 1] * 255)), 128};
    };

    // PLY: 8 shared vertices, then per face the count, three indices and red, green, blue.
    const std::string ply = mesh_file_bytes(ExportFormat::ply, view);
    // 11 is the length of "end_header\n", so body is the offset of the first binary vertex.
    const std::size_t body = ply.find("end_header\n") + 11;
    ASSERT_NE(ply.find("element vertex 8\n"), std::string::npos);
    ASSERT_NE(ply.find("property uchar red\nproperty uchar green\nproperty uchar blue\n"), std::string::npos);
    // 8 shared vertices of three floats (12 bytes each), then 12 faces of 16 bytes: a count byte,
    // three 4-byte indices and three colour bytes.
    ASSERT_EQ(ply.size(), body + 8 * 12 + 12 * 16);
    for (std::size_t f = 0; f < 12; ++f) {
        // Offset 13 skips the count byte and the three indices to reach red.
        const std::size_t at = body + 8 * 12 + f * 16 + 13;
        const std::array<int, 3> rgb = {static_cast<unsigned char>(ply[at]), static_cast<unsigned char>(ply[at + 1]),
                                        static_cast<unsigned char>(ply[at + 2])};
        EXPECT_EQ(rgb, expected(f)) << "face " << f;
    }

    // 3MF: read back through lib3mf, one colour per triangle.
    std::string package = mesh_file_bytes(ExportFormat::threemf, view);
    Lib3mfHandle model, reader, items, item, object;
    ASSERT_EQ(NMR::lib3mf_createmodel(model.out()), LIB3MF_OK);
    ASSERT_EQ(NMR::lib3mf_model_queryreader(model.get(), "3mf", reader.out()), LIB3MF_OK);
    ASSERT_EQ(NMR::lib3mf_reader_readfrombuffer(reader.get(), reinterpret_cast<BYTE*>(package.data()), package.size()), LIB3MF_OK);
    ASSERT_EQ(NMR::lib3mf_model_getbuilditems(model.get(), items.out()), LIB3MF_OK);
    BOOL more = false;
    // The first move places the iterator on the first build item; more must be true for the
    // package to hold one.
    ASSERT_EQ(NMR::lib3mf_builditemiterator_movenext(items.get(), &more), LIB3MF_OK);
    ASSERT_TRUE(more);
    ASSERT_EQ(NMR::lib3mf_builditemiterator_getcurrent(items.get(), item.out()), LIB3MF_OK);
    ASSERT_EQ(NMR::lib3mf_builditem_getobjectresource(item.get(), object.out()), LIB3MF_OK);
    Lib3mfHandle properties;
    // The property handler gives access to per-triangle colours.
    ASSERT_EQ(NMR::lib3mf_meshobject_createpropertyhandler(object.get(), properties.out()), LIB3MF_OK);
    for (DWORD f = 0; f < 12; ++f) {
        NMR::MODELMESH_TRIANGLECOLOR_SRGB corners{};
        // Each triangle's three corner colours must all equal the facet's expected colour.
        ASSERT_EQ(NMR::lib3mf_propertyhandler_getcolor(properties.get(), f, &corners), LIB3MF_OK);
        for (const NMR::MODELMESHCOLOR_SRGB& c : corners.m_Colors)
            EXPECT_EQ((std::array<int, 3>{c.m_Red, c.m_Green, c.m_Blue}), expected(f)) << "triangle " << f;
    }
}

TEST(MeshWriters, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const std::string path = dir.write("kept.ply", "old");
    std::string error;
    // The parent directory does not exist, so the write fails and fills in the error text.
    EXPECT_FALSE(write_file_whole((dir.path() / "missing" / "x.ply").string(), "new", error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(write_file_whole(path, "new", error)) << error;
    EXPECT_EQ(read_file(path), "new");
    // same_file sees the path through "." as the same file, and a path with no file behind it as a
    // different one.
    EXPECT_TRUE(same_file(path, (dir.path() / "." / "kept.ply").string()));
    EXPECT_FALSE(same_file(path, (dir.path() / "other.ply").string()));
    // After both writes only kept.ply remains, so neither the failed nor the successful write left
    // a temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(MeshFormat, TheExtensionChoosesTheReader) {
    // The extension is matched regardless of case and regardless of the directory part.
    EXPECT_EQ(mesh_format_of("/a/b.OBJ"), MeshFormat::obj);
    EXPECT_EQ(mesh_format_of("b.ply"), MeshFormat::ply);
    EXPECT_EQ(mesh_format_of("b.Off"), MeshFormat::off);
    EXPECT_EQ(mesh_format_of("b.3mf"), MeshFormat::threemf);
    EXPECT_EQ(mesh_format_of("b.stl"), MeshFormat::stl);
    // The ".ply" in a directory name does not count. The file "part" has no extension, and such
    // paths fall back to STL.
    EXPECT_EQ(mesh_format_of("/a.ply/part"), MeshFormat::stl);
    // A name that is only ".ply" also falls back to STL.
    EXPECT_EQ(mesh_format_of(".ply"), MeshFormat::stl);
    EXPECT_TRUE(has_mesh_extension("x.3MF"));
    EXPECT_FALSE(has_mesh_extension("x.png"));
    EXPECT_EQ(export_format_of("x.Ply"), ExportFormat::ply);
    // OFF can be read but not written, so its export format is none.
    EXPECT_EQ(export_format_of("x.off"), ExportFormat::none);
}

}  // namespace
}  // namespace kelto::test
