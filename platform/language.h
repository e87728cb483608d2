// The language the program speaks: Japanese (its own language, the texts as written in the
// source) or English, chosen once at start-up from the environment and the user's saved choice.
//
// The rule, in order: KELTO_LANG=ja|en decides outright; then the choice saved on the 設定 tab
// (日本語 or English; with neither on the locale decides); then the locale of messages, as gettext finds
// it: LC_ALL, else LC_MESSAGES, else LANG (the first that is set and not empty). A locale of C or
// POSIX (C.UTF-8 too), or none at all, is Japanese, whatever LANGUAGE says, so scripts and tests
// in a C locale see the texts as written. Otherwise LANGUAGE's list (colon-separated) decides by
// its first entry, then the locale itself: ja… is Japanese, every other language English.
// Pure: the environment is passed in as values; no toolkit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelto {

enum class Language { japanese, english };

// The user's choice on the 設定 tab, saved in the settings file.
enum class LanguageChoice { automatic, japanese, english };

// The variables the rule reads; an unset variable is empty.
struct LanguageEnvironment {
    std::string kelto_lang;
    std::string language;
    std::string lc_all;
    std::string lc_messages;
    std::string lang;
};

Language choose_language(const LanguageEnvironment& environment, LanguageChoice saved);

// This process's variables.
LanguageEnvironment language_environment();

// The saved choice's value in the settings file ("auto", "ja", "en") and back; nullopt for a
// value that names none.
const char* language_choice_value(LanguageChoice choice);
std::optional<LanguageChoice> language_choice_from_value(std::string_view value);

// The language this process shows its texts in: Japanese until the program's start-up sets it.
Language shown_language();
void set_shown_language(Language language);

}  // namespace kelto
