// `kelto --info` as a user in each locale meets it: the status lines, the reports and the
// messages on stderr are English under an English or German locale, LC_ALL=en_GB over a Japanese
// LANG and KELTO_LANG=en, with no Japanese character left; Japanese, byte for byte as in the C
// locale, under ja_JP, C.UTF-8 and LANGUAGE=ja:en; and --json is the same document in every one.
// Each run gets only the variables of its case and a private HOME.
#include "tests/model/stl_fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelto::test {
namespace {

struct ProcessRun {
    int exit_code = -1;
    std::string out, err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

ProcessRun run_kelto(const TempDir& dir, const std::vector<std::string>& variables, const std::vector<std::string>& args) {
    const std::string out_path = (dir.path() / "out").string(), err_path = (dir.path() / "err").string();
    std::vector<std::string> env = variables;
    env.push_back("HOME=" + (dir.path() / "home").string());
    env.push_back("KELTO_NONINTERACTIVE=1");
    std::vector<std::string> argv = {KELTO_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> a, e;
        for (std::string& s : argv) a.push_back(s.data());
        for (std::string& s : env) e.push_back(s.data());
        a.push_back(nullptr);
        e.push_back(nullptr);
        execve(KELTO_EXE, a.data(), e.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out_path), slurp(err_path)};
}

// Kana, kanji and the full-width forms, as UTF-8 lead bytes E3..E9 and EF (U+3000..U+9FFF, U+FF00..).
bool has_cjk(const std::string& text) {
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 0xE3 && b <= 0xE9) || b == 0xEF) return true;
    }
    return false;
}

// A part that loads and files that do not, each for a reason of its own.
struct Files {
    TempDir dir;
    std::vector<std::string> paths;
    Files() {
        paths.push_back(dir.write("part.stl", binary_stl(box({0, 0, 0}, {10, 20, 5}))));
        std::string cut = binary_stl(box({0, 0, 0}, {1, 1, 1}));
        paths.push_back(dir.write("short.stl", cut.substr(0, cut.size() - 20)));
        paths.push_back(dir.write("word.stl", "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 zero\n"));
        paths.push_back(dir.write("index.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
                                               "property float y\nproperty float z\nelement face 1\n"
                                               "property list uchar int vertex_indices\nend_header\n"
                                               "0 0 0\n1 0 0\n0 1 0\n3 0 1 7\n"));
        paths.push_back(dir.write("bad.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1,5 0\n3 0 1 2\n"));
        paths.push_back((dir.path() / "missing.stl").string());
        std::filesystem::create_directory(dir.path() / "home");
    }
    std::vector<std::string> info(std::vector<std::string> options) const {
        options.insert(options.begin(), "--info");
        for (const std::string& p : paths) options.push_back(p);
        return options;
    }
};

using Env = std::vector<std::string>;

const Env ENGLISH[] = {
    {"LANG=en_US.UTF-8"},
    {"LANG=de_DE.UTF-8"},
    {"LANG=ja_JP.UTF-8", "LC_ALL=en_GB.UTF-8"},
    {"LANG=C.UTF-8", "KELTO_LANG=en"},
};
const Env JAPANESE[] = {
    {"LANG=ja_JP.UTF-8"},
    {"LANG=C.UTF-8"},
    {"LANG=en_US.UTF-8", "LANGUAGE=ja:en"},
    {},
};

std::string joined(const Env& env) {
    std::string s;
    for (const std::string& v : env) s += v + " ";
    return s;
}

TEST(LanguageProcess, InfoReportsAndMessagesFollowTheLocale) {
    const Files files;
    const std::vector<std::string> args = files.info({"--draft", "z", "--release", "--section", "xy", "--properties"});
    const ProcessRun c_locale = run_kelto(files.dir, {"LANG=C"}, args);
    EXPECT_EQ(c_locale.exit_code, 1);
    EXPECT_NE(c_locale.out.find("[ 選択ファイル ]"), std::string::npos);
    EXPECT_NE(c_locale.err.find("このファイルは読み込めません。"), std::string::npos);
    EXPECT_NE(c_locale.out.find("release Z:"), std::string::npos);
    for (const Env& env : JAPANESE) {
        SCOPED_TRACE(joined(env));
        const ProcessRun run = run_kelto(files.dir, env, args);
        EXPECT_EQ(run.exit_code, c_locale.exit_code);
        EXPECT_EQ(run.out, c_locale.out);
        EXPECT_EQ(run.err, c_locale.err);
    }
    for (const Env& env : ENGLISH) {
        SCOPED_TRACE(joined(env));
        const ProcessRun run = run_kelto(files.dir, env, args);
        EXPECT_EQ(run.exit_code, c_locale.exit_code);
        EXPECT_FALSE(has_cjk(run.out)) << run.out;
        EXPECT_FALSE(has_cjk(run.err)) << run.err;
        EXPECT_NE(run.out.find("[ Current file ]"), std::string::npos);
        EXPECT_NE(run.err.find("This file cannot be read."), std::string::npos);
        EXPECT_NE(run.err.find("The file could not be opened."), std::string::npos);
        // The reports themselves are the same words in every language.
        EXPECT_EQ(run.out.substr(run.out.find("draft Z:")), c_locale.out.substr(c_locale.out.find("draft Z:")));
    }
}

TEST(LanguageProcess, JsonIsTheSameDocumentInEveryLanguage) {
    const Files files;
    const std::vector<std::string> args = files.info({"--json", "--draft", "z", "--release", "--properties"});
    const ProcessRun reference = run_kelto(files.dir, {"LANG=C.UTF-8"}, args);
    ASSERT_FALSE(reference.out.empty());
    for (const auto* set : {&ENGLISH, &JAPANESE})
        for (const Env& env : *set) {
            SCOPED_TRACE(joined(env));
            EXPECT_EQ(run_kelto(files.dir, env, args).out, reference.out);
        }
}

// The choice saved on the 設定 tab reaches the front too; KELTO_LANG still overrides it.
TEST(LanguageProcess, TheSavedChoiceDecidesOverTheLocale) {
    const Files files;
    const std::filesystem::path folder = files.dir.path() / "home/.config/Corvane Software";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Kelto v0.8.conf") << "[Settings]\nLanguage=en\n";
    const std::vector<std::string> args = {"--info", files.paths[5]};
    EXPECT_NE(run_kelto(files.dir, {"LANG=C.UTF-8"}, args).err.find("The file could not be opened."), std::string::npos);
    EXPECT_NE(run_kelto(files.dir, {"LANG=C.UTF-8", "KELTO_LANG=ja"}, args).err.find("ファイルを開けませんでした。"),
              std::string::npos);
}

}  // namespace
}  // namespace kelto::test
