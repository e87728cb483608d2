/*
 * Builds a SectionDrawing from each loaded file's outline and turns it into SVG or DXF text, then
 * writes that text through write_file_whole. section_drawing makes one layer per file, with a
 * name, a title, a palette colour and the joined outline. svg_text finds the finite extent of all
 * points to size the viewBox, then writes one group per layer. dxf_text has the dxflib writer fill
 * a file in a private scratch folder and reads that file back into a string, since DL_Dxf::out
 * takes a path. write_section_drawing picks the writer by the path's extension; any other ending
 * writes nothing and sets `error`.
 */
#include "scene/section_drawing.h"

#include "model/output_file.h"
#include "model/printable_text.h"

#include <dl_codes.h>
#include <dl_dxf.h>
#include <dl_writer_ascii.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <system_error>

namespace kelto {
namespace {

// Indexed by the section axis. Callers map any axis outside 1..3 to index 0, whose name is empty.
constexpr const char* PLANE_NAME[] = {"", "XY", "YZ", "ZX"};

// Shortest text that reads back as the same float (the points are welded float coordinates).
std::string number(double x) {
    char buf[32];
    // Without a precision, to_chars gives the shortest form that reads back as the same float,
    // with no locale: 12.5 gives "12.5", not "12.500000". 32 bytes is more than any float needs.
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(x));
    return std::string(buf, r.ptr);
}

// Gives index + 1, then "_" and the stem, where every byte that is not an ASCII letter, digit, '-'
// or '_' becomes '_'. For example, index 0 and "/parts/my bracket.stl" give "1_my_bracket". An
// empty stem gives just "1". The number keeps names unique when two files share a stem.
std::string layer_name(int index, const std::string& path) {
    std::string stem = std::filesystem::path(path).stem().string();
    for (char& c : stem) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                           c == '_';
        if (!plain) c = '_';
    }
    return std::to_string(index + 1) + (stem.empty() ? "" : "_" + stem);
}

std::string hex_colour(const ModelStore::Rgba& c) {
    char buf[8];
    // Masking each channel to one byte keeps it to two hex digits, so "#rrggbb" plus the
    // terminator fits the 8-byte buffer.
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r & 0xff, c.g & 0xff, c.b & 0xff);
    return buf;
}

