#include "model/utf16_text.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <system_error>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

static_assert(std::endian::native == std::endian::little,
              "the UTF-16LE text is read in place as char16_t");

namespace kelto {
namespace {

constexpr char16_t LF = 0x0A;
constexpr char16_t CR = 0x0D;

// The first LF or CR in [p, end), or end.
const char16_t* find_line_break(const char16_t* p, const char16_t* end) {
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi16(LF);
    const __m128i cr = _mm_set1_epi16(CR);
    while (end - p >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(v, lf), _mm_cmpeq_epi16(v, cr));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (mask) return p + (std::countr_zero(mask) >> 1);
        p += 8;
    }
#endif
    while (p < end && *p != LF && *p != CR) ++p;
    return p;
}

#ifdef __SSE2__
// One bit per code unit of the 16 units at p: set where the unit equals c.
unsigned unit_mask16(const char16_t* p, __m128i c) {
    const __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), c);
    const __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)), c);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(a, b)));
}
#endif

}  // namespace

Utf16View utf16_units(const unsigned char* bytes, std::size_t size) {
    return {reinterpret_cast<const char16_t*>(bytes), size / 2};
}

bool Utf16LineReader::next(Utf16View& line) {
    if (pos_ == end_) return false;
    const char16_t* start = pos_;
    const char16_t* brk = find_line_break(start, end_);
    if (brk == end_) {
        line = Utf16View(start, static_cast<std::size_t>(end_ - start));
        pos_ = end_;
        return true;
    }
    line = Utf16View(start, static_cast<std::size_t>(brk - start));
    if (*brk == LF || brk + 1 == end_) {
        pos_ = brk + 1;
    } else if (brk[1] == LF) {
        pos_ = brk + 2;
    } else {
        // A lone CR: the unit after it is the line's last character.
        joined_.assign(start, brk);
        joined_.push_back(brk[1]);
        line = joined_;
        pos_ = brk + 2;
    }
    return true;
}

bool Utf16LineReader::next_non_blank(Utf16View& line) {
    while (next(line))
        if (!is_blank(line)) return true;
    return false;
}

std::uint64_t Utf16LineReader::count_remaining() {
    // Counts what repeated next() calls would return: every terminator found from a line's
    // start, plus a partial last line. A CR consumes the unit after it, so a break right after
    // a CR does not end a line of its own.
    const char16_t* const text = pos_;
    const std::size_t n = static_cast<std::size_t>(end_ - pos_);
    std::uint64_t lines = 0;
    std::size_t line_start = 0;  // first unit not yet consumed by a terminator
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi16(LF);
    const __m128i cr = _mm_set1_epi16(CR);
    for (; n - i >= 16; i += 16) {
        const unsigned cr_bits = unit_mask16(text + i, cr);
        const unsigned lf_bits = unit_mask16(text + i, lf);
        if (cr_bits == 0 && line_start <= i) {  // LF only: every one ends a line
            if (lf_bits) {
                lines += static_cast<unsigned>(std::popcount(lf_bits));
                line_start = i + static_cast<std::size_t>(31 - std::countl_zero(lf_bits)) + 1;
            }
            continue;
        }
        unsigned bits = lf_bits | cr_bits;
        while (bits) {
            const int b = std::countr_zero(bits);
            bits &= bits - 1;
            const std::size_t at = i + static_cast<std::size_t>(b);
            if (at < line_start) continue;  // consumed by the CR before it
            ++lines;
            line_start = at + ((cr_bits >> b) & 1u ? 2 : 1);
        }
    }
#endif
    for (; i < n; ++i) {
        if (i < line_start || (text[i] != LF && text[i] != CR)) continue;
        ++lines;
        line_start = i + (text[i] == CR ? 2 : 1);
    }
    if (line_start < n) ++lines;
    pos_ = end_;
    return lines;
}

bool is_blank(Utf16View line) {
    for (char16_t c : line)
        if (!is_white_space(c)) return false;
    return true;
}

bool contains_facet_any_case(Utf16View line) {
    static constexpr char16_t word[] = u"facet";
    const std::size_t n = line.size();
    for (std::size_t i = 0; i + 5 <= n; ++i) {
        if ((line[i] | 0x20) != u'f') continue;
        std::size_t k = 1;
        while (k < 5 && (line[i + k] | 0x20) == word[k]) ++k;
        if (k == 5) return true;
    }
    return false;
}

