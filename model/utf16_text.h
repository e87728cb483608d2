// UTF-16LE text as the STL text reader sees it: lines, blank lines, tokens and numbers.
//
// Lines: a line ends at LF (U+000A) or CR (U+000D). After a CR the next code unit is taken as
// well: an LF there completes the terminator (CR LF), any other unit becomes the last character
// of the line. The terminator is not part of the line; lines have no length limit; a partial
// last line with at least one unit is a line. A trailing odd byte is not a code unit and is
// ignored. A byte-order mark is an ordinary character of the first line.
// White space is ASCII white space (space, tab, LF, VT, FF, CR). Only ASCII units can form a
// keyword or a number; any other unit is an ordinary non-blank character.
// Numbers convert as the C library's string-to-float conversion does in the classic locale:
// the longest valid prefix of the token (1.5mm gives 1.5), a sign, exponents, hexadecimal,
// "inf"/"infinity"/"nan"; no valid prefix, or a value outside the float range, fails.
// No allocation per line: a line is a view into the text, except the rare CR-plus-unit line,
// which is assembled in a buffer the reader reuses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelto {

using Utf16View = std::u16string_view;

class Utf16LineReader {
public:
    // `units` must stay alive while the reader and the lines it returned are used.
    explicit Utf16LineReader(Utf16View units)
        : begin_(units.data()), end_(units.data() + units.size()), pos_(begin_) {}

    // The next line, or false at the end of the input. The view is valid until the next call.
    bool next(Utf16View& line);
    // The next line that is not blank, or false when the input ends first.
    bool next_non_blank(Utf16View& line);
    // Reads every remaining line and returns how many there were (blank lines included).
    std::uint64_t count_remaining();
    void rewind() { pos_ = begin_; }

private:
    const char16_t* begin_;
    const char16_t* end_;
    const char16_t* pos_;
    std::u16string joined_;  // a line cut by a lone CR, with the unit after it appended
};

// The code units of a byte buffer read as UTF-16LE (a trailing odd byte dropped).
Utf16View utf16_units(const unsigned char* bytes, std::size_t size);

constexpr bool is_white_space(char16_t c) {
    return c == u' ' || (c >= 0x09 && c <= 0x0D);
}

bool is_blank(Utf16View line);

// True when the line contains "facet" in any mix of upper- and lower-case ASCII letters.
bool contains_facet_any_case(Utf16View line);

// Splits a line at white space: returns the next token after `pos` and moves `pos` past it;
// an empty view when no token is left.
Utf16View next_token(Utf16View line, std::size_t& pos);

// True when the token is exactly the ASCII keyword (case-sensitive).
bool token_is(Utf16View token, std::string_view keyword);

// Number conversion of one token; false when the token has no valid prefix or its value lies
// outside the float range.
bool parse_float(Utf16View token, float& value);
bool parse_float(std::string_view token, float& value);

}  // namespace kelto
