// `kelto check` without pictures: its command line, which files it finds, the checks' verdicts on
// parts with known answers, and the command's rows, outputs and exit codes over a folder.
#include "app/check_command.h"
#include "app/check_options.h"
#include "app/check_report.h"
#include "app/part_check.h"
#include "app/part_files.h"
#include "model/view_settings.h"

#include "check_parts.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kelto::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The exit code of one run_check call, with everything it wrote to stdout and stderr while it ran.
struct CheckRun {
    int exit_code;
    std::string out, err;
};

// Both captures must start before run_check and be read after it. The exit code is taken first so
// the captured text holds the whole run, and each GetCaptured call ends its capture for the next
// run.
CheckRun run(const std::vector<std::string>& args) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int code = run_check(args);
    return {code, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
}

// The facets as the store keeps them: 18 floats each.
std::vector<float> store_facets(const std::vector<Facet>& facets) {
    // Each vertex's position is followed by the facet's normal, repeated for all three vertices: 3
    // × 6 = 18 floats a facet, so a 12-facet box gives 216 floats.
    std::vector<float> out;
    for (const Facet& f : facets)
        for (const auto& v : f.v)
            for (float x : {v[0], v[1], v[2], f.normal[0], f.normal[1], f.normal[2]}) out.push_back(x);
    return out;
}

CheckRow judge(const std::vector<Facet>& facets, const std::vector<std::string>& args) {
    // A placeholder path is appended because the parser refuses a command line without one ("check
    // needs a file or a folder"). Only the parsed options are used; the facets come from memory,
    // not from that file.
    const CheckParse parsed = parse_check_options([&] {
        std::vector<std::string> a = args;
        a.push_back("part.stl");
        return a;
    }());
    EXPECT_EQ(parsed.error, "");
    const std::vector<float> f = store_facets(facets);
    // The facet count is passed beside the flat array, which holds 18 floats for each facet.
    return judge_part(f.data(), std::int64_t(facets.size()), Vec3{1, 1, 1}, parsed.options);
}

// A missing key adds a non-fatal failure and returns -1, a value no case expects, so the test goes
// on and reports every mismatch.
double figure(const CheckRow& row, const std::string& key) {
    for (const Figure& f : row.figures)
        if (f.key == key) return f.value;
    ADD_FAILURE() << "no figure " << key;
    return -1;
}

TEST(CheckOptions, ChecksAndTheirLimitsAndWrongCommandLines) {
    // "-j3" is the joined form of "-j 3". Every path after the options is kept in the order given.
    const CheckParse ok = parse_check_options({"--draft", "y", "--min-draft", "1.5", "--max-steep", "20", "--release",
                                               "--max-facets", "1000", "-j3", "--csv", "a.csv", "parts", "more"});
    ASSERT_EQ(ok.error, "");
    EXPECT_EQ(ok.options.draft_axis, DRAFT_Y);
    EXPECT_EQ(ok.options.min_draft, 1.5);
    EXPECT_EQ(ok.options.max_steep, 20);
    EXPECT_TRUE(ok.options.release);
    EXPECT_EQ(ok.options.max_facets, 1000);
    EXPECT_EQ(ok.options.jobs, 3);
    EXPECT_EQ(ok.options.csv, "a.csv");
    EXPECT_EQ(ok.options.paths, (std::vector<std::string>{"parts", "more"}));
    // --help is not an error: the usage text goes to stdout with exit code 0.
    const CheckRun help = run({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.out, check_usage_text());

    const struct {
        std::vector<std::string> args;
        const char* error;
    } wrong[] = {
        {{"--square", "p"}, "unknown option: --square"},
        {{"--draft", "w", "--min-draft", "1", "p"}, "--draft takes x, y or z"},
        {{"--min-draft", "1", "p"}, "need a pull direction"},
        {{"--draft", "z", "p"}, "--draft goes with --min-draft DEG or --release"},
        {{"--draft", "z", "--min-draft", "91", "p"}, "--min-draft takes an angle"},
        {{"--thin", "0", "p"}, "--thin takes a wall thickness above 0"},
        {{"--thin", "1", "--max-thin", "101", "p"}, "--max-thin takes a share"},
        {{"--max-facets", "-3", "p"}, "--max-facets takes a number"},
        {{"-j", "0", "p"}, "-j takes a number"},
        {{"--csv"}, "--csv takes a file name"},
        {{"--closed"}, "check needs a file or a folder"},
        {{"--merge", "--closed", "a.json"}, "runs no checks"},
    };
    // Each bad command line must give its message from the parser, a substring match. run must
    // then exit with 2, print nothing on stdout and put the usage on stderr.
    for (const auto& w : wrong) {
        SCOPED_TRACE(w.error);
        EXPECT_NE(parse_check_options(w.args).error.find(w.error), std::string::npos);
        const CheckRun r = run(w.args);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("usage: kelto check"), std::string::npos);
    }
}

