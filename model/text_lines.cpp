#include "model/text_lines.h"

#include "platform/ui.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

static_assert(std::endian::native == std::endian::little,
              "the UTF-16LE text is read in place as char16_t");

namespace kelto {

void MemorySource::read(std::uint64_t offset, void* out, std::size_t n) const {
    if (offset > bytes_.size() || n > bytes_.size() - offset)
        throw FileEndError(path() + "\nファイルが途中で終わっています。");
    std::memcpy(out, bytes_.data() + offset, n);
}

namespace {

template <class Unit>
constexpr Unit LF = Unit(0x0A);
template <class Unit>
constexpr Unit CR = Unit(0x0D);

#ifdef __SSE2__
// One bit per code unit of the 16 units at p: set where the unit is an LF or a CR.
template <class Unit>
unsigned break_mask16(const Unit* p) {
    if constexpr (sizeof(Unit) == 1) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x0A)),
                                         _mm_cmpeq_epi8(v, _mm_set1_epi8(0x0D)));
        return static_cast<unsigned>(_mm_movemask_epi8(hit));
    } else {
        const __m128i lf = _mm_set1_epi16(0x0A), cr = _mm_set1_epi16(0x0D);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
        const __m128i ha = _mm_or_si128(_mm_cmpeq_epi16(a, lf), _mm_cmpeq_epi16(a, cr));
        const __m128i hb = _mm_or_si128(_mm_cmpeq_epi16(b, lf), _mm_cmpeq_epi16(b, cr));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(ha, hb)));
    }
}

// One bit per code unit of the 16 units at p: set where the unit is a CR.
template <class Unit>
unsigned cr_mask16(const Unit* p) {
    if constexpr (sizeof(Unit) == 1) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x0D))));
    } else {
        const __m128i cr = _mm_set1_epi16(0x0D);
        const __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), cr);
        const __m128i b =
            _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)), cr);
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(a, b)));
    }
}
#endif

// The first LF or CR in [p, end), or end.
template <class Unit>
const Unit* find_line_break(const Unit* p, const Unit* end) {
#ifdef __SSE2__
    while (end - p >= 16) {
        const unsigned mask = break_mask16(p);
        if (mask) return p + std::countr_zero(mask);
        p += 16;
    }
#endif
    while (p < end && *p != LF<Unit> && *p != CR<Unit>) ++p;
    return p;
}

// Counts the terminators of n units that end a line. `line_start` is the first unit not yet
// consumed by a terminator (1 when a CR just before these units takes the first); on return it
// is that position after the last terminator, n + 1 when a CR at the end takes the next unit.
template <class Unit>
std::uint64_t count_breaks(const Unit* text, std::size_t n, std::size_t& line_start) {
    std::uint64_t lines = 0;
    std::size_t i = 0;
#ifdef __SSE2__
    for (; n - i >= 16; i += 16) {
        const unsigned break_bits = break_mask16(text + i);
        if (!break_bits) continue;
        const unsigned cr_bits = cr_mask16(text + i);
        if (cr_bits == 0 && line_start <= i) {  // LF only: every one ends a line
            lines += static_cast<unsigned>(std::popcount(break_bits));
            line_start = i + static_cast<std::size_t>(31 - std::countl_zero(break_bits)) + 1;
            continue;
        }
        unsigned bits = break_bits;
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
        if (i < line_start || (text[i] != LF<Unit> && text[i] != CR<Unit>)) continue;
        ++lines;
        line_start = i + (text[i] == CR<Unit> ? 2 : 1);
    }
    return lines;
}

}  // namespace

template <class Unit>
TextLines<Unit>::TextLines(const ByteSource& source, std::size_t chunk_units)
    : source_(source),
      total_units_(source.size() / sizeof(Unit)),
      capacity_(static_cast<std::size_t>(std::min<std::uint64_t>(
          std::max<std::size_t>(chunk_units, 1), std::max<std::uint64_t>(total_units_, 1)))),
      buffer_(new Unit[capacity_]),
      pos_(buffer_.get()),
      end_(buffer_.get()) {}

template <class Unit>
void TextLines<Unit>::rewind() {
    taken_units_ = 0;
    pos_ = end_ = buffer_.get();
}

