// Section drawings written as SVG and DXF and read back: a cut box is one loop, a box with a
// hole two, each file on its own layer in its palette colour, in the plane's axes.
#include "scene/analyses.h"
#include "scene/section.h"
#include "scene/section_drawing.h"
#include "tests/model/stl_fixtures.h"

#include "model/model_store.h"
#include "platform/recording_ui.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kelto {
namespace {

// What a reader finds in a drawing: per layer its colour and polylines.
struct ReadLayer {
    std::string colour;  // "#rrggbb"
    std::vector<Polyline> lines;
};
using ReadDrawing = std::map<std::string, ReadLayer>;

std::vector<PlanePoint> parse_points(const QString& text) {
    std::vector<PlanePoint> points;
    for (const QString& pair : text.split(' ', Qt::SkipEmptyParts)) {
        const QStringList uv = pair.split(',');
        points.push_back({uv.value(0).toDouble(), uv.value(1).toDouble()});
    }
    return points;
}

// Groups with an id directly inside the flipping group are layers; polygons and polylines
// inside them are loops and chains.
ReadDrawing read_svg(const std::string& path) {
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    ReadDrawing d;
    std::string layer;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        const auto attrs = xml.attributes();
        if (xml.name() == u"g" && attrs.hasAttribute("id")) {
            layer = attrs.value("id").toString().toStdString();
            d[layer].colour = attrs.value("stroke").toString().toStdString();
        } else if (xml.name() == u"polygon" || xml.name() == u"polyline") {
            d[layer].lines.push_back({parse_points(attrs.value("points").toString()), xml.name() == u"polygon"});
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return d;
}

class DxfReader : public DL_CreationAdapter {
public:
    ReadDrawing d;
    void addLayer(const DL_LayerData& data) override {
        if (data.name == "0") return;
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%06x", getAttributes().getColor24());
        d[data.name].colour = hex;
    }
    void addPolyline(const DL_PolylineData& data) override {
        d[getAttributes().getLayer()].lines.push_back({{}, (data.flags & 1) != 0});
        current_ = &d[getAttributes().getLayer()].lines.back();
    }
    void addVertex(const DL_VertexData& data) override {
        if (current_) current_->points.push_back({data.x, data.y});
    }

private:
    Polyline* current_ = nullptr;
};

ReadDrawing read_dxf(const std::string& path) {
    DxfReader reader;
    DL_Dxf dxf;
    EXPECT_TRUE(dxf.in(path, &reader));
    return reader.d;
}

// A box [20, 30] x [0, 10] x [0, 10] with a square hole [23, 27] x [3, 7] through it along z.
std::vector<test::Facet> box_with_hole() {
    std::vector<test::Facet> f = test::box({20, 0, 0}, {30, 10, 10});
    const std::vector<test::Facet> inner = test::box({23, 3, 0}, {27, 7, 10});
    f.insert(f.end(), inner.begin(), inner.begin() + 8);  // the four walls, no lids
    return f;
}

struct TwoFiles {
    test::TempDir dir;
    RecordingUi ui;
    ModelStore store{ui};
    Analyses analyses;
    TwoFiles() {
        EXPECT_TRUE(store.add_file(dir.write("box.stl", test::binary_stl(test::box({0, 0, 0}, {10, 10, 10})))));
        EXPECT_TRUE(store.add_file(dir.write("hole.stl", test::binary_stl(box_with_hole()))));
    }
};

TEST(SectionDrawing, WrittenSvgAndDxfReadBackAsTheJoinedOutline) {
    TwoFiles t;
    compute_section(t.store, t.analyses.section, SECTION_XY, 5.0f);
    const SectionDrawing drawing = section_drawing(t.store, t.analyses.section, SECTION_XY, 5.0f);
    for (const char* name : {"cut.svg", "cut.DXF"}) {
        SCOPED_TRACE(name);
        const std::string path = (t.dir.path() / name).string();
        std::string error;
        ASSERT_TRUE(write_section_drawing(drawing, path, error)) << error;
        const ReadDrawing d = drawing_format(path) == DrawingFormat::svg ? read_svg(path) : read_dxf(path);
        ASSERT_EQ(d.size(), 2u);
        ASSERT_EQ(d.count("1_box"), 1u);
        ASSERT_EQ(d.count("2_hole"), 1u);
        EXPECT_EQ(d.at("1_box").colour, "#5890d8");  // palette entries 0 and 1
        EXPECT_EQ(d.at("2_hole").colour, "#d67030");

        const OutlineMeasures box = measure_outline(d.at("1_box").lines);
        EXPECT_EQ(box.loops, 1);
        EXPECT_EQ(box.chains, 0);
        EXPECT_DOUBLE_EQ(box.area, 100.0);
        EXPECT_DOUBLE_EQ(box.perimeter, 40.0);
        for (const PlanePoint& p : d.at("1_box").lines[0].points)
            EXPECT_TRUE(p.u == 0 || p.u == 10 || p.v == 0 || p.v == 10) << p.u << ", " << p.v;

        const OutlineMeasures hole = measure_outline(d.at("2_hole").lines);
        EXPECT_EQ(hole.loops, 2);
        EXPECT_EQ(hole.chains, 0);
        EXPECT_DOUBLE_EQ(hole.area, 84.0);
        EXPECT_DOUBLE_EQ(hole.perimeter, 56.0);
    }
}

TEST(SectionDrawing, PlaneAxesAndOpenChainsSurviveTheRoundTrip) {
    // A single facet standing in the ZX plane's way: its cut is one open chain, drawn in (z, x).
    test::TempDir dir;
    RecordingUi ui;
    ModelStore store(ui);
    Analyses analyses;
    const test::Facet f{{0, 1, 0}, {{1, -1, 2}, {5, 1, 2}, {1, 1, 8}}};
    ASSERT_TRUE(store.add_file(dir.write("wing.stl", test::binary_stl({f}))));
    compute_section(store, analyses.section, SECTION_ZX, 0.0f);
    const SectionDrawing drawing = section_drawing(store, analyses.section, SECTION_ZX, 0.0f);
    for (const char* name : {"wing.svg", "wing.dxf"}) {
        SCOPED_TRACE(name);
        const std::string path = (dir.path() / name).string();
        std::string error;
        ASSERT_TRUE(write_section_drawing(drawing, path, error)) << error;
        const ReadDrawing d = drawing_format(path) == DrawingFormat::svg ? read_svg(path) : read_dxf(path);
        ASSERT_EQ(d.count("1_wing"), 1u);
        const auto& lines = d.at("1_wing").lines;
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_FALSE(lines[0].closed);
        ASSERT_EQ(lines[0].points.size(), 2u);
        // The edges cross y = 0 at (x, z) = (3, 2) and (1, 5); u is z, v is x.
        std::vector<std::pair<double, double>> got;
        for (const PlanePoint& p : lines[0].points) got.emplace_back(p.u, p.v);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, (std::vector<std::pair<double, double>>{{2, 3}, {5, 1}}));
    }
}

TEST(SectionDrawing, FormatByExtensionAndFailuresLeaveNoFile) {
    const std::pair<const char*, DrawingFormat> names[] = {
        {"a.svg", DrawingFormat::svg}, {"/x/B.SVG", DrawingFormat::svg}, {"c.dxf", DrawingFormat::dxf},
        {"d.Dxf", DrawingFormat::dxf}, {"e.png", DrawingFormat::none},   {"svg", DrawingFormat::none},
        {"f.svg.txt", DrawingFormat::none}, {"", DrawingFormat::none},
    };
    for (const auto& [name, format] : names) EXPECT_EQ(drawing_format(name), format) << name;

    TwoFiles t;
    compute_section(t.store, t.analyses.section, SECTION_XY, 5.0f);
    const SectionDrawing drawing = section_drawing(t.store, t.analyses.section, SECTION_XY, 5.0f);
    for (const char* name : {"no-such-folder/cut.svg", "no-such-folder/cut.dxf", "cut.png"}) {
        const auto path = t.dir.path() / name;
        std::string error;
        EXPECT_FALSE(write_section_drawing(drawing, path.string(), error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        EXPECT_FALSE(std::filesystem::exists(path)) << name;
    }
}

// A file name with control characters and bytes that are no UTF-8 keeps the SVG well formed:
// they are written as "\xNN" in the layer's title.
TEST(SectionDrawing, FileNamesWithControlCharactersKeepTheSvgWellFormed) {
    test::TempDir dir;
    RecordingUi ui;
    ModelStore store(ui);
    Analyses analyses;
    ASSERT_TRUE(store.add_file(dir.write("bad\x1b[1m\n\x01\xff.stl", test::binary_stl(test::box({0, 0, 0}, {10, 10, 10})))));
    compute_section(store, analyses.section, SECTION_XY, 5.0f);
    const std::string path = (dir.path() / "cut.svg").string();
    std::string error;
    ASSERT_TRUE(write_section_drawing(section_drawing(store, analyses.section, SECTION_XY, 5.0f), path, error)) << error;
    const ReadDrawing d = read_svg(path);  // fails on a malformed document
    EXPECT_EQ(d.size(), 1u);
    const std::string svg = svg_text(section_drawing(store, analyses.section, SECTION_XY, 5.0f));
    EXPECT_NE(svg.find("bad\\x1B[1m\\x0A\\x01\\xFF.stl</title>"), std::string::npos) << svg;
}

// Strokes thin in model units: a reader that ignores non-scaling strokes still draws lines, not
// bars a unit wide. The save dialog's proposal names the part, the plane and the position.
TEST(SectionDrawing, SvgStrokesAreThinInModelUnitsAndTheNameIsProposed) {
    TwoFiles t;
    compute_section(t.store, t.analyses.section, SECTION_XY, 5.0f);
    const std::string svg = svg_text(section_drawing(t.store, t.analyses.section, SECTION_XY, 5.0f));
    EXPECT_EQ(svg.find("vector-effect"), std::string::npos);
    const std::size_t at = svg.find("stroke-width=\"");
    ASSERT_NE(at, std::string::npos) << svg;
    const double width = std::strtod(svg.c_str() + at + 14, nullptr);
    // The drawing is 31.2 units wide (the two files and a margin): a fifth of a percent of it.
    EXPECT_NEAR(width, SVG_STROKE_SHARE * 31.2, 1e-6) << svg;

    const std::pair<std::string, std::string> names[] = {
        {proposed_drawing_name("/parts/bracket.stl", SECTION_XY, 12.5f), "bracket_XY_12.500.svg"},
        {proposed_drawing_name("/p/sample-part.stl", SECTION_ZX, -0.25f), "sample-part_ZX_-0.250.svg"},
        {proposed_drawing_name("", SECTION_YZ, 3.0f), "section_YZ_3.000.svg"},
    };
    for (const auto& [got, want] : names) EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace kelto
