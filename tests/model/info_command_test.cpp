// `kelto --info`: status lines on stdout, message texts on stderr, exit code 1 when a file fails.
#include "app/info_command.h"
#include "model/model_store.h"
#include "stl_fixtures.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdarg>
#include <filesystem>
#include <unistd.h>

namespace kelto::test {
namespace {

struct InfoRun {
    int exit_code;
    std::string out, err;
};

InfoRun run_options(const Options& options) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int code = run_info(options);
    return {code, ::testing::internal::GetCapturedStdout(),
            ::testing::internal::GetCapturedStderr()};
}

InfoRun run(const std::vector<std::string>& files) {
    Options options;
    options.info = true;
    options.files = files;
    return run_options(options);
}

TEST(InfoCommand, PrintsStatusLinesForRelativePathsAsAbsolutePaths) {
    TempDir dir;
    dir.write("part.stl", binary_stl({facet_between(0, 0, 0, 10, 20, 30)}));
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const InfoRun r = run({"part.stl"});
    std::filesystem::current_path(cwd);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "[ 選択ファイル ]  :  " + (dir.path() / "part.stl").string() +
                         "      [  10.000000   x   20.000000   x   30.000000  ]      1  facets\n");
    EXPECT_EQ(r.err, "");
}

TEST(InfoCommand, GoesOnAfterFailuresAndExitsWithOne) {
    TempDir dir;
    const std::string good = dir.write("good.stl", binary_stl({facet_between(0, 0, 0, 1, 1, 1)}));
    const std::string broken = dir.write(
        "broken.stl", replace_all(text_stl({facet_between(0, 0, 0, 1, 1, 1)}), "vertex 0", "vertex a"));
    const std::string missing = (dir.path() / "missing.stl").string();
    const InfoRun r = run({missing, broken, good, good});
    EXPECT_EQ(r.exit_code, 1);
    // Only the good file reaches the status line.
    EXPECT_EQ(r.out.find(good), r.out.rfind(good));
    EXPECT_NE(r.out.find("1  facets\n"), std::string::npos);
    // One box for each failed file, each naming it: the file error, the number that cannot be
    // read, the duplicate.
    EXPECT_EQ(r.err, missing + "\nファイルを開けませんでした。(No such file or directory)\n" + broken +
                         "\n数値を読み取れません。(1 番目の facet)\n" + good + "\nすでにロード済みです。\n");

    // --json lists the files that failed with their reasons.
    Options options;
    options.info = true;
    options.json = true;
    options.files = {missing, broken, good, good};
    const InfoRun j = run_options(options);
    EXPECT_EQ(j.exit_code, 1);
    const nlohmann::json failed = nlohmann::json::parse(j.out).at("failed");
    ASSERT_EQ(failed.size(), 3u) << j.out;
    EXPECT_EQ(failed[0].at("path"), missing);
    EXPECT_EQ(failed[0].at("reason"), "ファイルを開けませんでした。(No such file or directory)");
    EXPECT_EQ(failed[1].at("path"), broken);
    EXPECT_EQ(failed[1].at("reason"), "数値を読み取れません。(1 番目の facet)");
    EXPECT_EQ(failed[2].at("reason"), "すでにロード済みです。");
}

