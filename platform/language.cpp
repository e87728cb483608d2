/*
 * Chooses the language by a fixed precedence and keeps the result in one process-wide variable,
 * which is Japanese until set_shown_language is called. choose_language reads only the values
 * passed to it, and language_environment fills them from this process's variables, with unset ones
 * left empty. A saved choice and its settings-file text convert both ways through one switch, so
 * the two directions always agree.
 */
#include "platform/language.h"

#include <cstdlib>

namespace kelto {
namespace {

Language shown = Language::japanese;

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// "C", "POSIX" and their codeset or modifier forms ("C.UTF-8", "C.utf8", "POSIX@x").
bool is_c_locale(std::string_view locale) {
    const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
    return name == "C" || name == "POSIX";
}

// The language of one locale or LANGUAGE entry: "ja", "ja_JP.UTF-8" … Japanese, the rest English.
Language language_of(std::string_view locale) {
    // A C or POSIX entry in LANGUAGE also counts as Japanese; for example "C.UTF-8" is cut to "C"
    // before the comparison.
    if (is_c_locale(locale)) return Language::japanese;
    // The code is the text before any "_", "." or "@": "ja_JP.UTF-8" gives "ja" (Japanese),
    // "en_US" gives "en" (English).
    const std::string_view code = locale.substr(0, locale.find_first_of("_.@"));
    return code == "ja" ? Language::japanese : Language::english;
}

}  // namespace

Language choose_language(const LanguageEnvironment& environment, LanguageChoice saved) {
    if (environment.kelto_lang == "ja") return Language::japanese;
    if (environment.kelto_lang == "en") return Language::english;
    if (saved == LanguageChoice::japanese) return Language::japanese;
    if (saved == LanguageChoice::english) return Language::english;
    // The first non-empty of LC_ALL, LC_MESSAGES and LANG; when all three are empty this is LANG's
    // empty string, which the next line treats as Japanese.
    const std::string& locale = !environment.lc_all.empty()        ? environment.lc_all
                                : !environment.lc_messages.empty() ? environment.lc_messages
                                                                   : environment.lang;
    if (locale.empty() || is_c_locale(locale)) return Language::japanese;
    std::string_view list = environment.language;
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view entry = list.substr(0, colon);
        // Empty entries, as in "::en", are skipped. The first non-empty entry decides even when it
        // names neither Japanese nor English, which then gives English.
        if (!entry.empty()) return language_of(entry);
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return language_of(locale);
}

LanguageEnvironment language_environment() {
    return {variable("KELTO_LANG"), variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG")};
}

const char* language_choice_value(LanguageChoice choice) {
    switch (choice) {
        case LanguageChoice::japanese: return "ja";
        case LanguageChoice::english: return "en";
        case LanguageChoice::automatic: break;
    }
    return "auto";
}

std::optional<LanguageChoice> language_choice_from_value(std::string_view value) {
    for (const LanguageChoice choice : {LanguageChoice::automatic, LanguageChoice::japanese, LanguageChoice::english})
        if (value == language_choice_value(choice)) return choice;
    return std::nullopt;
}

Language shown_language() { return shown; }
void set_shown_language(Language language) { shown = language; }

}  // namespace kelto
