// The window's texts in the language the program speaks: Qt's translator first (the compiled
// translations/kelto_en.qm, which install_translators loads), then the shared table
// (platform/translation.h) for texts built from parts, which a translator cannot look up whole.
// Also Qt's own dialogs and buttons in the same language: qtbase's Japanese under Japanese, Qt's
// built-in English otherwise.
#pragma once

#include "platform/language.h"

#include <QString>

#include <string_view>

class QCoreApplication;

namespace kelto {

// The context of every entry of translations/kelto_en.ts.
inline constexpr const char* TRANSLATION_CONTEXT = "Kelto";

// Loads the translators of `language` into the application (they live as long as it does) and
// makes it the process's shown language. The program's own translation is looked for in
// "translations" beside the program, then in "../share/kelto/translations"; when it is missing
// the shared table still translates every text.
void install_translators(QCoreApplication& app, Language language);

// A text of the program (UTF-8, as written in the source) as the window shows it.
QString shown_qstring(std::string_view text);

}  // namespace kelto