std::string printed(const char* format, ...) {
    char buf[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

using Json = nlohmann::json;

// The text report rebuilt from the JSON document with the text report's own formats.
std::string text_from_json(const Json& doc) {
    std::string t;
    for (const Json& f : doc.at("files")) {
        const Json& size = f.at("size");
        t += printed("[ 選択ファイル ]  :  %s      [  %f   x   %f   x   %f  ]      %s  facets\n",
                     f.at("path").get<std::string>().c_str(), size[0].get<double>(), size[1].get<double>(),
                     size[2].get<double>(), format_thousands(f.at("facets").get<std::int64_t>()).c_str());
    }
    if (doc.contains("draft")) {
        const Json& d = doc["draft"];
        t += printed("draft %s%s: %lld facets\n", d.at("inverse").get<bool>() ? "-" : "",
                     d.at("axis").get<std::string>().c_str(), d.at("facets").get<long long>());
        for (const Json& r : d.at("rows"))
            t += printed("%-12s %10lld %6.2f%%\n", r.at("band").get<std::string>().c_str(),
                         r.at("facets").get<long long>(), r.at("area_percent").get<double>());
        const Json& u = d.at("undercut");
        t += printed("undercut: %lld facets, %.2f%% of area\n", u.at("facets").get<long long>(),
                     u.at("area_percent").get<double>());
    }
    if (doc.contains("section")) {
        const Json& s = doc["section"];
        t += printed("section %s at %f: %d segments, length %f\n", s.at("plane").get<std::string>().c_str(),
                     s.at("position").get<double>(), s.at("segments").get<int>(), s.at("length").get<double>());
        int i = 0;
        for (const Json& f : s.at("files")) {
            const Json& lo = f.at("rect").at("min");
            const Json& hi = f.at("rect").at("max");
            t += printed("file %d: %d segments, rect (%f, %f, %f)-(%f, %f, %f)\n", i, f.at("segments").get<int>(),
                         lo[0].get<double>(), lo[1].get<double>(), lo[2].get<double>(), hi[0].get<double>(),
                         hi[1].get<double>(), hi[2].get<double>());
            t += printed("file %d outline: %d loops, %d open chains, area %f, perimeter %f\n", i,
                         f.at("loops").get<int>(), f.at("open_chains").get<int>(), f.at("area").get<double>(),
                         f.at("perimeter").get<double>());
            ++i;
        }
    }
    return t;
}

TEST(InfoCommand, JsonDocumentCarriesWhatTheTextReportSays) {
    TempDir dir;
    // A tilted facet gives the draft bands something to count; 1234 facets a thousands separator.
    std::vector<Facet> many = box({0, 0, 0}, {10, 20, 8});
    for (std::uint32_t k = 0; k < 1222; ++k) many.push_back(numbered_facet(k));
    const std::string a = dir.write("a.stl", binary_stl(many));
    const std::string b = dir.write("b.stl", binary_stl(box({12, 2, -3}, {18, 9, 5})));
    const std::string missing = (dir.path() / "missing.stl").string();
    struct Case {
        const char* name;
        std::int32_t draft, section;
        bool inverse;
        std::optional<float> position;
        std::vector<std::string> files;
        int exit_code;
    };
    const Case cases[] = {
        {"files only", 0, 0, false, std::nullopt, {a, b}, 0},
        {"draft and section", DRAFT_Z, SECTION_XY, false, 1.5f, {a, b}, 0},
        {"inverse draft, centred section", DRAFT_X, SECTION_ZX, true, std::nullopt, {a, b}, 0},
        {"a file missing", DRAFT_Y, SECTION_YZ, false, 14.0f, {missing, b}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options o;
        o.info = true;
        o.files = c.files;
        o.settings.draft_axis = c.draft;
        o.settings.draft_inverse = c.inverse;
        o.settings.section_axis = c.section;
        o.section_position = c.position;
        const InfoRun text = run_options(o);
        o.json = true;
        const InfoRun json = run_options(o);
        EXPECT_EQ(text.exit_code, c.exit_code);
        EXPECT_EQ(json.exit_code, c.exit_code);
        EXPECT_EQ(json.err, text.err);
        ASSERT_TRUE(Json::accept(json.out)) << json.out;
        const Json doc = Json::parse(json.out);
        ASSERT_TRUE(doc.is_object());
        EXPECT_EQ(doc.at("files").size(), c.exit_code == 0 ? 2u : 1u);
        EXPECT_EQ(doc.contains("draft"), c.draft != 0);
        EXPECT_EQ(doc.contains("section"), c.section != 0);
        EXPECT_EQ(text_from_json(doc), text.out);
    }
}

}  // namespace
}  // namespace kelto::test
