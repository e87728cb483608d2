// The UTF-16LE line reader, tokens and number conversion of the text reader.
#include "model/utf16_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace kelto {
namespace {

// Reads every line from the start with a fresh reader and copies each view into an owned string,
// so whole results compare directly and the count tests can use the size as their reference.
std::vector<std::u16string> all_lines(std::u16string_view text) {
    Utf16LineReader reader(text);
    std::vector<std::u16string> lines;
    Utf16View line;
    while (reader.next(line)) lines.emplace_back(line);
    return lines;
}

// One named input and the lines expected from it; the name is streamed into each failure message.
struct LineCase {
    const char* name;
    std::u16string text;
    std::vector<std::u16string> lines;
};

TEST(Utf16LineReader, SplitsAtEachTerminatorKind) {
    const std::vector<LineCase> cases = {
        {"empty input", u"", {}},
        {"LF", u"ab\ncd\n", {u"ab", u"cd"}},
        {"CR LF is one terminator", u"ab\r\ncd\r\n", {u"ab", u"cd"}},
        {"partial last line", u"ab\ncd", {u"ab", u"cd"}},
        {"empty lines count", u"\n\nx\n", {u"", u"", u"x"}},
        {"lone CR takes the next unit into the line", u"ab\rcd\n", {u"abc", u"d"}},
        {"CR CR: the second CR ends the line as its last character",
         u"ab\r\r\ncd",
         {u"ab\r", u"", u"cd"}},
        {"CR at the very end", u"ab\r", {u"ab"}},
        {"LF after a lone-CR unit starts nothing", u"a\rb\nc", {u"ab", u"", u"c"}},
        {"byte-order mark belongs to the first line", u"\uFEFFsolid\nx", {u"\uFEFFsolid", u"x"}},
        {"long line across vector widths",
         std::u16string(37, u'x') + u"\r\n" + std::u16string(17, u'y'),
         {std::u16string(37, u'x'), std::u16string(17, u'y')}},
    };
    // Each case is checked twice, by reading and by counting on a second fresh reader, so
    // count_remaining must follow the same terminator rules as next, including the lone-CR ones.
    for (const LineCase& c : cases) {
        EXPECT_EQ(all_lines(c.text), c.lines) << c.name;
        Utf16LineReader reader(c.text);
        EXPECT_EQ(reader.count_remaining(), c.lines.size()) << c.name;
    }
}

TEST(Utf16LineReader, CountAgreesWithReadingLineByLine) {
    // Random text over an alphabet rich in terminators, so CR/LF runs fall on every position of
    // the 16-unit blocks the counter works in.
    std::mt19937 random(7);
    // Half the rounds are mostly LF-ended lines with a rare CR.
    const std::u16string crowded = u"\r\na \r\n", sparse = u"aaaaaaaaaaaaaaaaaaa a\n\n\n\r";
    // Even rounds draw from the crowded alphabet and odd rounds from the sparse one; the fixed
    // seed makes every round repeatable, and the failing round number is printed.
    for (int round = 0; round < 1000; ++round) {
        const std::u16string& alphabet = round % 2 ? sparse : crowded;
        // Lengths run from 0 to 119 units, so empty text and text shorter than one 16-unit block
        // are both covered.
        std::u16string text(random() % 120, u'a');
        for (char16_t& c : text) c = alphabet[random() % alphabet.size()];
        Utf16LineReader reader(text);
        Utf16View first;
        // When the text yields no line at all, skip is false and the expected count stays at the
        // full count of zero.
        const bool skip = reader.next(first);  // counting also starts after lines already read
        const std::uint64_t expected = all_lines(text).size() - (skip ? 1 : 0);
        EXPECT_EQ(reader.count_remaining(), expected) << "round " << round;
    }
}

TEST(Utf16LineReader, RewindStartsAgainAndBlankLinesAreSkippedOnRequest) {
    const std::u16string text = u"one\n \t \n\r\ntwo";
    Utf16LineReader reader(text);
    Utf16View line;
    ASSERT_TRUE(reader.next(line));
    // After "one", the line " \t " is blank and the CR LF-ended line is empty, so both are passed
    // over and "two" is returned.
    ASSERT_TRUE(reader.next_non_blank(line));
    EXPECT_EQ(line, u"two");
    EXPECT_FALSE(reader.next_non_blank(line));
    // Rewinding resets the position to the first unit, so the first line is read again.
    reader.rewind();
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line, u"one");
}

TEST(Utf16Units, DropsATrailingOddByte) {
    // Bytes pair up low byte first into 'a' and 'b'; the fifth byte has no partner and is dropped.
    const unsigned char bytes[] = {'a', 0, 'b', 0, 'c'};
    EXPECT_EQ(utf16_units(bytes, sizeof bytes), u"ab");
}

