// `kelto --info`: status lines on stdout, message texts on stderr, exit code 1 when a file fails.
#include "app/info_command.h"
#include "stl_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace kelto::test {
namespace {

struct InfoRun {
    int exit_code;
    std::string out, err;
};

InfoRun run(const std::vector<std::string>& files) {
    Options options;
    options.info = true;
    options.files = files;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int code = run_info(options);
    return {code, ::testing::internal::GetCapturedStdout(),
            ::testing::internal::GetCapturedStderr()};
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
    const std::string ascii8 = dir.write("ascii8.stl", text_stl({facet_between(0, 0, 0, 1, 1, 1)}));
    const std::string missing = (dir.path() / "missing.stl").string();
    const InfoRun r = run({missing, ascii8, good, good});
    EXPECT_EQ(r.exit_code, 1);
    // Only the good file reaches the status line.
    EXPECT_EQ(r.out.find(good), r.out.rfind(good));
    EXPECT_NE(r.out.find("1  facets\n"), std::string::npos);
    // The file error names the file; an 8-bit text file and the duplicate get the four-line box.
    EXPECT_NE(r.err.find(missing), std::string::npos);
    const std::string box =
        "[ ファイル読み込み中 ... ]\n\n   > \"ファイルの読み込みに失敗しました。\n"
        "   > (ASCIIフォーマットはUTF-16LEのみ対応)\n";
    std::size_t boxes = 0;
    for (std::size_t at = r.err.find(box); at != std::string::npos; at = r.err.find(box, at + 1))
        ++boxes;
    EXPECT_EQ(boxes, 2u);
    EXPECT_NE(r.err.find("すでにロード済みです。\n" + box), std::string::npos);
}

}  // namespace
}  // namespace kelto::test
