// The line reader over 8-bit and UTF-16LE text, tokens and number conversion of the text reader.
#include "model/text_lines.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace kelto {
namespace {

// 8-bit text as the bytes of the given code unit (each byte widened to one unit).
template <class Unit>
std::string bytes_of(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        out.push_back(static_cast<char>(c));
        if (sizeof(Unit) == 2) out.push_back('\0');
    }
    return out;
}

template <class Unit>
std::basic_string<Unit> widen(const std::string& text) {
    std::basic_string<Unit> out;
    for (unsigned char c : text) out.push_back(static_cast<Unit>(c));
    return out;
}

template <class Unit>
std::vector<std::basic_string<Unit>> all_lines(const std::string& bytes, std::size_t chunk) {
    const MemorySource source(bytes);
    TextLines<Unit> reader(source, chunk);
    std::vector<std::basic_string<Unit>> lines;
    typename TextLines<Unit>::View line;
    while (reader.next(line)) lines.emplace_back(line);
    return lines;
}

struct LineCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

const std::vector<LineCase>& line_cases() {
    static const std::vector<LineCase> cases = {
        {"empty input", "", {}},
        {"LF", "ab\ncd\n", {"ab", "cd"}},
        {"CR LF is one terminator", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"partial last line", "ab\ncd", {"ab", "cd"}},
        {"empty lines count", "\n\nx\n", {"", "", "x"}},
        {"lone CR takes the next unit into the line", "ab\rcd\n", {"abc", "d"}},
        {"CR CR: the second CR ends the line as its last character",
         "ab\r\r\ncd",
         {"ab\r", "", "cd"}},
        {"CR at the very end", "ab\r", {"ab"}},
        {"LF after a lone-CR unit starts nothing", "a\rb\nc", {"ab", "", "c"}},
        {"a mark before the first line belongs to it", "\xEF\xBB\xBFsolid\nx",
         {"\xEF\xBB\xBFsolid", "x"}},
        {"long line across vector widths",
         std::string(37, 'x') + "\r\n" + std::string(17, 'y'),
         {std::string(37, 'x'), std::string(17, 'y')}},
    };
    return cases;
}

// Every chunk size splits the text somewhere else: a CR at the end of a chunk, a line longer
// than a chunk, a terminator as the first unit of one.
const std::size_t CHUNKS[] = {1, 2, 3, 5, 16, 4096};

template <class Unit>
void expect_line_cases() {
    for (const LineCase& c : line_cases()) {
        std::vector<std::basic_string<Unit>> want;
        for (const std::string& l : c.lines) want.push_back(widen<Unit>(l));
        const std::string bytes = bytes_of<Unit>(c.text);
        for (const std::size_t chunk : CHUNKS) {
            EXPECT_EQ(all_lines<Unit>(bytes, chunk), want) << c.name << ", chunk " << chunk;
            const MemorySource source(bytes);
            TextLines<Unit> reader(source, chunk);
            EXPECT_EQ(reader.count_remaining(), c.lines.size()) << c.name << ", chunk " << chunk;
            TextLines<Unit> skipper(source, chunk);
            std::size_t skipped = 0;
            while (skipper.skip_line()) ++skipped;
            EXPECT_EQ(skipped, c.lines.size()) << c.name << ", chunk " << chunk;
        }
    }
}

TEST(TextLines, SplitsAtEachTerminatorKindInBothUnitsAndAnyChunking) {
    expect_line_cases<char>();
    expect_line_cases<char16_t>();
}

template <class Unit>
void expect_counts_agree() {
    // Random text over an alphabet rich in terminators, so CR/LF runs fall on every position of
    // the 16-unit blocks the counter works in and on every chunk edge.
    std::mt19937 random(7);
    // Half the rounds are mostly LF-ended lines with a rare CR.
    const std::string crowded = "\r\na \r\n", sparse = "aaaaaaaaaaaaaaaaaaa a\n\n\n\r";
    for (int round = 0; round < 1000; ++round) {
        const std::string& alphabet = round % 2 ? sparse : crowded;
        std::string text(random() % 120, 'a');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        const std::string bytes = bytes_of<Unit>(text);
        const std::size_t chunk = CHUNKS[static_cast<std::size_t>(round) % std::size(CHUNKS)];
        const MemorySource source(bytes);
        TextLines<Unit> reader(source, chunk);
        const bool skip = reader.skip_line();  // counting also starts after lines already read
        const std::uint64_t expected = all_lines<Unit>(bytes, 4096).size() - (skip ? 1 : 0);
        EXPECT_EQ(reader.count_remaining(), expected) << "round " << round;
    }
}