// The nearest of the 255 indexed DXF colours, for readers that ignore true colour.
int nearest_indexed_colour(const ModelStore::Rgba& c) {
    // Index 7 is only a fallback: the first entry tried already beats 1e9 for in-range channels.
    // The strict < keeps the lower index on a tie, and index 0 is never tried.
    int best = 7;
    double best_d = 1e9;
    for (int i = 1; i < 256; ++i) {
        const double dr = dxfColors[i][0] * 255.0 - c.r, dg = dxfColors[i][1] * 255.0 - c.g,
                     db = dxfColors[i][2] * 255.0 - c.b;
        const double d = dr * dr + dg * dg + db * db;
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

struct Extent {
    double lo_u = 0, lo_v = 0, hi_u = 0, hi_v = 0;
    bool empty = true;
};

// Non-finite points are skipped. The first finite point seeds the box, so `empty` stays true only
// when no finite point exists and the bounds then stay 0.
Extent extent_of(const SectionDrawing& d) {
    Extent e;
    for (const DrawingLayer& layer : d.layers)
        for (const Polyline& line : layer.outline)
            for (const PlanePoint& p : line.points) {
                if (!std::isfinite(p.u) || !std::isfinite(p.v)) continue;
                if (e.empty) {
                    e = {p.u, p.v, p.u, p.v, false};
                    continue;
                }
                e.lo_u = std::min(e.lo_u, p.u);
                e.lo_v = std::min(e.lo_v, p.v);
                e.hi_u = std::max(e.hi_u, p.u);
                e.hi_v = std::max(e.hi_v, p.v);
            }
    return e;
}

// A private temporary folder, removed with the object.
class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp replaces the XXXXXX in place, which is why it gets the string's own buffer. On
        // failure path_ stays empty, and dxf_text checks for that.
        std::string pattern = (std::filesystem::temp_directory_path() / "kelto-drawing-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing. An empty path (no folder
        // made) removes nothing.
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // Copying is deleted because two copies would each remove the same folder.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The DXF text: header, the line types and one layer per file, then each file's polylines
// (LWPOLYLINE, closed flag for loops) on its layer.
bool dxf_text(const SectionDrawing& d, std::string& text, std::string& error) {
    ScratchDir scratch;
    if (scratch.path().empty()) {
        error = "no temporary folder";
        return false;
    }
    const std::string file = (scratch.path() / "section.dxf").string();
    DL_Dxf dxf;
    // The writer is owned by dw and closed at the end. A null writer or a failed open stops before
    // any section is written.
    std::unique_ptr<DL_WriterA> dw(dxf.out(file.c_str(), DL_Codes::AC1015));
    if (!dw || dw->openFailed()) {
        error = "cannot write a temporary file";
        return false;
    }
    dxf.writeHeader(*dw);
    dw->sectionEnd();
    dw->sectionTables();
    dxf.writeVPort(*dw);
    // The count given to each table header matches the entries written after it: three line types
    // here.
    dw->tableLinetypes(3);
    dxf.writeLinetype(*dw, DL_LinetypeData("BYBLOCK", "BYBLOCK", 0, 0, 0.0));
    dxf.writeLinetype(*dw, DL_LinetypeData("BYLAYER", "BYLAYER", 0, 0, 0.0));
    dxf.writeLinetype(*dw, DL_LinetypeData("CONTINUOUS", "Continuous", 0, 0, 0.0));
    dw->tableEnd();
    // One layer per file plus layer "0", which is written next with colour 7.
    dw->tableLayers(static_cast<int>(d.layers.size()) + 1);
    dxf.writeLayer(*dw, DL_LayerData("0", 0), DL_Attributes("", 7, -1, 100, "CONTINUOUS"));
    for (const DrawingLayer& layer : d.layers) {
        // Packs the true colour as 0xRRGGBB: (255, 128, 0) gives 0xFF8000. The nearest indexed
        // colour goes beside it for readers without true colour.
        const int rgb = (layer.colour.r & 0xff) << 16 | (layer.colour.g & 0xff) << 8 | (layer.colour.b & 0xff);
        dxf.writeLayer(*dw, DL_LayerData(layer.name, 0),
                       DL_Attributes("", nearest_indexed_colour(layer.colour), rgb, 100, "CONTINUOUS"));
    }
    dw->tableEnd();
    dw->tableStyle(1);
    dxf.writeStyle(*dw, DL_StyleData("standard", 0, 2.5, 1.0, 0.0, 0, 2.5, "txt", ""));
    dw->tableEnd();
    dxf.writeView(*dw);
    dxf.writeUcs(*dw);
    dw->tableAppid(1);
    dxf.writeAppid(*dw, "ACAD");
    dw->tableEnd();
    dxf.writeDimStyle(*dw, 1, 1, 1, 1, 1);
    dxf.writeBlockRecord(*dw);
    dw->tableEnd();
    dw->sectionEnd();
    dw->sectionBlocks();
    // The model and paper space blocks are written empty; the geometry goes in the entities
    // section.
    for (const char* block : {"*Model_Space", "*Paper_Space", "*Paper_Space0"}) {
        dxf.writeBlock(*dw, DL_BlockData(block, 0, 0.0, 0.0, 0.0));
        dxf.writeEndBlock(*dw, block);
    }
    dw->sectionEnd();
    dw->sectionEntities();
    for (const DrawingLayer& layer : d.layers) {
        // Colour 256: by layer.
        const DL_Attributes on_layer(layer.name, 256, -1, -1, "BYLAYER");
        for (const Polyline& line : layer.outline) {
            const auto n = static_cast<int>(line.points.size());
            // The point count comes first and a closed loop gets flag 1. The loop's first point is
            // not repeated at its end.
            dxf.writePolyline(*dw, DL_PolylineData(n, 0, 0, line.closed ? 1 : 0), on_layer);
            for (const PlanePoint& p : line.points) dxf.writeVertex(*dw, DL_VertexData(p.u, p.v, 0.0, 0.0));
            dxf.writePolylineEnd(*dw);
        }
    }
    dw->sectionEnd();
    dxf.writeObjects(*dw);
    dxf.writeObjectsEnd(*dw);
    dw->dxfEOF();
    // The writer is closed before the read so that all of its output is in the file.
    dw->close();
    std::ifstream in(file, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reading to the end sets eof, so only a failure other than eof counts as an error.
    if (!in.good() && !in.eof()) {
        error = "cannot read the temporary file back";
        return false;
    }
    return true;
}

}  // namespace

DrawingFormat drawing_format(std::string_view path) {
    std::string ext(std::filesystem::path(path).extension().string());
    // Lowercases ASCII letters only, so "Part.DXF" selects dxf. "a.svg.bak" has the extension
    // ".bak" and gives none.
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (ext == ".svg") return DrawingFormat::svg;
    if (ext == ".dxf") return DrawingFormat::dxf;
    return DrawingFormat::none;
}

SectionDrawing section_drawing(const ModelStore& store, const SectionResult& section, std::int32_t axis, float position) {
    SectionDrawing d;
    d.axis = axis;
    d.position = position;
    for (int i = 0; i < store.file_count; ++i) {
        const auto f = static_cast<std::size_t>(i);
        // Palette colours repeat every 8 files: the file at index 8 takes the colour of index 0.
        d.layers.push_back({layer_name(i, store.file_paths[f]), store.file_paths[f], store.model_palette[f % 8],
                            file_outline(store, section, i, axis)});
    }
    return d;
}

std::string svg_text(const SectionDrawing& d) {
    const Extent e = extent_of(d);
    // A margin of 2 % of the larger side (1 unit around a single point), so that a flat outline
    // still spans an area and no stroke touches the border.
    const double larger = std::max(e.hi_u - e.lo_u, e.hi_v - e.lo_v);
    // For an outline 100 by 40, larger is 100, the margin is 2, and w, h are 104, 44. A single
    // point gets margin 1 and a 2-by-2 view. With no finite point the extent stays zero, giving a
    // 1-by-1 view.
    const double margin = e.empty ? 0.5 : larger > 0.0 ? 0.02 * larger : 1.0;
    const double w = e.hi_u - e.lo_u + 2 * margin, h = e.hi_v - e.lo_v + 2 * margin;
    // Strokes in model units, thin beside the outline (a hairline in every reader, also those
    // that ignore non-scaling strokes).
    const double stroke = SVG_STROKE_SHARE * std::max(w, h);
    // Clamps the axis before PLANE_NAME is indexed, so an unknown axis writes an empty plane name.
    const int axis = d.axis >= 1 && d.axis <= 3 ? d.axis : 0;
    std::ostringstream s;
    // The picture is flipped so that v points up: y = -v, and the viewBox starts above hi_v.
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << number(w) << "mm\" height=\""
      << number(h) << "mm\" viewBox=\"" << number(e.lo_u - margin) << ' ' << number(-e.hi_v - margin) << ' '
      << number(w) << ' ' << number(h) << "\">\n"
      << "<title>section " << PLANE_NAME[axis] << " at " << number(d.position) << "</title>\n"
      << "<g transform=\"scale(1,-1)\" fill=\"none\" stroke-width=\"" << number(stroke)
      << "\" stroke-linejoin=\"round\">\n";
    for (const DrawingLayer& layer : d.layers) {
        // The path in the title may hold XML-special characters, so both name and title are
        // escaped.
        s << "<g id=\"" << xml_escaped(layer.name) << "\" stroke=\"" << hex_colour(layer.colour) << "\">\n"
          << "<title>" << xml_escaped(layer.title) << "</title>\n";
        for (const Polyline& line : layer.outline) {
            // A polygon joins its last point to its first, which matches a closed Polyline that
            // does not repeat its first point.
            s << (line.closed ? "<polygon" : "<polyline") << " points=\"";
            for (std::size_t k = 0; k < line.points.size(); ++k)
                s << (k ? " " : "") << number(line.points[k].u) << ',' << number(line.points[k].v);
            s << "\"/>\n";
        }
        s << "</g>\n";
    }
    s << "</g>\n</svg>\n";
    return s.str();
}

std::string proposed_drawing_name(const std::string& part_path, std::int32_t axis, float position) {
    std::string stem = std::filesystem::path(part_path).stem().string();
    if (stem.empty()) stem = "section";
    char pos[48];
    // Three decimals, without the locale's decimal mark.
    const auto r = std::to_chars(pos, pos + sizeof pos, static_cast<double>(position), std::chars_format::fixed, 3);
    // For example, "bracket.stl", axis 1 and 12.5 give "bracket_XY_12.500.svg". An axis outside
    // 1..3 gives "bracket__12.500.svg".
    return stem + "_" + PLANE_NAME[axis >= 1 && axis <= 3 ? axis : 0] + "_" + std::string(pos, r.ptr) + ".svg";
}

bool write_dxf(const SectionDrawing& drawing, const std::string& path, std::string& error) {
    std::string text;
    // The text is built in memory first, so a failure there stops before write_file_whole touches
    // the path.
    return dxf_text(drawing, text, error) && write_file_whole(path, text, error);
}

bool write_section_drawing(const SectionDrawing& drawing, const std::string& path, std::string& error) {
    switch (drawing_format(path)) {
        case DrawingFormat::svg: return write_file_whole(path, svg_text(drawing), error);
        case DrawingFormat::dxf: return write_dxf(drawing, path, error);
        default: error = "the file name ends neither in .svg nor in .dxf"; return false;
    }
}

}  // namespace kelto
