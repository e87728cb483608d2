// Which language the program speaks: the environment's variables in their standard order, the
// KELTO_LANG override and the choice saved on the 設定 tab, which the window writes through the
// toolkit's settings and the fronts without a toolkit read back as text.
#include "app/file_open.h"
#include "app/language_setting.h"
#include "platform/language.h"
#include "tests/model/stl_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kelto::test {
namespace {

constexpr Language JA = Language::japanese;
constexpr Language EN = Language::english;
constexpr LanguageChoice AUTO = LanguageChoice::automatic;

TEST(LanguageRule, TheOverrideTheSavedChoiceAndTheLocaleInTheirOrder) {
    struct Case {
        LanguageEnvironment environment;  // KELTO_LANG, LANGUAGE, LC_ALL, LC_MESSAGES, LANG
        LanguageChoice saved;
        Language expected;
    };
    const Case cases[] = {
        // No locale, and the C locale in its spellings: the program's own language.
        {{}, AUTO, JA},
        {{"", "", "", "", "C"}, AUTO, JA},
        {{"", "", "", "", "C.UTF-8"}, AUTO, JA},
        {{"", "", "", "", "POSIX"}, AUTO, JA},
        // One language from LANG.
        {{"", "", "", "", "ja_JP.UTF-8"}, AUTO, JA},
        {{"", "", "", "", "ja"}, AUTO, JA},
        {{"", "", "", "", "en_US.UTF-8"}, AUTO, EN},
        {{"", "", "", "", "de_DE.UTF-8"}, AUTO, EN},
        {{"", "", "", "", "jam_JM.UTF-8"}, AUTO, EN},  // Jamaican, not Japanese
        // LC_ALL over LC_MESSAGES over LANG; an empty one counts as unset.
        {{"", "", "en_GB.UTF-8", "", "ja_JP.UTF-8"}, AUTO, EN},
        {{"", "", "ja_JP.UTF-8", "en_US.UTF-8", "en_US.UTF-8"}, AUTO, JA},
        {{"", "", "", "en_US.UTF-8", "ja_JP.UTF-8"}, AUTO, EN},
        {{"", "", "C", "", "en_US.UTF-8"}, AUTO, JA},
        // LANGUAGE's first entry before the locale, unless the locale is C.
        {{"", "ja:en", "", "", "en_US.UTF-8"}, AUTO, JA},
        {{"", "en:ja", "", "", "ja_JP.UTF-8"}, AUTO, EN},
        {{"", ":de_DE", "", "", "ja_JP.UTF-8"}, AUTO, EN},
        {{"", "en", "", "", "C.UTF-8"}, AUTO, JA},
        {{"", "en", "", "", ""}, AUTO, JA},
        // The saved choice over the environment; KELTO_LANG over both; an unknown KELTO_LANG ignored.
        {{"", "", "", "", "C.UTF-8"}, LanguageChoice::english, EN},
        {{"", "", "", "", "en_US.UTF-8"}, LanguageChoice::japanese, JA},
        {{"en", "", "", "", "ja_JP.UTF-8"}, LanguageChoice::japanese, EN},
        {{"ja", "en", "en_US.UTF-8", "", ""}, LanguageChoice::english, JA},
        {{"fr", "", "", "", "ja_JP.UTF-8"}, AUTO, JA},
    };
    for (const Case& c : cases) {
        const LanguageEnvironment& e = c.environment;
        EXPECT_EQ(choose_language(e, c.saved), c.expected)
            << "KELTO_LANG=" << e.kelto_lang << " LANGUAGE=" << e.language << " LC_ALL=" << e.lc_all
            << " LC_MESSAGES=" << e.lc_messages << " LANG=" << e.lang << " saved=" << language_choice_value(c.saved);
    }
}

TEST(LanguageSetting, TheSavedChoiceIsFoundInItsSectionOnly) {
    const std::pair<const char*, LanguageChoice> cases[] = {
        {"", AUTO},
        {"[Settings]\nLanguage=en\n", LanguageChoice::english},
        {"[Settings]\r\nWheelForwardZoomsOut=true\r\nLanguage = ja\r\n", LanguageChoice::japanese},
        {"[Settings]\nLanguage=auto\n", AUTO},
        {"[Settings]\nLanguage=fr\n", AUTO},
        {"[Other]\nLanguage=en\n[Settings]\nLastPath=/parts\n", AUTO},
        {"[Settings]\nLastPath=/parts\n[Other]\nLanguage=en", AUTO},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(language_choice_in(text), expected) << text;
}

// The window saves the choice through the toolkit's settings; `kelto` reads it back without it,
// and the other settings beside it stay as they were.
TEST(LanguageSetting, TheWindowsChoiceIsReadBackByTheFronts) {
    TempDir home;
    const std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", home.path().c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(read_language_choice(), AUTO);
    write_wheel_forward_zooms_out(true);
    for (const LanguageChoice choice : {LanguageChoice::english, LanguageChoice::japanese, AUTO}) {
        write_language_choice(choice);
        EXPECT_EQ(read_language_choice(), choice) << language_choice_value(choice);
    }
    EXPECT_TRUE(read_wheel_forward_zooms_out());
    ::setenv("HOME", old_home.c_str(), 1);
}

}  // namespace
}  // namespace kelto::test
