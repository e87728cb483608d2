// Text as the STL text reader sees it: lines, blank lines, tokens and numbers, in one of two
// code units — 8-bit text (char) or UTF-16LE (char16_t). Both follow the same rules:
//
// Lines: a line ends at LF (0x0A) or CR (0x0D). After a CR the next code unit is taken as well:
// an LF there completes the terminator (CR LF), any other unit becomes the last character of
// the line. The terminator is not part of the line; lines have no length limit; a partial last
// line with at least one unit is a line. A trailing byte that does not fill a code unit is
// ignored. A byte-order mark is an ordinary character of the first line.
// White space is ASCII white space (space, tab, LF, VT, FF, CR). Only ASCII units can form a
// keyword or a number; any other unit is an ordinary non-blank character.
// Numbers: a whole token converts as the C library's strtof does in the classic locale — a
// sign, decimals, exponents, "inf"/"infinity"/"nan" — or it is no number: a token with anything
// after its number (1,5 or 1.5mm) and any hexadecimal token (0x10) fail. A value beyond the
// float range is infinite and one below it subnormal or zero, as the conversion rounds it.
//
// The units come from a ByteSource in chunks copied into a buffer the reader owns, so nothing
// is mapped and a file that changes while it is read cannot fault the process: bytes that are
// gone raise the source's early-end error. The buffer holds one chunk plus the unfinished line
// (it grows only for a line longer than a chunk); a line is a view into it, valid until the
// next call. skip_line() and count_remaining() never grow it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace kelto {

// Where text and binary readers take their bytes from: an opened file, or bytes in memory.
class ByteSource {
public:
    explicit ByteSource(std::string path) : path_(std::move(path)) {}
    virtual ~ByteSource() = default;
    // The file's path, as the messages name it.
    const std::string& path() const { return path_; }
    // The number of bytes, fixed when the source was opened.
    virtual std::uint64_t size() const = 0;
    // Copies bytes [offset, offset + n), a range within size(), to `out`. Raises FileEndError
    // when they are no longer there (the file shrank).
    virtual void read(std::uint64_t offset, void* out, std::size_t n) const = 0;

private:
    std::string path_;
};

// Bytes in memory; they must outlive the source.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes, std::string path = "memory")
        : ByteSource(std::move(path)), bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    void read(std::uint64_t offset, void* out, std::size_t n) const override;

private:
    std::string_view bytes_;
};

inline constexpr std::size_t TEXT_CHUNK_BYTES = std::size_t{1} << 20;

template <class Unit>
class TextLines {
public:
    using View = std::basic_string_view<Unit>;

    // The source must outlive the reader. `chunk_units` is how many units one read takes.
    explicit TextLines(const ByteSource& source,
                       std::size_t chunk_units = TEXT_CHUNK_BYTES / sizeof(Unit));

    // The next line, or false at the end of the input. The view is valid until the next call.
    bool next(View& line);
    // The next line that is not blank, or false when the input ends first.
    bool next_non_blank(View& line);
    // Consumes the next line as next() would, in bounded memory however long it is; false at
    // the end of the input. With `facet` given, tells whether the line contains "facet" in any
    // mix of upper- and lower-case ASCII letters.
    bool skip_line(bool* facet = nullptr);
    // Reads every remaining line and returns how many there were (blank lines included).
    std::uint64_t count_remaining();
    // Back to the first unit of the source.
    void rewind();

private:
    // Keeps the units of [pos_, end_), moved to the front, and appends the next read from the
    // source; the buffer doubles when they fill it. False when the source has nothing more.
    bool refill();

    const ByteSource& source_;
    std::uint64_t total_units_;
    std::uint64_t taken_units_ = 0;  // units copied from the source so far
    std::size_t capacity_;
    std::unique_ptr<Unit[]> buffer_;
    Unit* pos_;
    Unit* end_;
    std::basic_string<Unit> joined_;  // a line cut by a lone CR, with the unit after it appended
};

extern template class TextLines<char>;
extern template class TextLines<char16_t>;

template <class Unit>
constexpr bool is_white_space(Unit c) {
    return c == Unit(' ') || (c >= Unit(0x09) && c <= Unit(0x0D));
}

template <class Unit>
bool is_blank(std::basic_string_view<Unit> line) {
    for (Unit c : line)
        if (!is_white_space(c)) return false;
    return true;
}

// Finds "facet" in any case, a unit at a time, across pieces of one line.
class FacetMatcher {
public:
    template <class Unit>
    void feed(const Unit* p, const Unit* end) {
        static constexpr char word[] = "facet";
        for (; p < end && matched_ < 5; ++p) {
            // Only ASCII letters fold: 'F' | 0x20 is 'f', and no other unit becomes a letter.
            const auto c = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Unit>>(*p));
            const std::uint32_t folded = c >= 'A' && c <= 'Z' ? c | 0x20u : c;
            if (folded == static_cast<std::uint32_t>(word[matched_])) ++matched_;
            else matched_ = folded == 'f' ? 1 : 0;  // no proper prefix of "facet" recurs in it
        }
    }
    bool found() const { return matched_ == 5; }

private:
    int matched_ = 0;
};

// True when the line contains "facet" in any mix of upper- and lower-case ASCII letters.
template <class Unit>
bool contains_facet_any_case(std::basic_string_view<Unit> line) {
    FacetMatcher m;
    m.feed(line.data(), line.data() + line.size());
    return m.found();
}

// Splits a line at white space: returns the next token after `pos` and moves `pos` past it;
// an empty view when no token is left.
template <class Unit>
std::basic_string_view<Unit> next_token(std::basic_string_view<Unit> line, std::size_t& pos) {
    const std::size_t n = line.size();
    while (pos < n && is_white_space(line[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < n && !is_white_space(line[pos])) ++pos;
    return line.substr(start, pos - start);
}

// True when the token is exactly the ASCII keyword (case-sensitive).
template <class Unit>
bool token_is(std::basic_string_view<Unit> token, std::string_view keyword) {
    if (token.size() != keyword.size()) return false;
    for (std::size_t i = 0; i < token.size(); ++i)
        if (token[i] != static_cast<Unit>(static_cast<unsigned char>(keyword[i]))) return false;
    return true;
}

// Number conversion of one whole token; false when it is no number (see above).
bool parse_float(std::string_view token, float& value);
bool parse_float(std::u16string_view token, float& value);

// The next token after `pos` converted as parse_float converts it, `pos` moved past the token:
// next_token and parse_float in one pass over the common decimal form. False when no token is
// left or it does not convert.
template <class Unit>
bool next_number(std::basic_string_view<Unit> line, std::size_t& pos, float& value);
extern template bool next_number(std::string_view, std::size_t&, float&);
extern template bool next_number(std::u16string_view, std::size_t&, float&);

}  // namespace kelto
