// The program's texts in the language it speaks. The texts are written in Japanese throughout
// the source; their English comes from one list, translations/kelto_en.ts (Qt Linguist's
// format), which the build compiles both into the window's translator (lrelease) and into the
// table below, for the fronts without a toolkit.
//
// A list entry is a whole text ("開く" → "Open") or a pattern whose %1…%9 stand for the parts
// that vary ("%1 行目: %2" → "Line %1: %2"); the parts a pattern takes are translated in turn,
// so a message built from a path, a reason and a cause reads in English throughout. A text that
// matches no entry as a whole is translated line by line, and a line that matches none is left
// as it is (a path, a number, a machine word). Under Japanese every text is returned unchanged.
// Pure: no toolkit.
#pragma once

#include "platform/language.h"

#include <span>
#include <string>
#include <string_view>

namespace kelto {

struct TranslatedText {
    std::string_view source;   // the text as the program writes it, Japanese
    std::string_view english;  // its English, with the same %1…%9
};

// Every finished entry of translations/kelto_en.ts, in the file's order (generated at build time).
extern const std::span<const TranslatedText> ENGLISH_TEXTS;

// The text in the given language.
std::string translated(std::string_view text, Language language);

// The text in the language this process shows (shown_language()).
std::string shown_text(std::string_view text);

}  // namespace kelto