TEST(Utf16Text, TokensSplitAtAsciiWhiteSpaceOnly) {
    const std::u16string line = u"\t facet  normal\u3000x 1\v2";
    std::vector<std::u16string> tokens;
    std::size_t pos = 0;
    // next_token advances pos past the token and returns an empty view once no token remains,
    // which ends the loop.
    for (Utf16View t = next_token(line, pos); !t.empty(); t = next_token(line, pos))
        tokens.emplace_back(t);
    EXPECT_EQ(tokens, (std::vector<std::u16string>{u"facet", u"normal\u3000x", u"1", u"2"}));
    // token_is matches exactly: case matters and the whole token must equal the word.
    EXPECT_TRUE(token_is(u"vertex", "vertex"));
    EXPECT_FALSE(token_is(u"Vertex", "vertex"));
    EXPECT_FALSE(token_is(u"vertexx", "vertex"));
    EXPECT_TRUE(is_blank(u" \t\r\v\f"));
    // The no-break space is not ASCII white space, so the line is not blank.
    EXPECT_FALSE(is_blank(u" \u00A0"));
}

TEST(Utf16Text, FacetIsFoundInAnyCase) {
    EXPECT_TRUE(contains_facet_any_case(u"  facet normal 0 0 1"));
    EXPECT_TRUE(contains_facet_any_case(u"FACET NORMAL"));
    EXPECT_TRUE(contains_facet_any_case(u"endFaCeT"));
    // The word must appear as one run of five letters anywhere in the line, in any ASCII case;
    // "endFaCeT" matches and "fac" is too short.
    EXPECT_FALSE(contains_facet_any_case(u"face t"));
    EXPECT_FALSE(contains_facet_any_case(u"fac"));
    EXPECT_FALSE(contains_facet_any_case(u"\uFF46acet"));  // fullwidth f is no f
}

struct NumberCase {
    const char* token;
    bool ok;
    float value;
};

TEST(ParseFloat, ConvertsTheLongestValidPrefixInTheClassicLocale) {
    const float inf = INFINITY;
    // Only the longest prefix converts: "1e" stops before the exponent that has no digits, "1,5"
    // stops at the comma, and "0xg" converts only the "0". Values beyond the float range in either
    // direction fail, such as 1e39, 2^200 and 1e-50.
    const std::vector<NumberCase> cases = {
        {"1.5", true, 1.5f},    {"1.5mm", true, 1.5f},
        {"-2", true, -2.0f},    {"+3", true, 3.0f},
        {"1e3", true, 1000.0f}, {"2.5E-1x", true, 0.25f},
        {"1e", true, 1.0f},     {".5", true, 0.5f},
        {"5.", true, 5.0f},     {"1,5", true, 1.0f},
        {"inf", true, inf},     {"-Infinity", true, -inf},
        {"0x1A", true, 26.0f},  {"-0x1p-2", true, -0.25f},
        {"0xg", true, 0.0f},    {"3.4028234e38", true, 3.4028234e38f},
        {"a", false, 0},        {"-", false, 0},
        {"+-1", false, 0},      {".", false, 0},
        {"e5", false, 0},       {"1e39", false, 0},
        {"-1e39", false, 0},    {"1e-50", false, 0},
        {"0x1p200", false, 0},
    };
    for (const NumberCase& c : cases) {
        // The sentinel shows whether a value was written; values are compared only when both the
        // parser and the case report success.
        float value = -123.0f;
        const bool ok = parse_float(std::string_view(c.token), value);
        EXPECT_EQ(ok, c.ok) << c.token;
        if (ok && c.ok) {
            EXPECT_EQ(value, c.value) << c.token;
        }
    }
    float value = 0.0f;
    // NaN never compares equal, so it is tested with isnan; -0 equals 0 under ==, so its sign bit
    // is checked.
    EXPECT_TRUE(parse_float(std::string_view("nan"), value));
    EXPECT_TRUE(std::isnan(value));
    EXPECT_TRUE(parse_float(std::string_view("-0"), value));
    EXPECT_TRUE(std::signbit(value));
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
        // i % 3 cycles through fixed, exponent and general formats, each with 0 to 9 digits.
        const char* format = (i % 3 == 0) ? "%.*f" : (i % 3 == 1 ? "%.*e" : "%.*g");
        const int n = std::snprintf(text, sizeof text, format, digits(random), x);
        float expected = 0.0f, got = 0.0f;
        // The reference converts the magnitude without the sign and negates it afterwards;
        // negation is exact, so the expected value stays correctly rounded.
        const auto [ptr, ec] = std::from_chars(text + (text[0] == '-' ? 1 : 0), text + n, expected);
        ASSERT_EQ(ec, std::errc()) << text;
        if (text[0] == '-') expected = -expected;
        const std::u16string units(text, text + n);
        ASSERT_TRUE(parse_float(units, got)) << text;
        // Bit patterns are compared, so "-0" printed by "%.0f" must come back as negative zero,
        // and a one-ulp difference also fails.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(expected))
            << text;
    }
}

TEST(ParseFloat, Utf16TokensStopAtTheFirstNonAsciiUnit) {
    float value = 0.0f;
    EXPECT_TRUE(parse_float(u"2.5\u339C", value));  // 2.5 followed by a "mm" ideograph
    EXPECT_EQ(value, 2.5f);
    EXPECT_FALSE(parse_float(u"\uFF11", value));  // fullwidth 1 is no digit
    // A token longer than any short buffer still converts exactly.
    const std::u16string many_digits = u"1." + std::u16string(300, u'0') + u"1";
    // The final 1 sits 301 places after the point, far below float precision, so correct rounding
    // of this 303-unit token gives exactly 1.0f.
    EXPECT_TRUE(parse_float(many_digits, value));
    EXPECT_EQ(value, 1.0f);
}

}  // namespace
}  // namespace kelto
