/*
 * Reads the saved language choice by scanning the settings file's INI text line by line for the
 * language key inside the settings section. That choice and the environment then give the
 * process's shown language. A missing file, section or key, or an unknown value, all fall back to
 * automatic.
 */
#include "app/language_setting.h"

#include "app/file_open.h"
#include "app/settings_file.h"

#include <optional>
#include <string>

namespace kelto {
namespace {

// Strips spaces, tabs and carriage returns at both ends, so CRLF lines compare equal: "  ja \r"
// gives "ja", and an all-blank line gives empty.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

LanguageChoice language_choice_in(std::string_view settings_text) {
    const std::string section = std::string("[") + SETTINGS_SECTION + "]";
    bool in_section = false;
    while (!settings_text.empty()) {
        const std::size_t end = settings_text.find('\n');
        const std::string_view line = trimmed(settings_text.substr(0, end));
        settings_text = end == std::string_view::npos ? std::string_view() : settings_text.substr(end + 1);
        // A header line switches the section on or off, so keys before any header or under other
        // sections are ignored.
        if (!line.empty() && line.front() == '[') {
            in_section = line == section;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!in_section || equals == std::string_view::npos || trimmed(line.substr(0, equals)) != SETTINGS_LANGUAGE)
            continue;
        // The first matching key decides, even when its value names no choice; later duplicates
        // are never read.
        return language_choice_from_value(trimmed(line.substr(equals + 1))).value_or(LanguageChoice::automatic);
    }
    return LanguageChoice::automatic;
}

LanguageChoice read_language_choice() {
    const std::optional<std::string> bytes = read_settings_bytes(settings_file_path());
    return bytes ? language_choice_in(*bytes) : LanguageChoice::automatic;
}

Language start_in_chosen_language() {
    const Language language = choose_language(language_environment(), read_language_choice());
    set_shown_language(language);
    return language;
}

}  // namespace kelto
