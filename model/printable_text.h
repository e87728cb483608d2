// Text from outside (file names) made safe to print: valid UTF-8 without control characters.
// Each byte that is no part of a valid UTF-8 sequence, and each control character (C0, DEL and
// the C1 range, newline and escape included), becomes the four characters "\xNN" of its byte(s);
// everything else — other languages' letters, spaces, backslashes — stays as it is. Pure.
#pragma once

#include <string>
#include <string_view>

namespace kelto {

std::string printable_text(std::string_view text);

// printable_text with XML's (and HTML's) five markup characters written as entities (&amp; &lt;
// &gt; &quot;; the apostrophe left as it is): safe inside element text and double-quoted
// attributes.
std::string xml_escaped(std::string_view text);

}  // namespace kelto