TEST(TextLines, CountAgreesWithReadingLineByLine) {
    expect_counts_agree<char>();
    expect_counts_agree<char16_t>();
}

TEST(TextLines, RewindStartsAgainAndBlankLinesAreSkippedOnRequest) {
    const std::string text = "one\n \t \n\r\ntwo";
    const MemorySource source(text);
    TextLines<char> reader(source, 3);
    std::string_view line;
    ASSERT_TRUE(reader.next(line));
    ASSERT_TRUE(reader.next_non_blank(line));
    EXPECT_EQ(line, "two");
    EXPECT_FALSE(reader.next_non_blank(line));
    reader.rewind();
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line, "one");
}

TEST(TextLines, SkippedLinesTellWhetherTheyHoldFacet) {
    // The word may straddle chunk edges and a lone CR's extra unit; the line is never kept.
    const std::string text = "solid x\nend fAce\rT\nfac\n" + std::string(5000, ' ') + "FACET";
    const std::vector<bool> want = {false, true, false, false, true};
    for (const std::size_t chunk : CHUNKS) {
        const std::string bytes = bytes_of<char16_t>(text);
        const MemorySource source(bytes);
        TextLines<char16_t> reader(source, chunk);
        std::vector<bool> got;
        for (bool facet = false; reader.skip_line(&facet);) got.push_back(facet);
        EXPECT_EQ(got, want) << "chunk " << chunk;
    }
}

TEST(TextLines, ATrailingOddByteIsNoUnitAndBytesThatAreGoneEndEarly) {
    EXPECT_EQ(all_lines<char16_t>(std::string("a\0b\0c", 5), 16), std::vector<std::u16string>{u"ab"});

    // A source that shrank after it was opened: its bytes run out before its size.
    class Shrunk final : public ByteSource {
    public:
        Shrunk() : ByteSource("shrunk.stl") {}
        std::uint64_t size() const override { return 1000; }
        void read(std::uint64_t offset, void* out, std::size_t n) const override {
            MemorySource(std::string(10, '\n'), path()).read(offset, out, n);
        }
    };
    const Shrunk source;
    TextLines<char> reader(source, 64);
    EXPECT_THROW(reader.count_remaining(), FileEndError);
}

TEST(TextTokens, SplitAtAsciiWhiteSpaceOnly) {
    const std::u16string line = u"\t facet  normal\u3000x 1\v2";
    std::vector<std::u16string> tokens;
    std::size_t pos = 0;
    for (auto t = next_token(std::u16string_view(line), pos); !t.empty();
         t = next_token(std::u16string_view(line), pos))
        tokens.emplace_back(t);
    EXPECT_EQ(tokens, (std::vector<std::u16string>{u"facet", u"normal\u3000x", u"1", u"2"}));
    EXPECT_TRUE(token_is(std::u16string_view(u"vertex"), "vertex"));
    EXPECT_FALSE(token_is(std::u16string_view(u"Vertex"), "vertex"));
    EXPECT_FALSE(token_is(std::u16string_view(u"vertexx"), "vertex"));
    EXPECT_TRUE(is_blank(std::u16string_view(u" \t\r\v\f")));
    EXPECT_FALSE(is_blank(std::u16string_view(u" \u00A0")));
    // 8-bit: bytes above 0x7F are ordinary characters, never white space.
    std::size_t at = 0;
    EXPECT_EQ(next_token(std::string_view("  x\xA0y z"), at), "x\xA0y");
    EXPECT_FALSE(is_blank(std::string_view("\xA0")));
}

TEST(TextTokens, FacetIsFoundInAnyCase) {
    EXPECT_TRUE(contains_facet_any_case(std::u16string_view(u"  facet normal 0 0 1")));
    EXPECT_TRUE(contains_facet_any_case(std::u16string_view(u"FACET NORMAL")));
    EXPECT_TRUE(contains_facet_any_case(std::u16string_view(u"endFaCeT")));
    EXPECT_TRUE(contains_facet_any_case(std::string_view("ffacet")));
    EXPECT_FALSE(contains_facet_any_case(std::u16string_view(u"face t")));
    EXPECT_FALSE(contains_facet_any_case(std::u16string_view(u"fac")));
    EXPECT_FALSE(contains_facet_any_case(std::u16string_view(u"\uFF46acet")));  // fullwidth f
    EXPECT_FALSE(contains_facet_any_case(std::u16string_view(u"\u0146acet")));  // 0x146 | 0x20
    EXPECT_FALSE(contains_facet_any_case(std::string_view("\xC6" "acet")));      // 0xC6 | 0x20
}