template <class Unit>
bool TextLines<Unit>::refill() {
    if (taken_units_ == total_units_) return false;
    const std::size_t kept = static_cast<std::size_t>(end_ - pos_);
    if (kept == capacity_) {
        std::unique_ptr<Unit[]> larger(new Unit[capacity_ * 2]);
        std::memcpy(larger.get(), pos_, kept * sizeof(Unit));
        buffer_ = std::move(larger);
        capacity_ *= 2;
    } else if (kept > 0 && pos_ != buffer_.get()) {
        std::memmove(buffer_.get(), pos_, kept * sizeof(Unit));
    }
    const auto n = static_cast<std::size_t>(
        std::min<std::uint64_t>(capacity_ - kept, total_units_ - taken_units_));
    source_.read(taken_units_ * sizeof(Unit), buffer_.get() + kept, n * sizeof(Unit));
    taken_units_ += n;
    pos_ = buffer_.get();
    end_ = pos_ + kept + n;
    return true;
}

template <class Unit>
bool TextLines<Unit>::next(View& line) {
    if (pos_ == end_ && !refill()) return false;
    std::size_t scanned = 0;  // units of the line already known to hold no break
    for (;;) {
        Unit* const brk = pos_ + (find_line_break<Unit>(pos_ + scanned, end_) - pos_);
        // A line that runs to the end of the buffer, or a CR whose next unit is not read yet,
        // needs more of the source.
        if (brk == end_ || (*brk == CR<Unit> && brk + 1 == end_)) {
            const auto at = static_cast<std::size_t>(brk - pos_);
            if (refill()) {
                scanned = at;
                continue;
            }
            line = View(pos_, at);
            pos_ = end_;
            return true;
        }
        line = View(pos_, static_cast<std::size_t>(brk - pos_));
        if (*brk == LF<Unit>) {
            pos_ = brk + 1;
        } else if (brk[1] == LF<Unit>) {
            pos_ = brk + 2;
        } else {
            // A lone CR: the unit after it is the line's last character.
            joined_.assign(pos_, brk);
            joined_.push_back(brk[1]);
            line = joined_;
            pos_ = brk + 2;
        }
        return true;
    }
}

template <class Unit>
bool TextLines<Unit>::next_non_blank(View& line) {
    while (next(line))
        if (!is_blank(line)) return true;
    return false;
}

template <class Unit>
bool TextLines<Unit>::skip_line(bool* facet) {
    if (pos_ == end_ && !refill()) return false;
    FacetMatcher matcher;
    for (;;) {
        Unit* const brk = pos_ + (find_line_break<Unit>(pos_, end_) - pos_);
        if (facet) matcher.feed(pos_, brk);
        if (brk == end_) {  // the line goes on in the next chunk, or the input ends
            pos_ = end_;
            if (refill()) continue;
            break;
        }
        const bool cr = *brk == CR<Unit>;
        pos_ = brk + 1;
        if (cr && (pos_ != end_ || refill())) {
            if (*pos_ != LF<Unit> && facet) matcher.feed(pos_, pos_ + 1);
            ++pos_;
        }
        break;
    }
    if (facet) *facet = matcher.found();
    return true;
}

template <class Unit>
std::uint64_t TextLines<Unit>::count_remaining() {
    // Counts what repeated next() calls would return: every terminator found from a line's
    // start, plus a partial last line. A CR consumes the unit after it, so a break right after
    // a CR does not end a line of its own.
    std::uint64_t lines = 0;
    bool cr_takes_next = false;
    bool open_line = false;  // units after the last terminator
    while (pos_ != end_ || refill()) {
        const auto n = static_cast<std::size_t>(end_ - pos_);
        std::size_t line_start = cr_takes_next ? 1 : 0;
        lines += count_breaks<Unit>(pos_, n, line_start);
        cr_takes_next = line_start > n;
        open_line = line_start < n;
        pos_ = end_;
    }
    return lines + (open_line ? 1 : 0);
}

