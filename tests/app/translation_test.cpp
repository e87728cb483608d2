// The program's texts in English: messages built from paths, reasons and causes read in English
// throughout (the parts a pattern takes are translated in turn), a text no entry knows is left
// as it is, Japanese is the text as written, and every Japanese text of the source has its
// English in translations/kelto_en.ts — which catches a text added without one.
#include "app/load_failure.h"
#include "app/reports.h"
#include "model/mesh_formats.h"
#include "model/stl_reader.h"
#include "platform/translation.h"
#include "render/fatal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kelto::test {
namespace {

// Whether the UTF-8 text holds a CJK character or a full-width form (kana, kanji, 「」, ０…).
bool has_cjk(std::string_view text) {
    for (std::size_t i = 0; i + 2 < text.size() + 0; ++i) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 < 0xE3 || b0 > 0xEF) continue;
        const auto b1 = static_cast<unsigned char>(text[i + 1]);
        const auto b2 = static_cast<unsigned char>(text[i + 2]);
        const unsigned code = ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
        if ((code >= 0x3000 && code <= 0x9FFF) || (code >= 0xFF00 && code <= 0xFFEF)) return true;
    }
    return false;
}

std::string release_line() {
    ReleaseTally tally;
    tally.trapped_facets = 1234;
    tally.trapped_area = 12.5;
    tally.total_area = 100.0;
    return release_summary_text(tally, DRAFT_Z, true);
}

TEST(Translation, MessagesBuiltFromPartsReadInEnglishThroughout) {
    const std::pair<std::string, std::string> cases[] = {
        {"開く", "Open"},
        {unreadable_file_message("/parts/a.ply", "PLY: 型 \"int128\" は読めません"),
         "/parts/a.ply\nThis file cannot be read. (PLY: the type \"int128\" cannot be read)"},
        {unreadable_file_message("/parts/b.off", "OFF: 4 行目: x 座標が数値ではありません: \"1,5\""),
         "/parts/b.off\nThis file cannot be read. (OFF: Line 4: the x coordinate is not a number: \"1,5\")"},
        {unreadable_file_message("/parts/c.ply", "PLY: ファイルが途中で終わっています (vertex の 3 個目)"),
         "/parts/c.ply\nThis file cannot be read. (PLY: the file ends early (at vertex number 3))"},
        // A path of Japanese words is a path: left as it is.
        {"/home/ユーザー/部品.stl\nファイルを開けませんでした。(No such file or directory)",
         "/home/ユーザー/部品.stl\nThe file could not be opened. (No such file or directory)"},
        {"/parts/d.stl\n3 行目: 「endloop」がありません。", "/parts/d.stl\nLine 3: \"endloop\" is missing."},
        {std::string("/parts/e.stl\n") + LOAD_FAILURE_MESSAGE,
         "/parts/e.stl\nThe file could not be read.\n(Formats read: binary, ASCII (8-bit characters or UTF-16LE))"},
        {stage_failure("GPUメモリ取得中", "データがGPUメモリに一度に確保できる大きさを超えています。").message,
         "[ Getting GPU memory ... ]\n\n   > The data is larger than the GPU memory can allocate at once.\n   > The program ends."},
        {too_many_facets_message(5'000'000'000ull),
         "More facets than the limit (" + format_thousands(MAX_FILE_FACETS) + "). (5,000,000,000 facets)"},
        {release_line(), "Release check -Z: 1,234 trapped facets, 12.50% of the area"},
        // What no entry knows stays as it is.
        {"kelto: 12 files", "kelto: 12 files"},
        {"未知の文", "未知の文"},
    };
    for (const auto& [text, english] : cases) {
        EXPECT_EQ(translated(text, Language::english), english) << text;
        EXPECT_EQ(translated(text, Language::japanese), text);
    }
}

// Every entry has an English with the same parts (%1…), and no Japanese in it but the name of
// the language itself ("日本語", shown as it is written in every language).
TEST(Translation, EveryEntryHasAnEnglishWithTheSameParts) {
    const std::regex part("%[1-9]");
    std::set<std::string_view> sources;
    for (const TranslatedText& t : ENGLISH_TEXTS) {
        SCOPED_TRACE(std::string(t.source));
        EXPECT_TRUE(sources.insert(t.source).second) << "listed twice";
        EXPECT_FALSE(t.english.empty());
        const auto parts = [&](std::string_view s) {
            std::multiset<std::string> found;
            const std::string text(s);
            for (auto m = std::sregex_iterator(text.begin(), text.end(), part); m != std::sregex_iterator(); ++m)
                found.insert(m->str());
            return found;
        };
        EXPECT_EQ(parts(t.source), parts(t.english));
        std::string english(t.english);
        for (std::size_t at; (at = english.find("日本語")) != std::string::npos;) english.erase(at, 9);
        EXPECT_FALSE(has_cjk(english)) << t.english;
    }
}

// The string literals of the program's source that hold Japanese, cut where a message is
// joined from parts (line breaks, printf conversions): each piece is found in an entry's text,
// or reads in English through the entries as it stands (a framed line, a quoted name).
// The renderer's step trace (a developer's log, in trace builds only) and single full-width
// characters (the section box's input table) are not texts a person reads.
TEST(Translation, EveryJapaneseTextOfTheSourceHasItsEnglish) {
    const std::filesystem::path root = KELTO_SOURCE_DIR;
    const std::set<std::string> not_read = {"render/trace.cpp", "render/pipeline_list.h", "render/vertex_slot_list.h"};
    const std::regex literal(R"re("((?:[^"\\\n]|\\.)*)")re");
    const std::regex cut(R"re(\\n|%[-+ #0-9.]*(?:zu|ld|lld|[dfgsxu]))re");
    std::vector<std::string> missing;
    for (const char* folder : {"app", "model", "platform", "scene", "render", "interact"}) {
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            const std::string name = std::string(folder) + "/" + entry.path().filename().string();
            const std::string ext = entry.path().extension().string();
            if ((ext != ".cpp" && ext != ".h") || not_read.count(name)) continue;
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);) {
                // The code before a line comment (a "//" outside string literals).
                std::string code;
                bool quoted = false;
                for (std::size_t i = 0; i < line.size(); ++i) {
                    if (quoted && line[i] == '\\' && i + 1 < line.size()) {
                        code += line.substr(i++, 2);
                        continue;
                    }
                    if (!quoted && line.compare(i, 2, "//") == 0) break;
                    if (line[i] == '"') quoted = !quoted;
                    code += line[i];
                }
                for (auto m = std::sregex_iterator(code.begin(), code.end(), literal); m != std::sregex_iterator(); ++m) {
                    std::string text = std::regex_replace(m->str(1), std::regex(R"(\\")"), "\"");
                    if (!has_cjk(text) || text.size() <= 3) continue;
                    for (auto piece = std::sregex_token_iterator(text.begin(), text.end(), cut, -1);
                         piece != std::sregex_token_iterator(); ++piece) {
                        const std::string p = *piece;
                        if (!has_cjk(p)) continue;
                        bool found = false;
                        for (const TranslatedText& t : ENGLISH_TEXTS) found = found || t.source.find(p) != std::string_view::npos;
                        if (!found && has_cjk(translated(p, Language::english))) missing.push_back(name + ": " + p);
                    }
                }
            }
        }
    }
    EXPECT_TRUE(missing.empty()) << [&] {
        std::ostringstream out;
        out << "texts without their English in translations/kelto_en.ts:\n";
        for (const std::string& m : missing) out << "  " << m << "\n";
        return out.str();
    }();
}

}  // namespace
}  // namespace kelto::test
