// `kelto --info`: status lines on stdout, message texts on stderr, exit code 1 when a file fails.
#include "app/info_command.h"
#include "model/model_store.h"
#include "stl_fixtures.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kelto::test {
namespace {

struct InfoRun {
    int exit_code;
    std::string out, err;
};

// Captures both streams around run_info so each test can compare the exact stdout and stderr texts
// along with the exit code.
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
    // The command runs with the temporary directory as its working directory, so "part.stl"
    // resolves there; the previous directory is restored straight after the run, before any
    // assertion can end the test.
    std::filesystem::current_path(dir.path());
    const InfoRun r = run({"part.stl"});
    std::filesystem::current_path(cwd);
    EXPECT_EQ(r.exit_code, 0);
    // facet_between spans 0..10, 0..20 and 0..30, so the size prints as 10 x 20 x 30 with %f's six
    // decimals, beside the absolute path.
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
    // The second good is a duplicate of the first, so it fails as already loaded even though the
    // file itself reads.
    const InfoRun r = run({missing, broken, good, good});
    EXPECT_EQ(r.exit_code, 1);
    // Only the good file reaches the status line.
    EXPECT_EQ(r.out.find(good), r.out.rfind(good));
    EXPECT_NE(r.out.find("1  facets\n"), std::string::npos);
    // One box for each failed file, each naming it: the file error, the number that cannot be
    // read (its line), the duplicate.
    EXPECT_EQ(r.err, missing + "\nファイルを開けませんでした。(No such file or directory)\n" + broken +
                         "\n4 行目: 数値として読めません。\n" + good + "\nすでにロード済みです。\n");

    // --json lists the files that failed with their reasons.
    Options options;
    options.info = true;
    options.json = true;
    options.files = {missing, broken, good, good};
    const InfoRun j = run_options(options);
    EXPECT_EQ(j.exit_code, 1);
    // Failures are listed in command-line order, the duplicate third.
    const nlohmann::json failed = nlohmann::json::parse(j.out).at("failed");
    ASSERT_EQ(failed.size(), 3u) << j.out;
    EXPECT_EQ(failed[0].at("path"), missing);
    EXPECT_EQ(failed[0].at("reason"), "ファイルを開けませんでした。(No such file or directory)");
    EXPECT_EQ(failed[1].at("path"), broken);
    EXPECT_EQ(failed[1].at("reason"), "4 行目: 数値として読めません。");
    EXPECT_EQ(failed[2].at("reason"), "すでにロード済みです。");
}