Utf16View next_token(Utf16View line, std::size_t& pos) {
    const std::size_t n = line.size();
    while (pos < n && is_white_space(line[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < n && !is_white_space(line[pos])) ++pos;
    return line.substr(start, pos - start);
}

bool token_is(Utf16View token, std::string_view keyword) {
    if (token.size() != keyword.size()) return false;
    for (std::size_t i = 0; i < token.size(); ++i)
        if (token[i] != static_cast<unsigned char>(keyword[i])) return false;
    return true;
}

namespace {

constexpr float POW10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

template <class Char>
constexpr bool is_digit(Char c) {
    return c >= Char('0') && c <= Char('9');
}

// The common decimal form, [sign] digits [. digits] [e [sign] digits], with at most 8
// significant digits whose value fits in 24 bits and a decimal exponent within +-10: then the
// value and the power of ten are exact floats and one float multiply or divide rounds the result
// correctly, as the library conversion would. Returns false for anything else (hexadecimal,
// inf/nan, long mantissas, large exponents, no digits), which the library conversion handles.
template <class Char>
bool parse_plain_decimal(const Char* p, const Char* end, float& value) {
    bool negative = false;
    if (p < end && (*p == Char('+') || *p == Char('-'))) {
        negative = *p == Char('-');
        ++p;
    }
    std::uint32_t mantissa = 0;
    int significant = 0, scale = 0;
    bool any_digit = false;
    for (; p < end && is_digit(*p); ++p) {
        any_digit = true;
        if (mantissa == 0 && *p == Char('0')) continue;
        mantissa = mantissa * 10 + static_cast<std::uint32_t>(*p - Char('0'));
        if (++significant > 8) return false;
    }
    if (p < end && *p == Char('.')) {
        for (++p; p < end && is_digit(*p); ++p) {
            any_digit = true;
            --scale;
            if (mantissa == 0 && *p == Char('0')) continue;
            mantissa = mantissa * 10 + static_cast<std::uint32_t>(*p - Char('0'));
            if (++significant > 8) return false;
        }
    }
    if (!any_digit) return false;
    if (p < end && (*p == Char('x') || *p == Char('X'))) return false;  // maybe hexadecimal
    if (p < end && (*p == Char('e') || *p == Char('E'))) {
        const Char* q = p + 1;
        bool exp_negative = false;
        if (q < end && (*q == Char('+') || *q == Char('-'))) {
            exp_negative = *q == Char('-');
            ++q;
        }
        if (q < end && is_digit(*q)) {  // otherwise the "e" is not part of the number
            int exponent = 0;
            for (; q < end && is_digit(*q); ++q) {
                exponent = exponent * 10 + static_cast<int>(*q - Char('0'));
                if (exponent > 1000) return false;
            }
            scale += exp_negative ? -exponent : exponent;
        }
    }
    if (mantissa == 0) {
        value = negative ? -0.0f : 0.0f;
        return true;
    }
    if (mantissa > (1u << 24) || scale < -10 || scale > 10) return false;
    const float m = static_cast<float>(mantissa);
    const float v = scale >= 0 ? m * POW10[scale] : m / POW10[-scale];
    value = negative ? -v : v;
    return true;
}

}  // namespace

bool parse_float(std::string_view token, float& value) {
    if (parse_plain_decimal(token.data(), token.data() + token.size(), value)) return true;
    const char* p = token.data();
    const char* const last = p + token.size();
    bool negative = false;
    if (p < last && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    float v = 0.0f;
    if (last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        const auto [ptr, ec] = std::from_chars(p + 2, last, v, std::chars_format::hex);
        if (ec == std::errc::result_out_of_range) return false;
        // "0x" with no hexadecimal digits after it: the value is the 0 before the x.
        if (ec != std::errc()) v = 0.0f;
    } else {
        if (p < last && (*p == '+' || *p == '-')) return false;  // one sign only
        const auto [ptr, ec] = std::from_chars(p, last, v, std::chars_format::general);
        if (ec != std::errc()) return false;
    }
    value = negative ? -v : v;
    return true;
}

bool parse_float(Utf16View token, float& value) {
    if (parse_plain_decimal(token.data(), token.data() + token.size(), value)) return true;
    // Only ASCII units can belong to a number, so its longest valid prefix ends before the
    // first other unit.
    std::size_t n = 0;
    while (n < token.size() && token[n] < 0x80) ++n;
    char small[64];
    std::string large;
    char* out = small;
    if (n > sizeof small) {
        large.resize(n);
        out = large.data();
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>(token[i]);
    return parse_float(std::string_view(out, n), value);
}

}  // namespace kelto
