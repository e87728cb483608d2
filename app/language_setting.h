// The language choice saved on the 設定 tab ("Settings"/"Language" in the per-user settings
// file: "auto", "ja" or "en") and the language the program speaks from it and the environment
// (platform/language.h). Read here without the toolkit, so that `kelto` and the offscreen
// program follow the same choice as the window; the window writes it (app/file_open.h).
#pragma once

#include "platform/language.h"

#include <string_view>

namespace kelto {

inline constexpr const char* SETTINGS_LANGUAGE = "Language";

// The choice in the settings file's text (the INI form the settings are written in): automatic
// when it is not there or names no choice.
LanguageChoice language_choice_in(std::string_view settings_text);

// The choice in this user's settings file.
LanguageChoice read_language_choice();

// The language of this process: the environment's variables and the saved choice; sets it as
// the shown language and returns it.
Language start_in_chosen_language();

}  // namespace kelto