TEST(PartFiles, StlFilesInAnyCaseUnderFoldersInSortedOrderOnce) {
    TempDir dir;
    fs::create_directories(dir.path() / "b" / "deep" / "deeper");
    // A folder whose name ends in .stl must not be taken as a part.
    fs::create_directories(dir.path() / "a.stl");  // a folder, not a part
    for (const char* name : {"b/z.STL", "b/deep/deeper/m.Stl", "b/a.stl", "notes.txt", "b/a.stl.bak", "c.stl"})
        dir.write(name, "x");
    const std::string root = dir.path().string();
    // c.stl is named both on its own and under the root folder, yet it is listed once. The named
    // file comes first, then the folder's finds sorted by path. notes.txt named directly is
    // neither a file nor a failure; only the missing path is.
    const FoundFiles found = find_part_files({root + "/c.stl", root, root + "/missing.stl", root + "/notes.txt"});
    EXPECT_EQ(found.files, (std::vector<std::string>{root + "/c.stl", root + "/b/a.stl", root + "/b/deep/deeper/m.Stl",
                                                     root + "/b/z.STL"}));
    ASSERT_EQ(found.failures.size(), 1u);
    EXPECT_EQ(found.failures[0].path, root + "/missing.stl");
}

TEST(PartCheck, DraftFailsWallsSteeperThanTheLimit) {
    const struct {
        const char* name;
        double wall_draft;
        std::vector<std::string> args;
        const char* result;
        double steep;  // percent of the area
    } cases[] = {
        // Walls 20 x 10 and 10 x 10 twice each: 600 of the 1000 mm² (bottom and top 200 each).
        {"vertical walls", 0.0, {"--draft", "z", "--min-draft", "1"}, "fail", 100.0 * 600 / 1000},
        {"vertical walls within the share", 0.0, {"--draft", "z", "--min-draft", "1", "--max-steep", "60"}, "pass", 60},
        {"3° walls", 3.0, {"--draft", "z", "--min-draft", "1"}, "pass", 0},
        {"3° walls against 5°", 3.0, {"--draft", "z", "--min-draft", "5"}, "fail", -1},
        {"pulled along x the top stands", 3.0, {"--draft", "x", "--min-draft", "1"}, "fail", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CheckRow row = judge(tapered_block(20, 10, 10, c.wall_draft), c.args);
        EXPECT_EQ(row.result, c.result);
        // A row that fails names only "draft", the one check asked for; a pass names none.
        EXPECT_EQ(row.failed, row.result == std::string("fail") ? std::vector<std::string>{"draft"}
                                                                : std::vector<std::string>{});
        if (c.steep >= 0) {
            EXPECT_NEAR(figure(row, "steep_percent"), c.steep, 1e-9);
        }
    }
}

TEST(PartCheck, ReleaseAndFacetCountAndTheFiguresOfEveryRow) {
    // A box is released both ways; 12 facets pass a limit of 12 and fail one of 11.
    const std::vector<Facet> part = box({0, 0, 0}, {10, 20, 30});
    const CheckRow row = judge(part, {"--draft", "z", "--release", "--max-facets", "12"});
    EXPECT_EQ(row.result, "pass");
    EXPECT_EQ(figure(row, "trapped_percent"), 0.0);
    EXPECT_NEAR(figure(row, "volume"), 6000, 1e-9);
    EXPECT_NEAR(figure(row, "area"), 2200, 1e-9);
    EXPECT_EQ(figure(row, "facets"), 12);
    // Only the facet limit is asked for here, so "max-facets" is the only failure: 12 facets over
    // a limit of 11. The limit of 12 above passed, so the limit is inclusive.
    const CheckRow over = judge(part, {"--max-facets", "11"});
    EXPECT_EQ(over.result, "fail");
    EXPECT_EQ(over.failed, std::vector<std::string>{"max-facets"});
}

TEST(PartCheck, ClosedMeshesAndThinWalls) {
    // Plate 40 × 40 × 2: the top and bottom are 1600 each, the sides 4 × 80 = 320, and the total
    // is 3520. Only the 3200 mm² of top and bottom face the 2 mm wall.
    const std::vector<Facet> plate = box({0, 0, 0}, {40, 40, 2});  // 3200 of 3520 mm² face a 2 mm wall
    const struct {
        const char* name;
        std::vector<Facet> part;
        std::vector<std::string> args;
        const char* result;
        const char* figure;
        double value;
    } cases[] = {
        {"closed box", box({0, 0, 0}, {10, 20, 30}), {"--closed"}, "pass", "open_edges", 0},
        {"box with a hole", box_with_hole({0, 0, 0}, {10, 20, 30}), {"--closed"}, "fail", "open_edges", 3},
        {"sphere", sphere(5, 10), {"--closed"}, "pass", "inconsistent_edges", 0},
        {"2 mm plate against 1.5", plate, {"--thin", "1.5"}, "pass", "thin_percent", 0},
        {"2 mm plate against 2.5", plate, {"--thin", "2.5", "--max-thin", "10"}, "fail", "thin_percent",
         100.0 * 3200 / 3520},
        {"2 mm plate within the share", plate, {"--thin", "2.5", "--max-thin", "95"}, "pass", "unmeasured_percent", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CheckRow row = judge(c.part, c.args);
        EXPECT_EQ(row.result, c.result) << row.error;
        EXPECT_NEAR(figure(row, c.figure), c.value, 1e-6);
    }
    // Walls cannot be measured in a mesh that is not closed: the file is an error, with why.
    const CheckRow open = judge(box_with_hole({0, 0, 0}, {10, 20, 30}), {"--thin", "1"});
    // The thin-wall check reports an error row rather than a fail, and the message counts the edge
    // kinds that made the mesh not closed.
    EXPECT_EQ(open.result, "error");
    EXPECT_EQ(open.error, "the wall thickness needs a closed mesh (3 open, 0 non-manifold, 0 inconsistent edges)");
}

TEST(CheckCommand, ClosedOverAFolderWithASphereDeepDown) {
    TempDir dir;
    fs::create_directories(dir.path() / "z" / "deep" / "deeper");
    dir.write("box.stl", binary_stl(box({0, 0, 0}, {10, 20, 30})));
    dir.write("holed.stl", binary_stl(box_with_hole({0, 0, 0}, {10, 20, 30})));
    dir.write("z/deep/deeper/sphere.stl", binary_stl(sphere(8, 12)));
    dir.write("z/notes.txt", "solid no\n");
    const std::string csv = (dir.path() / "out.csv").string();
    const CheckRun r = run({"--closed", "--csv", csv, dir.path().string()});
    // One file fails, so the exit code is 1. notes.txt is not an .stl file and is not counted.
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "checked 3 files: 2 pass, 1 fail, 0 error\n");
    std::istringstream lines(read_text(csv));
    std::string line, results;
    std::getline(lines, line);
    EXPECT_EQ(line, "file,result,failed,facets,size_x,size_y,size_z,volume,area,open_edges,non_manifold_edges,"
                    "inconsistent_edges,error");
    while (std::getline(lines, line)) results += line.substr(line.find(',') + 1, 4) + " ";
    EXPECT_EQ(results, "pass fail pass ");
}

// A folder as a shop gets it: parts at several depths, a text file, a file that is no STL.
struct Folder {
    TempDir dir;
    // root is initialised after dir because members are built in declaration order, so the
    // temporary folder exists first.
    std::string root = dir.path().string();
    Folder() {
        fs::create_directories(dir.path() / "sub" / "deeper" / "deepest");
        dir.write("box.stl", binary_stl(box({0, 0, 0}, {10, 20, 30})));
        dir.write("tapered.stl", binary_stl(tapered_block(20, 10, 10, 3.0)));
        dir.write("sub/deeper/deepest/Sphere.STL", binary_stl(sphere(8, 12)));
        dir.write("sub/readme.txt", "not a part");
        // broken.stl has the .stl extension but no facets, so it is found and then gives an error
        // row.
        dir.write("sub/broken.stl", "solid x\nthis is no facet\n");
    }
};

TEST(CheckCommand, RowsInFoundOrderTheSameForAnyNumberOfWorkers) {
    Folder f;
    const std::string csv1 = f.root + "/one.csv", csv2 = f.root + "/two.csv", json = f.root + "/out.json";
    const std::vector<std::string> checks{"--draft", "z", "--min-draft", "1"};
    auto args = [&](std::vector<std::string> more) {
        std::vector<std::string> a = checks;
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    const CheckRun one = run(args({"-j", "1", "--csv", csv1, "--json", json, f.root}));
    const CheckRun two = run(args({"-j", "2", "--csv", csv2, f.root}));
    // One fail and one error give exit code 1, even though two files pass.
    EXPECT_EQ(one.exit_code, 1);
    EXPECT_EQ(two.exit_code, 1);
    EXPECT_EQ(one.out, "checked 4 files: 2 pass, 1 fail, 1 error\n");
    EXPECT_EQ(two.out, one.out);
    EXPECT_EQ(one.err, "");  // stderr is no terminal: no progress line
    const std::string csv = read_text(csv1);
    // Byte-equal CSVs from one worker and from two show that the rows keep the found order, not
    // the order the workers finish in.
    EXPECT_EQ(read_text(csv2), csv);

    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "file,result,failed,facets,size_x,size_y,size_z,volume,area,steep_percent,error");
    std::vector<std::string> files_and_results;
    while (std::getline(lines, line)) files_and_results.push_back(line.substr(0, line.find(',', line.find(',') + 1)));
    // Sorted by path; the text file is not looked at; the sphere deep down is found.
    EXPECT_EQ(files_and_results,
              (std::vector<std::string>{f.root + "/box.stl,fail", f.root + "/sub/broken.stl,error",
                                        f.root + "/sub/deeper/deepest/Sphere.STL,pass", f.root + "/tapered.stl,pass"}));
    // The box's walls, 1800 of its 2200 mm², stand vertical.
    EXPECT_NE(csv.find(f.root + "/box.stl,fail,draft,12,10.000000,20.000000,30.000000,6000.000000,2200.000000,"
                                "81.818182,\n"),
              std::string::npos);

    const Json doc = Json::parse(read_text(json));
    EXPECT_EQ(doc.at("checks"), Json::parse(R"({"draft": "z", "min_draft": 1.0, "max_steep": 0.0})"));
    ASSERT_EQ(doc.at("files").size(), 4u);
    // The JSON files are in the same sorted order: 0 is box.stl and 1 is sub/broken.stl.
    const Json& steep = doc["files"][0];
    EXPECT_EQ(steep.at("failed"), Json::parse(R"(["draft"])"));
    EXPECT_EQ(steep.at("facets"), 12);
    const Json& broken = doc["files"][1];
    EXPECT_EQ(broken.at("result"), "error");
    // A read failure keeps the reader's own message in the error field.
    EXPECT_NE(broken.at("error").get<std::string>().find("ファイルの読み込みに失敗しました"), std::string::npos);
}

TEST(CheckCommand, MergedResultsOfSeveralRunsGiveTheRowsOfOneRun) {
    Folder f;
    const std::string whole = f.root + "/whole.csv", merged = f.root + "/merged.csv";
    const std::vector<std::string> checks{"--draft", "z", "--min-draft", "1"};
    auto with = [&](std::vector<std::string> a) {
        a.insert(a.begin(), checks.begin(), checks.end());
        return a;
    };
    // The whole-folder CSV is the reference the merged one must match byte for byte.
    run(with({"--csv", whole, f.root}));
    // As GNU parallel runs it: one result per file, then the results joined.
    std::vector<std::string> merge{"--merge", "--csv", merged};
    int n = 0;
    // The init-statement keeps `found` alive for the whole loop. Numbering the result files r0,
    // r1, … in found order keeps the merge input in the same order.
    for (const FoundFiles found = find_part_files({f.root}); const std::string& file : found.files) {
        const std::string json = f.root + "/r" + std::to_string(n++) + ".json";
        run(with({"--json", json, file}));
        merge.push_back(json);
    }
    const CheckRun r = run(merge);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "checked 4 files: 2 pass, 1 fail, 1 error\n");
    EXPECT_EQ(read_text(merged), read_text(whole));

    // A result file that is not one is named and the exit code is 1 even when every row passed.
    const std::string pass_json = f.root + "/pass.json";
    EXPECT_EQ(run({"--json", pass_json, f.root + "/tapered.stl"}).exit_code, 0);
    // box.stl is an STL, not a JSON result. It is named on stderr, and the one valid row is still
    // counted and passes, yet the exit code is 1.
    const CheckRun bad = run({"--merge", pass_json, f.root + "/box.stl"});
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_NE(bad.err.find(f.root + "/box.stl: not a result of kelto check --json"), std::string::npos);
    EXPECT_EQ(bad.out, "checked 1 files: 1 pass, 0 fail, 0 error\n");
}