// What strtof makes of a whole token in the classic locale, when all of it converts: a token
// with more after its number, and any hexadecimal one, is no number; beyond the float range it
// is infinite, below it subnormal or zero.
bool library_conversion(const std::string& token, float& value) {
    if (token.find_first_of("xX") != std::string::npos) return false;
    char* end = nullptr;
    value = std::strtof(token.c_str(), &end);
    return !token.empty() && end == token.c_str() + token.size();
}

TEST(ParseFloat, ConvertsWholeTokensAsTheLibraryConversionDoes) {
    const std::vector<std::string> tokens = {
        // decimal; a token with more after its number is none (a comma decimal, a unit)
        "1.5", "1.5mm", "-2", "+3", "1e3", "2.5E-1x", "1e", "1e+", ".5", "5.", "1,5", "-0",
        "3.4028234e38", "3.4028236e38", "1e39", "-1e39", "1e-50", "1e-40", "1.17549435e-38",
        "00000000000000000000000001.25", "123456789012", "0.1000000000000000055511151231257827",
        // words
        "inf", "-Infinity", "INFINITE", "nan", "-nan", "nan(123)", "nanx", "in",
        // hexadecimal is no number of this format
        "0x1A", "-0x1p-2", "0xg", "0x", "0X.8P1", "0x1p200", "0x1p-149", "0x1p-160", "0x.p1",
        "0x-1", "-0x-.8p3", "0x+1", "+0x+2", "0x1p+-2", "0x1p", "0x1.8p1q",
        // no valid prefix
        "a", "-", "+-1", "--1", ".", "e5", "", "x1", "+.e1",
    };
    for (const std::string& t : tokens) {
        float want = 0.0f, got = -123.0f;
        const bool want_ok = library_conversion(t, want);
        const bool ok = parse_float(std::string_view(t), got);
        EXPECT_EQ(ok, want_ok) << t;
        if (ok && want_ok) {
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(got)) << t;
            } else {
                EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(want))
                    << t << ": " << got << " against " << want;
            }
        }
        // Read from a line, in one pass, it converts the same and ends where the token ends.
        if (!t.empty()) {
            const std::string line = " \t" + t + "  next";
            std::size_t pos = 0;
            float from_line = -123.0f;
            EXPECT_EQ(next_number(std::string_view(line), pos, from_line), ok) << t;
            EXPECT_EQ(pos, 2 + t.size()) << t;
            if (ok) {
                EXPECT_EQ(std::bit_cast<std::uint32_t>(from_line), std::bit_cast<std::uint32_t>(got)) << t;
            }
        }
        // The same token as UTF-16 units gives the same answer.
        float got16 = -123.0f;
        EXPECT_EQ(parse_float(std::u16string_view(std::u16string(t.begin(), t.end())), got16), ok) << t;
        if (ok) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(got16), std::bit_cast<std::uint32_t>(got)) << t;
        }
    }
}

TEST(ParseFloat, AgreesWithTheLibraryConversionOnPrintedNumbers) {
    // The short decimal forms CAD programs print take a faster road; they must round exactly as
    // the library conversion does.
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-14, 14), digits(0, 9);
    char text[64];
    for (int i = 0; i < 200000; ++i) {
        const double x = mantissa(random) * std::pow(10.0, exponent(random));
        const char* format = (i % 3 == 0) ? "%.*f" : (i % 3 == 1 ? "%.*e" : "%.*g");
        const int n = std::snprintf(text, sizeof text, format, digits(random), x);
        float expected = 0.0f, got = 0.0f;
        const auto [ptr, ec] = std::from_chars(text + (text[0] == '-' ? 1 : 0), text + n, expected);
        ASSERT_EQ(ec, std::errc()) << text;
        if (text[0] == '-') expected = -expected;
        const std::u16string units(text, text + n);
        ASSERT_TRUE(parse_float(std::u16string_view(units), got)) << text;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(expected))
            << text;
    }
}

TEST(ParseFloat, Utf16TokensAreNumbersOnlyInAsciiUnits) {
    float value = 0.0f;
    EXPECT_FALSE(parse_float(std::u16string_view(u"2.5\u339C"), value));  // 2.5 followed by a "mm" ideograph
    EXPECT_FALSE(parse_float(std::u16string_view(u"\uFF11"), value));  // fullwidth 1 is no digit
    // A token longer than any short buffer still converts exactly.
    const std::u16string many_digits = u"1." + std::u16string(300, u'0') + u"1";
    EXPECT_TRUE(parse_float(std::u16string_view(many_digits), value));
    EXPECT_EQ(value, 1.0f);
}

}  // namespace
}  // namespace kelto
