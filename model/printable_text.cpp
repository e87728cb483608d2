/*
 * Turns arbitrary bytes into printable UTF-8 one sequence at a time. utf8_sequence decides whether
 * a valid sequence starts at a position. printable_text either copies that sequence or writes each
 * of its bytes as \xNN through escape. xml_escaped runs printable_text first and then replaces the
 * markup characters.
 */
#include "model/printable_text.h"

#include <cstdint>

namespace kelto {
namespace {

// The length of the valid UTF-8 sequence at text[i] (shortest form, no surrogates, at most
// U+10FFFF), with its code point; 0 when none starts there.
std::size_t utf8_sequence(std::string_view text, std::size_t i, std::uint32_t& code) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t b = byte(i);
    std::size_t n = 0;
    if (b < 0x80) {
        code = b;
        return 1;
    }
    // C0 and C1 are excluded as lead bytes because they could only start overlong two-byte forms;
    // lead bytes above F4 would exceed U+10FFFF.
    if (b >= 0xC2 && b <= 0xDF) n = 2, code = b & 0x1Fu;
    else if (b >= 0xE0 && b <= 0xEF) n = 3, code = b & 0x0Fu;
    else if (b >= 0xF0 && b <= 0xF4) n = 4, code = b & 0x07u;
    else return 0;
    // A sequence cut off by the end of the text is invalid, so text is never read past its end.
    if (i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(i + k) & 0x3Fu);
    }
    // Example: E0 80 80 decodes to 0, below 0x800, so it is overlong; ED A0 80 decodes to 0xD800,
    // a surrogate. Both are rejected.
    const bool overlong = (n == 3 && code < 0x800) || (n == 4 && code < 0x10000);
    if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return n;
}

void escape(std::string& out, std::uint8_t b) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    out += "\\x";
    out += HEX[b >> 4];
    out += HEX[b & 15];
}

}  // namespace

std::string printable_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t code = 0;
        const std::size_t n = utf8_sequence(text, i, code);
        // C1 controls are found by code point, so U+0085 (C2 85) is escaped as \xC2\x85, both
        // bytes.
        const bool control = n > 0 && (code < 0x20 || (code >= 0x7F && code <= 0x9F));
        if (n == 0 || control) {
            for (std::size_t k = 0; k < (n ? n : 1); ++k) escape(out, static_cast<std::uint8_t>(text[i + k]));
            // An invalid byte advances by one, so the bytes after a broken lead are examined
            // again, and a valid sequence among them still passes.
            i += n ? n : 1;
            continue;
        }
        out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

std::string xml_escaped(std::string_view text) {
    // The markup characters are replaced after printable_text, and the \xNN text it adds contains
    // none of them, so those escapes pass through unchanged.
    const std::string s = printable_text(text);
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace kelto