TEST(CheckCommand, NothingFoundAndMissingPaths) {
    Folder f;
    // A path given directly that is no .stl file is not checked. With nothing found, the command
    // ends with exit code 1 and a single line on stderr.
    const CheckRun none = run({f.root + "/sub/readme.txt"});
    EXPECT_EQ(none.exit_code, 1);
    EXPECT_EQ(none.err, "kelto: no STL file found\n");
    // A missing path is reported on stderr, and the remaining file is still checked. The exit code
    // is 1 even though that file passes.
    const CheckRun missing = run({f.root + "/tapered.stl", f.root + "/gone"});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.err, "kelto: " + f.root + "/gone: no such file or folder\n");
    EXPECT_EQ(missing.out, "checked 1 files: 1 pass, 0 fail, 0 error\n");
}

TEST(CheckReport, CsvQuotesAndHtmlEscapesAndPutsFailuresFirst) {
    std::vector<CheckRow> rows(3);
    // The figure's boolean decides its format: the `true` facet count prints as 12, the `false`
    // volume as 1.500000.
    rows[0] = {"a, \"b\".stl", "pass", {}, "", {{"facets", 12, true}, {"volume", 1.5, false}}};
    rows[1] = {"<c>.stl", "fail", {"draft", "thin"}, "", {{"facets", 4, true}}};
    rows[2] = {"d.stl", "error", {}, "cannot be read", {}};
    // The header carries every figure key the rows have, in first-seen order, and a row leaves
    // empty the cells of keys it lacks. A field holding a comma or quote is quoted, with its
    // quotes doubled.
    EXPECT_EQ(check_csv(rows), "file,result,failed,facets,volume,error\n"
                               "\"a, \"\"b\"\".stl\",pass,,12,1.500000,\n"
                               "<c>.stl,fail,draft thin,4,,\n"
                               "d.stl,error,,,,cannot be read\n");
    // One image name per row; an empty name stands for a row without a picture.
    const std::string html = check_html(rows, {"part-0001.png", "", ""}, CheckOptions{});
    const std::size_t c = html.find("&lt;c&gt;.stl"), d = html.find(">d.stl<"), a = html.find("a, &quot;b&quot;.stl");
    ASSERT_NE(c, std::string::npos);
    // Failures come before errors, and errors before passes, whatever the input order.
    EXPECT_LT(c, d);
    EXPECT_LT(d, a);
    EXPECT_NE(html.find("<img src=\"part-0001.png\""), std::string::npos);
    EXPECT_EQ(html.find("http"), std::string::npos);  // nothing from the network
}

}  // namespace
}  // namespace kelto::test