template class TextLines<char>;
template class TextLines<char16_t>;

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
// inf/nan, long mantissas, large exponents, no digits, a second sign), which the library
// conversion handles.
// On success `p` is moved past the number.
template <class Char>
bool parse_plain_decimal(const Char*& number, const Char* end, float& value) {
    const Char* p = number;
    bool negative = false;
    if (p < end && (*p == Char('+') || *p == Char('-'))) {
        negative = *p == Char('-');
        ++p;
    }
    // Every digit goes into the mantissa, leading zeros included (they add nothing), so its
    // decimal digits are the significant ones: below 10^8 it has at most eight. Digits past
    // what 64 bits hold only mark the number as too long.
    std::uint64_t mantissa = 0;
    int scale = 0;
    bool too_long = false;
    const Char* digits_start = p;
    for (; p < end; ++p) {
        const auto d = static_cast<std::uint32_t>(*p - Char('0'));
        if (d > 9) break;
        if (mantissa >= 100'000'000) too_long = true;
        else mantissa = mantissa * 10 + d;
    }
    bool any_digit = p != digits_start;
    if (p < end && *p == Char('.')) {
        const Char* fraction_start = ++p;
        for (; p < end; ++p) {
            const auto d = static_cast<std::uint32_t>(*p - Char('0'));
            if (d > 9) break;
            if (mantissa >= 100'000'000) too_long = true;
            else mantissa = mantissa * 10 + d;
        }
        scale = -static_cast<int>(std::min<std::ptrdiff_t>(p - fraction_start, 100'000));
        any_digit = any_digit || p != fraction_start;
    }
    if (too_long || mantissa >= 100'000'000) return false;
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
            p = q;
        }
    }
    if (mantissa == 0) {
        value = negative ? -0.0f : 0.0f;
        number = p;
        return true;
    }
    if (mantissa > (std::uint64_t{1} << 24) || scale < -10 || scale > 10) return false;
    const float m = static_cast<float>(mantissa);
    const float v = scale >= 0 ? m * POW10[scale] : m / POW10[-scale];
    value = negative ? -v : v;
    number = p;
    return true;
}

}  // namespace

bool parse_float(std::string_view token, float& value) {
    const char* p = token.data();
    const char* const end = token.data() + token.size();
    if (parse_plain_decimal(p, end, value)) {
        if (p == end) return true;
        return false;  // a plain number followed by more: "1,5", "1.5mm"
    }
    // Hexadecimal is no number of this format, whatever the library makes of it.
    for (const char c : token)
        if (c == 'x' || c == 'X') return false;
    // Everything else goes to the library conversion itself, in the classic locale.
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char small[64];
    std::string large;
    char* text = small;
    if (token.size() >= sizeof small) {
        large.assign(token);
        text = large.data();
    } else {
        std::memcpy(small, token.data(), token.size());
        small[token.size()] = '\0';
    }
    char* stop = nullptr;
    errno = 0;
    // Out of range is still a number: beyond the float range it is infinite, below it subnormal
    // or zero, as the library rounds it.
    const float v = strtof_l(text, &stop, classic);
    if (token.empty() || stop != text + token.size()) return false;
    value = v;
    return true;
}

bool parse_float(std::u16string_view token, float& value) {
    // Only ASCII units can belong to a number.
    char small[64];
    std::string large;
    char* out = small;
    if (token.size() > sizeof small) {
        large.resize(token.size());
        out = large.data();
    }
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (token[i] >= 0x80) return false;
        out[i] = static_cast<char>(token[i]);
    }
    return parse_float(std::string_view(out, token.size()), value);
}

template <class Unit>
bool next_number(std::basic_string_view<Unit> line, std::size_t& pos, float& value) {
    const Unit* const begin = line.data();
    const Unit* const end = begin + line.size();
    const Unit* p = begin + pos;
    while (p < end && is_white_space(*p)) ++p;
    if (p == end) {
        pos = line.size();
        return false;
    }
    const Unit* const start = p;
    // The common form converts on the way; it is the number when the token ends right after it.
    const bool converted = parse_plain_decimal(p, end, value);
    if (converted && (p == end || is_white_space(*p))) {
        pos = static_cast<std::size_t>(p - begin);
        return true;
    }
    while (p < end && !is_white_space(*p)) ++p;
    pos = static_cast<std::size_t>(p - begin);
    return parse_float(std::basic_string_view<Unit>(start, static_cast<std::size_t>(p - start)), value);
}

template bool next_number(std::string_view, std::size_t&, float&);
template bool next_number(std::u16string_view, std::size_t&, float&);

}  // namespace kelto
