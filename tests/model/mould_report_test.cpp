// The thickness and projected-area reports of `kelto --thickness LIMIT` and
// `kelto --draft AXIS --projected-area`: their lines alone and after --info's status lines, the
// JSON document's figures, and an open part's unmeasured share.
#include "app/info_command.h"
#include "model/model_store.h"
#include "stl_fixtures.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kelto::test {
namespace {

struct ReportRun {
    int exit_code;
    std::string out, err;
};

ReportRun run(const Options& options) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int code = run_info(options);
    return {code, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
}

struct Parts {
    TempDir dir;
    // A 20 x 10 x 2 plate; a 20 x 10 box above it, over a quarter of it; one facet alone.
    std::string plate = dir.write("plate.stl", binary_stl(box({0, 0, 0}, {20, 10, 2})));
    std::string block = dir.write("block.stl", binary_stl(box({10, 5, 5}, {30, 15, 8})));
    std::string facet = dir.write("facet.stl", binary_stl({facet_between(0, 0, 0, 10, 20, 30)}));
};

TEST(MouldReports, ThicknessLinesPerFileWithTheUnmeasuredShareOfAnOpenPart) {
    Parts p;
    Options o;
    o.thickness_limit = 3.0;
    o.files = {p.plate, p.facet};
    const ReportRun alone = run(o);
    // The plate: 400 of its 520 area units are the large faces, 2 thick; its ends look 20
    // across, its sides 10. The facet alone is open: every ray leaves it.
    EXPECT_EQ(alone.out,
              "thickness file 0: min 2.000000, median 2.000000, max 20.000000, 76.92% of area thinner than 3\n"
              "thickness file 1: min nan, median nan, max nan, 0.00% of area thinner than 3, 100.00% of area "
              "unmeasured\n");
    EXPECT_EQ(alone.exit_code, 0);
    o.info = true;
    const ReportRun with_info = run(o);
    ASSERT_GT(with_info.out.size(), alone.out.size());
    EXPECT_EQ(with_info.out.substr(with_info.out.size() - alone.out.size()), alone.out);  // after the status lines
    EXPECT_NE(with_info.out.find("facets\n"), std::string::npos);

    o.json = true;
    const nlohmann::json doc = nlohmann::json::parse(run(o).out);
    const auto& files = doc.at("thickness").at("files");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_NEAR(files[0].at("median").get<double>(), 2.0, 1e-5);
    EXPECT_NEAR(files[0].at("thinner_percent").get<double>(), 100.0 * 400 / 520, 1e-3);
    EXPECT_TRUE(files[1].at("min").is_null());
    EXPECT_NEAR(files[1].at("unmeasured_percent").get<double>(), 100.0, 1e-9);
}

TEST(MouldReports, ProjectedAreaPerFileAndTogetherWithTheClampForce) {
    Parts p;
    struct Case {
        const char* name;
        bool inverse;
        double pressure;
        const char* last_line;
    };
    const Case cases[] = {
        {"default pressure", false, 30.0, "projected area Z: 350.000000, clamp force 10.500000 kN at 30 MPa\n"},
        {"reversed, 52.5 MPa", true, 52.5, "projected area -Z: 350.000000, clamp force 18.375000 kN at 52.5 MPa\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options o;
        o.projected_area = true;
        o.settings.draft_axis = DRAFT_Z;
        o.settings.draft_inverse = c.inverse;
        o.pressure = c.pressure;
        o.files = {p.plate, p.block};
        const ReportRun r = run(o);
        EXPECT_EQ(r.out, std::string("projected area file 0: 200.000000\nprojected area file 1: 200.000000\n") +
                             c.last_line);
        o.json = true;
        const nlohmann::json a = nlohmann::json::parse(run(o).out).at("projected_area");
        EXPECT_EQ(a.at("axis"), "Z");
        EXPECT_EQ(a.at("inverse"), c.inverse);
        EXPECT_NEAR(a.at("area").get<double>(), 350.0, 1e-6);
        EXPECT_NEAR(a.at("clamp_force_kn").get<double>(), 350.0 * c.pressure / 1000.0, 1e-6);
        EXPECT_EQ(a.at("files").size(), 2u);
    }
}

}  // namespace
}  // namespace kelto::test