// Formats into a 512-byte buffer; a longer result is cut short by vsnprintf, so this is meant only
// for the short report lines below.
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
        // The facet count goes through format_thousands, as in the text report, so 1234 becomes
        // "1,234".
        t += printed("[ 選択ファイル ]  :  %s      [  %f   x   %f   x   %f  ]      %s  facets\n",
                     f.at("path").get<std::string>().c_str(), size[0].get<double>(), size[1].get<double>(),
                     size[2].get<double>(), format_thousands(f.at("facets").get<std::int64_t>()).c_str());
    }
    if (doc.contains("draft")) {
        const Json& d = doc["draft"];
        // An inverse draft is shown by a leading "-" before the axis name.
        t += printed("draft %s%s: %lld facets\n", d.at("inverse").get<bool>() ? "-" : "",
                     d.at("axis").get<std::string>().c_str(), d.at("facets").get<long long>());
        // Each band row gives its name left-aligned in 12 columns, its facet count and its area
        // share with two decimals.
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
            // Files are numbered from 0 in JSON order, matching the "file N" lines of the text
            // report.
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
        // A draft or section of 0 means none, which is why the checks below expect no "draft" or
        // "section" member then.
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
        // The same options are run twice with only json changed, so the text and JSON reports come
        // from identical input.
        const InfoRun json = run_options(o);
        EXPECT_EQ(text.exit_code, c.exit_code);
        EXPECT_EQ(json.exit_code, c.exit_code);
        // Messages go to stderr in both modes alike; only stdout changes form.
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

// A centre coordinate that rounds to zero is written as 0, whatever sign the sums left on it
// (this box's x and y came out as -0.000000).
TEST(InfoCommand, PropertiesWriteACoordinateThatRoundsToZeroAsZero) {
    TempDir dir;
    const std::string p = dir.write("high.stl", binary_stl(box({-0.1f, -0.1f, 1000}, {0.1f, 0.1f, 1001})));
    // The box spans -0.1..0.1 in x and y, so its centre is zero there, but the sums left it as -0;
    // the report must print 0.000000.
    const std::string out = run_options(parse_options({"--properties", p}).options).out;
    EXPECT_EQ(out.find("-0.000000"), std::string::npos) << out;
    EXPECT_NE(out.find("centre (0.000000, 0.000000, 1000.500000)"), std::string::npos) << out;
}

TEST(InfoCommand, PropertiesPerFileInTextAndJson) {
    TempDir dir;
    const std::string a = dir.write("a.stl", binary_stl(box({1, 2, 3}, {11, 22, 33})));
    const std::string b = dir.write("b.stl", text_stl(box({-4, 0, 0}, {4, 1, 0.5f})));
    const ParseResult parsed = parse_options({"--properties", a, b});
    ASSERT_EQ(parsed.error, "");
    // --properties alone does not turn on info, so only the properties lines are printed, with no
    // status lines before them.
    EXPECT_FALSE(parsed.options.info);
    const InfoRun text = run_options(parsed.options);
    EXPECT_EQ(text.exit_code, 0);
    // File a is 10 x 20 x 30: volume 6000, area 2*(200+600+300) = 2200, centre (6, 12, 18). File b
    // is 8 x 1 x 0.5: volume 4, area 2*(8+4+0.5) = 25, centre (0, 0.5, 0.25).
    const std::string lines = "properties file 0: volume 6000.000000, area 2200.000000, centre (6.000000, "
                              "12.000000, 18.000000)\n"
                              "properties file 1: volume 4.000000, area 25.000000, centre (0.000000, 0.500000, "
                              "0.250000)\n";
    EXPECT_EQ(text.out, lines);
    // With --info the status lines come first.
    Options info = parsed.options;
    info.info = true;
    const std::string both = run_options(info).out;
    EXPECT_EQ(both.find("[ 選択ファイル ]"), 0u);
    EXPECT_EQ(both.substr(both.size() - lines.size()), lines);

    Options o = parsed.options;
    o.json = true;
    const Json doc = Json::parse(run_options(o).out);
    ASSERT_EQ(doc.at("properties").size(), 2u);
    EXPECT_DOUBLE_EQ(doc["properties"][0].at("volume").get<double>(), 6000);
    EXPECT_DOUBLE_EQ(doc["properties"][0].at("area").get<double>(), 2200);
    EXPECT_EQ(doc["properties"][1].at("centre"), Json::parse("[0, 0.5, 0.25]"));
}

// --section-out writes only a regular file or a new one: a FIFO nobody reads does not hold the
// run up and a device node is not written, let alone removed; a drawing that was there before
// a refused write stays.
TEST(InfoCommand, SectionOutRefusesWhatIsNoRegularFileAndLeavesIt) {
    TempDir dir;
    const std::string part = dir.write("part.stl", binary_stl(box({0, 0, 0}, {10, 10, 10})));
    const std::string fifo = (dir.path() / "fifo.svg").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string old = dir.write("old.svg", "the old drawing");
    const std::string link = (dir.path() / "link.dxf").string();
    ASSERT_EQ(symlink(old.c_str(), link.c_str()), 0);
    std::vector<std::pair<std::string, mode_t>> targets = {{fifo, S_IFIFO}, {link, S_IFLNK}};
    const std::string device = (dir.path() / "device.dxf").string();
    // mknod on a character device usually needs privilege, so the device case is tested only where
    // it could be created.
    if (mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) targets.push_back({device, S_IFCHR});
    for (const auto& [target, type] : targets) {
        SCOPED_TRACE(target);
        Options o;
        o.info = true;
        o.files = {part};
        o.settings.section_axis = SECTION_XY;
        o.section_out = target;
        const InfoRun r = run_options(o);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.err.find("kelto: cannot write " + target + ": not a regular file"), std::string::npos) << r.err;
        struct stat st {};
        // lstat does not follow the link, so this checks the symlink itself is still a symlink,
        // not just that its target survived.
        ASSERT_EQ(lstat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, type);
    }
    std::ifstream in(old);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the old drawing");
}

// A report that cannot reach its reader is no success: stdout here is a pipe whose reading end is
// closed, so every write fails (as on a full disk).
TEST(InfoCommand, AReportThatCannotBeWrittenExitsWithOne) {
    TempDir dir;
    const std::string part = dir.write("part.stl", binary_stl(box({0, 0, 0}, {10, 10, 10})));
    int ends[2];
    // A pipe whose read end is closed at once: every write to it fails with EPIPE.
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    // With SIGPIPE ignored, a failed write returns an error to the command instead of killing the
    // test process.
    const auto old_pipe_handler = std::signal(SIGPIPE, SIG_IGN);
    // Flushes what stdout already buffered so it reaches the real stdout before the descriptor is
    // redirected.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(ends[1], STDOUT_FILENO);
    close(ends[1]);
    Options o;
    o.info = true;
    o.json = true;
    o.files = {part};
    ::testing::internal::CaptureStderr();
    const int code = run_info(o);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Clears the error flag the failed writes set on stdout, so output from later tests is not
    // treated as failed.
    std::clearerr(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::signal(SIGPIPE, old_pipe_handler);
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("kelto: cannot write the report: "), std::string::npos) << err;
}

}  // namespace
}  // namespace kelto::test
