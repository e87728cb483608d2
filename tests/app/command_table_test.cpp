// The ribbon's command table and the pure work of its commands: check states, the switches,
// Draft and Section on a loaded box, the section position box (its list, its text, its clamp)
// and the position format.
#include "app/command_table.h"
#include "app/options.h"
#include "app/shortcuts.h"
#include "app/last_path.h"
#include "platform/recording_ui.h"
#include "tests/model/stl_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <limits>
#include <set>

namespace kelto::test {
namespace {

const CommandDescriptor& command(std::int32_t id) {
    const CommandDescriptor* c = find_command(id);
    if (!c) throw std::runtime_error("no command " + std::to_string(id));
    return *c;
}

std::vector<std::int32_t> checked_ids(const ViewSettings& settings) {
    std::vector<std::int32_t> ids;
    for (const CommandDescriptor& c : COMMANDS)
        if (command_checked(c, settings)) ids.push_back(c.id);
    return ids;
}

TEST(CommandTable, EveryIdOnceAndEverySwitchNamesItsSetting) {
    std::set<std::int32_t> ids;
    for (const CommandDescriptor& c : COMMANDS) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ids.insert(c.id).second);
        const bool switches = c.kind == CommandKind::toggle || c.kind == CommandKind::radio ||
                              c.kind == CommandKind::radio_off;
        EXPECT_EQ(switches, c.setting != Setting::none && c.setting != Setting::section_position);
        if (c.place == Place::panel) {
            EXPECT_NE(c.panel, nullptr);
        }
    }
    for (const CommandId id : QUICK_ACCESS) EXPECT_NE(find_command(id), nullptr);
}

// The one list of keys: each names a command of the table, no key serves two commands, and the
// tooltip shows the keys after the command's own first line.
TEST(Shortcuts, EachKeyOnceForACommandOfTheTableAndShownInItsTooltip) {
    std::set<std::string> keys;
    for (const CommandShortcut& s : SHORTCUTS) {
        EXPECT_NE(find_command(s.id), nullptr) << s.id;
        for (const char* key : s.keys) {
            if (!key) continue;
            EXPECT_TRUE(keys.insert(key).second) << key;
        }
    }
    EXPECT_EQ(tooltip_with_keys("全体表示", ID_VIEW_FIT), "全体表示 (F, Home)");
    EXPECT_EQ(tooltip_with_keys("抜き方向の側から見ます。", ID_VIEW_PULL), "抜き方向の側から見ます。 (Ctrl+8)");
    EXPECT_EQ(tooltip_with_keys("表示をクリアします。", ID_VIEW_CLEAR), "表示をクリアします。");
}

TEST(CommandTable, FreshSettingsCheckShadingHiddenBackFacesCoordinateAndSelectedBox) {
    const std::vector<std::int32_t> expected{ID_VIEW_COORDINATE, ID_VIEW_SHADING, ID_VIEW_BOUNDING_SEL,
                                             ID_SETTING_BACKFACE_HIDDEN};
    EXPECT_EQ(checked_ids(ViewSettings{}), expected);
}

// Pressing a button twice: radios keep their value, radios that switch off go back to 0, toggles
// come back to where they were.
TEST(CommandTable, PressingACheckedButtonKeepsRadiosAndSwitchesOffTheOthers) {
    struct Case {
        std::int32_t id;
        bool checked_after_second_press;
    };
    const Case cases[] = {
        {ID_VIEW_WIREFRAME, true},        {ID_VIEW_SHADING_WIRE, true}, {ID_SETTING_BACKFACE_RED, true},
        {ID_VIEW_BOUNDING_ALL, false},    {ID_VIEW_BOUNDING_EACH, false}, {ID_VIEW_ORIGIN, false},
        {ID_SECTION_INVERSE, false},      {ID_DRAFT_INVERSE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(command(c.id).name);
        ViewSettings s;
        apply_setting(command(c.id), s);
        EXPECT_TRUE(command_checked(command(c.id), s));
        apply_setting(command(c.id), s);
        EXPECT_EQ(command_checked(command(c.id), s), c.checked_after_second_press);
    }
    // The selected-box button is on at start: one press switches bounding boxes off.
    ViewSettings s;
    apply_setting(command(ID_VIEW_BOUNDING_SEL), s);
    EXPECT_EQ(s.bounding_mode, BOUNDING_NONE);
    // A radio switches its siblings off.
    apply_setting(command(ID_VIEW_HLR), s);
    EXPECT_EQ(s.display_mode, DISPLAY_HLR);
    EXPECT_FALSE(command_checked(command(ID_VIEW_SHADING), s));
}

struct LoadedBox {
    TempDir dir;
    RecordingUi ui;
    ModelStore store{ui};
    Analyses analyses;
    ViewSettings settings;
    explicit LoadedBox(std::array<float, 3> lo = {-4, 2, 0}, std::array<float, 3> hi = {6, 7, 10}) {
        if (!store.add_file(dir.write("box.stl", binary_stl(box(lo, hi))))) throw std::runtime_error("box");
    }
};

TEST(SectionCommand, XyThroughTheMiddleOfAZRangeOf0To10ListsEveryUnit) {
    LoadedBox b;
    EXPECT_TRUE(section_command(b.store, b.analyses, b.settings, SECTION_XY));
    EXPECT_EQ(b.settings.section_axis, SECTION_XY);
    EXPECT_FLOAT_EQ(b.settings.section_position, 5.0f);
    EXPECT_GT(b.analyses.section.total, 0);
    EXPECT_EQ(format_position(b.settings.section_position), "       5.000000");
    const std::vector<std::string> expected{
        "       0.000000", "       1.000000", "       2.000000", "       3.000000", "       4.000000", "       5.000000",
        "       6.000000", "       7.000000", "       8.000000", "       9.000000", "       10.00000"};
    EXPECT_EQ(section_combo_items(b.store, b.settings), expected);

    // Pressed again: off, no outline; the position stays.
    EXPECT_FALSE(section_command(b.store, b.analyses, b.settings, SECTION_XY));
    EXPECT_EQ(b.settings.section_axis, SECTION_NONE);
    EXPECT_EQ(b.analyses.section.total, 0);
    EXPECT_FLOAT_EQ(b.settings.section_position, 5.0f);
    EXPECT_TRUE(section_combo_items(b.store, b.settings).empty());
}

TEST(SectionCommand, WithNoFileOnlyTheAxisChanges) {
    RecordingUi ui;
    ModelStore store(ui);
    Analyses analyses;
    ViewSettings settings;
    settings.section_position = 3.5f;
    EXPECT_FALSE(section_command(store, analyses, settings, SECTION_YZ));
    EXPECT_EQ(settings.section_axis, SECTION_YZ);
    EXPECT_FLOAT_EQ(settings.section_position, 3.5f);
    EXPECT_EQ(section_combo_command(store, analyses, settings, "1"), SectionEntry::inactive);
    EXPECT_FLOAT_EQ(settings.section_position, 3.5f);
}

// Numbers, typed in ASCII or with an input method's full-width characters, are clamped into the
// range and cut; anything else is refused and the last position and its cut stay.
TEST(SectionCombo, NumbersAreCutAndAnythingElseKeepsTheLastPosition) {
    struct Case {
        const char* text;
        float position;  // z range 2 .. 10; 0: refused, the position stays at 6
    };
    const Case cases[] = {
        {"1e9", 10.0f},  {"-3", 2.0f},    {"+4", 4.0f},   {"1e999", 10.0f},        {"       3.250000", 3.25f},
        {"7.", 7.0f},    {".5e1", 5.0f},  {" 4\t", 4.0f}, {"１２．５", 10.0f},      {"８．２５", 8.25f},
        {"　７", 7.0f},   {"－３", 2.0f},   {"3ｅ0", 3.0f},  {"", 0},                {"   ", 0},
        {"abc", 0},      {"nan", 0},      {"-NaN", 0},    {"inf", 0},             {"12,5", 0},
        {"0x10", 0},     {"7.5mm", 0},    {"1e", 0},      {".", 0},               {"+-3", 0},
        {"3 4", 0},      {"１２，５", 0},  {"e5", 0},      {"4.5.1", 0},           {"\xef\xbc", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LoadedBox b({0, 0, 2}, {1, 1, 10});
        b.settings.section_axis = SECTION_XY;
        ASSERT_EQ(section_combo_command(b.store, b.analyses, b.settings, "6"), SectionEntry::cut);
        const std::int32_t cut = b.analyses.section.total;
        const bool number = c.position != 0;
        EXPECT_EQ(read_position_text(c.text).has_value(), number);
        EXPECT_EQ(section_combo_command(b.store, b.analyses, b.settings, c.text), number ? SectionEntry::cut : SectionEntry::refused);
        EXPECT_FLOAT_EQ(b.settings.section_position, number ? c.position : 6.0f);
        if (!number) {
            EXPECT_EQ(b.analyses.section.total, cut);
        }
    }
    // Without a section nothing is read.
    LoadedBox b;
    b.settings.section_position = 1.0f;
    EXPECT_EQ(section_combo_command(b.store, b.analyses, b.settings, "4"), SectionEntry::inactive);
    EXPECT_FLOAT_EQ(b.settings.section_position, 1.0f);
}

TEST(SectionCombo, ALongTextIsReadWhole) {
    std::string text(254, ' ');
    text += "7123456";
    EXPECT_EQ(read_position_text(text), 7123456.0);
    EXPECT_EQ(read_position_text(std::string(10000, '9')), std::numeric_limits<double>::infinity());
    EXPECT_EQ(read_position_text(std::string_view("12", 1)), 1.0);  // a view is read to its end only
}

TEST(SectionCombo, NanOnTheCommandLineIsZero) {
    for (const char* text : {"nan", "-NaN", "nan(12)"}) {
        const ParseResult parsed = parse_options({"--section", std::string("yz:") + text, "a.stl"});
        ASSERT_TRUE(parsed.error.empty()) << parsed.error;
        EXPECT_EQ(parsed.options.section_position, 0.0f) << text;
    }
}

TEST(SectionCombo, ClampKeepsTheRangeAndSendsNanToTheBottom) {
    EXPECT_EQ(clamp_position(5.0, 0.0f, 10.0f), 5.0f);
    EXPECT_EQ(clamp_position(11.0, 0.0f, 10.0f), 10.0f);
    EXPECT_EQ(clamp_position(-1.0, 0.0f, 10.0f), 0.0f);
    EXPECT_EQ(clamp_position(std::numeric_limits<double>::infinity(), 0.0f, 10.0f), 10.0f);
    EXPECT_EQ(clamp_position(std::nan(""), 2.0f, 10.0f), 2.0f);
}

// Fixed decimals at every magnitude (no exponent forms), and what the box shows reads back.
TEST(FormatPosition, FixedDecimalsFollowTheMagnitude) {
    const std::pair<float, const char*> cases[] = {
        {0.0f, "       0.000000"},       {-0.0f, "       0.000000"},       {0.005f, "       0.00500000"},
        {-0.5f, "      -0.5000000"},     {12345.0f, "       12345.00"},     {0.01f, "       0.01000000"},
        {0.1f, "       0.1000000"},      {1.0f, "       1.000000"},        {10.0f, "       10.00000"},
        {100.0f, "       100.0000"},     {1000.0f, "       1000.000"},     {10000.0f, "       10000.00"},
        {-0.01f, "      -0.01000000"},   {-0.1f, "      -0.1000000"},      {-1.0f, "      -1.000000"},
        {-10.0f, "      -10.00000"},     {-100.0f, "      -100.0000"},     {-1000.0f, "      -1000.000"},
        {-10000.0f, "      -10000.00"},  {-0.005f, "      -0.00500000"},   {9999.5f, "       9999.500"},
        {9.536743e-05f, "       0.00009537"}, {1e-9f, "       0.000000"}, {-1e-9f, "       0.000000"},
        {250000.0f, "       250000.0"},  {-3e6f, "      -3000000"},
    };
    for (const auto& [a, text] : cases) {
        EXPECT_EQ(format_position(a), text) << a;
        const std::optional<double> back = read_position_text(text);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_NEAR(*back, a, 1e-8 + std::fabs(a) * 1e-6) << text;
    }
}

TEST(SectionComboItems, DecadeStepAndTheFirstMultipleAboveTheBottom) {
    EXPECT_EQ(decade_exponent(0.25), -1);
    EXPECT_EQ(decade_exponent(1.0), 0);
    EXPECT_EQ(decade_exponent(250.0), 2);
    EXPECT_EQ(decade_exponent(0.0), 0);
    EXPECT_EQ(decade_exponent(std::numeric_limits<double>::infinity()), 0);

    // Zero extent: the bottom alone.
    EXPECT_EQ(section_combo_items(3.0f, 3.0f, 0.0f), std::vector<std::string>{"       3.000000"});
    // Range -0.25 .. 0.25 (extent 0.5, step 0.01): the zero crossing prints as 0, not as a
    // tiny remainder, and every item lies inside the range in order.
    const std::vector<std::string> items = section_combo_items(-0.25f, 0.25f, 0.5f);
    ASSERT_EQ(items.size(), 51u);
    EXPECT_EQ(items.front(), "      -0.2500000");
    EXPECT_EQ(items[1], "      -0.2400000");
    EXPECT_EQ(items[25], "       0.000000");
    EXPECT_EQ(items.back(), "       0.2500000");
    // A bottom between multiples: the list goes on from the next one.
    const std::vector<std::string> odd = section_combo_items(1.5f, 27.5f, 26.0f);
    EXPECT_EQ(odd[0], "       1.500000");
    EXPECT_EQ(odd[1], "       2.000000");
    EXPECT_EQ(odd[odd.size() - 2], "       27.00000");
    EXPECT_EQ(odd.back(), "       27.50000");
    // An extent the floats cannot hold stops at once.
    EXPECT_EQ(section_combo_items(0.0f, 1.0f, std::numeric_limits<float>::infinity()).size(), 1u);
}

TEST(DraftCommand, ColoursEveryFileForgetsThePickAndSwitchesOffWhenPressedAgain) {
    LoadedBox b;
    b.store.picked_file = 0;
    b.store.picked_facet = 3;
    draft_command(b.store, b.analyses, b.settings, DRAFT_Z);
    EXPECT_EQ(b.settings.draft_axis, DRAFT_Z);
    EXPECT_TRUE(b.analyses.draft.done[0]);
    EXPECT_EQ(b.store.picked_file, -1);
    EXPECT_EQ(b.store.picked_facet, -1);
    const std::vector<float> colours(b.analyses.draft.colours.begin(), b.analyses.draft.colours.end());
    const std::vector<float> inverse(b.analyses.draft.colours_inv.begin(), b.analyses.draft.colours_inv.end());

    // Inverse keeps both colour sets as computed.
    b.store.picked_file = 0;
    draft_inverse_command(b.store, b.settings);
    EXPECT_TRUE(b.settings.draft_inverse);
    EXPECT_EQ(b.store.picked_file, -1);
    EXPECT_EQ(std::vector<float>(b.analyses.draft.colours.begin(), b.analyses.draft.colours.end()), colours);
    EXPECT_EQ(std::vector<float>(b.analyses.draft.colours_inv.begin(), b.analyses.draft.colours_inv.end()), inverse);

    draft_command(b.store, b.analyses, b.settings, DRAFT_Z);
    EXPECT_EQ(b.settings.draft_axis, DRAFT_NONE);
    EXPECT_FALSE(b.analyses.draft.done[0]);
}

// Which commands can be chosen, written out for the settings that matter: the quick-access
// commands without a handler never, the section drawing only with a section, the release check
// and the views along the pull only with a draft direction, everything else always.
TEST(CommandTable, OnlyHandledCommandsRunAndTheSectionDrawingNeedsASection) {
    struct Case {
        std::int32_t id;
        std::int32_t section_axis;
        std::int32_t draft_axis;
        bool enabled;
    };
    const Case cases[] = {
        {ID_FILE_NEW, SECTION_XY, DRAFT_Z, false},
        {ID_FILE_SAVE, SECTION_NONE, DRAFT_NONE, false},
        {ID_FILE_PRINT_DIRECT, SECTION_XY, DRAFT_Z, false},
        {ID_SECTION_EXPORT, SECTION_NONE, DRAFT_Z, false},
        {ID_SECTION_EXPORT, SECTION_XY, DRAFT_NONE, true},
        {ID_SECTION_EXPORT, SECTION_ZX, DRAFT_NONE, true},
        {ID_DRAFT_RELEASE, SECTION_XY, DRAFT_NONE, false},
        {ID_DRAFT_RELEASE, SECTION_NONE, DRAFT_X, true},
        {ID_VIEW_PULL, SECTION_NONE, DRAFT_NONE, false},
        {ID_VIEW_PULL, SECTION_NONE, DRAFT_Y, true},
        {ID_VIEW_PULL_REVERSE, SECTION_YZ, DRAFT_NONE, false},
        {ID_VIEW_PULL_REVERSE, SECTION_NONE, DRAFT_Z, true},
        {ID_ANALYSIS_PROJECTED, SECTION_NONE, DRAFT_NONE, false},
        {ID_ANALYSIS_PROJECTED, SECTION_XY, DRAFT_X, true},
        {ID_FILE_OPEN, SECTION_NONE, DRAFT_NONE, true},
        {ID_SECTION_XY, SECTION_NONE, DRAFT_NONE, true},
        {ID_DRAFT_Z, SECTION_NONE, DRAFT_NONE, true},
        {ID_VIEW_TOP, SECTION_XY, DRAFT_Z, true},
        {ID_SETTING_RELEASE_ASSEMBLY, SECTION_NONE, DRAFT_NONE, true},
    };
    for (const Case& c : cases) {
        ViewSettings settings;
        settings.section_axis = c.section_axis;
        settings.draft_axis = c.draft_axis;
        EXPECT_EQ(command_enabled(command(c.id), settings), c.enabled)
            << command(c.id).name << " with section " << c.section_axis << ", draft " << c.draft_axis;
    }
    EXPECT_STREQ(command(ID_SECTION_EXPORT).text, "断面出力");
    EXPECT_EQ(command(ID_SECTION_EXPORT).category, CATEGORY_SECTION);
}

TEST(LastPath, TheSettingsFileIsUsedOnlyWhenItIsAFileItselfOrNotThereYet) {
    // Made here, never the machine's own.
    TempDir dir;
    auto at = [&](const char* name) { return (dir.path() / name).string(); };
    ASSERT_EQ(mkfifo(at("fifo.conf").c_str(), 0600), 0);
    std::filesystem::create_directory(at("folder.conf"));
    std::filesystem::create_symlink(at("missing-target"), at("dangling.conf"));
    std::filesystem::create_symlink(at("file.conf"), at("link-to-file.conf"));
    dir.write("file.conf", "[Settings]\n");
    const bool device = mknod(at("zero.conf").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;
    if (device) std::filesystem::create_symlink(at("zero.conf"), at("link-to-device.conf"));
    const std::pair<const char*, bool> cases[] = {
        {"absent.conf", true},    {"file.conf", true},       {"link-to-file.conf", false},
        {"fifo.conf", false},     {"folder.conf", false},    {"dangling.conf", false},
        {"zero.conf", !device},   {"link-to-device.conf", !device},
    };
    for (const auto& [name, usable] : cases) EXPECT_EQ(settings_file_usable(at(name)), usable) << name;
}

// The release check and the two views along the pull wait for a draft direction; the check
// keeps its classes while on and drops them when switched off or when the draft goes off.
TEST(ReleaseCommand, OnlyWithADraftDirectionAndUndoneByTheDraftGoingOff) {
    LoadedBox b;
    const CommandDescriptor& release = command(ID_DRAFT_RELEASE);
    for (const std::int32_t id : {ID_DRAFT_RELEASE, ID_VIEW_PULL, ID_VIEW_PULL_REVERSE})
        EXPECT_FALSE(command_enabled(command(id), b.settings)) << command(id).name;
    EXPECT_TRUE(command_enabled(command(ID_VIEW_TOP), b.settings));
    EXPECT_FALSE(command_enabled(command(ID_FILE_NEW), b.settings));
    release_command(b.store, b.analyses, b.settings);
    EXPECT_FALSE(b.settings.draft_release);
    EXPECT_FALSE(view_command_rotation(ID_VIEW_PULL, b.settings));

    draft_command(b.store, b.analyses, b.settings, DRAFT_Z);
    EXPECT_TRUE(command_enabled(release, b.settings));
    release_command(b.store, b.analyses, b.settings);
    EXPECT_TRUE(command_checked(release, b.settings));
    EXPECT_EQ(b.analyses.release_classes.size(), std::size_t(b.store.total_facets));
    release_command(b.store, b.analyses, b.settings);
    EXPECT_FALSE(b.settings.draft_release);
    EXPECT_TRUE(b.analyses.release_classes.empty());

    release_command(b.store, b.analyses, b.settings);
    draft_command(b.store, b.analyses, b.settings, DRAFT_Z);  // draft off: the check stays set for the next axis
    EXPECT_TRUE(b.settings.draft_release);
    EXPECT_TRUE(b.analyses.release_classes.empty());
    draft_command(b.store, b.analyses, b.settings, DRAFT_X);
    EXPECT_EQ(b.analyses.release_classes.size(), std::size_t(b.store.total_facets));

    // 組立品として判定 (設定) is a switch of its own, always there; while the check is on it runs
    // the check again, and the draft and release commands keep the scope it chose.
    const CommandDescriptor& assembly = command(ID_SETTING_RELEASE_ASSEMBLY);
    EXPECT_EQ(assembly.category, CATEGORY_SETTING);
    EXPECT_TRUE(command_enabled(assembly, b.settings));
    release_assembly_command(b.store, b.analyses, b.settings);
    EXPECT_TRUE(command_checked(assembly, b.settings));
    EXPECT_EQ(b.analyses.release_classes.size(), std::size_t(b.store.total_facets));
    release_command(b.store, b.analyses, b.settings);
    release_command(b.store, b.analyses, b.settings);
    EXPECT_TRUE(b.settings.release_assembly);
    release_assembly_command(b.store, b.analyses, b.settings);
    EXPECT_FALSE(command_checked(assembly, b.settings));
}

// The views along the pull look from the side the pull releases towards, or from the other
// side; reversing the draft reverses both.
TEST(ViewCommand, ThePullViewsFollowTheDraftDirection) {
    ViewSettings s;
    s.draft_axis = DRAFT_Y;
    auto towards_eye = [&](std::int32_t id) {
        const glm::mat4 r = *view_command_rotation(id, s);
        return glm::vec3(r[0][2], r[1][2], r[2][2]);  // the world direction that faces the viewer
    };
    EXPECT_EQ(towards_eye(ID_VIEW_PULL), glm::vec3(0, 1, 0));
    EXPECT_EQ(towards_eye(ID_VIEW_PULL_REVERSE), glm::vec3(0, -1, 0));
    s.draft_inverse = true;
    EXPECT_EQ(towards_eye(ID_VIEW_PULL), glm::vec3(0, -1, 0));
    EXPECT_EQ(towards_eye(ID_VIEW_TOP), glm::vec3(0, 0, 1));
    EXPECT_EQ(towards_eye(ID_VIEW_RIGHT), glm::vec3(1, 0, 0));
    EXPECT_FALSE(view_command_rotation(ID_VIEW_FIT, s));
}

TEST(LastPath, TheFolderIsEverythingBeforeTheLastSlash) {
    EXPECT_EQ(folder_of("/home/a/parts/x.stl"), "/home/a/parts");
    EXPECT_EQ(folder_of("x.stl"), "");
    EXPECT_EQ(folder_of("/x.stl"), "");
    EXPECT_EQ(folder_of("C:\\parts\\x.stl"), "");  // a backslash is part of a name here
    EXPECT_EQ(open_start_folder("/home/a", true), "/home/a");
    EXPECT_EQ(open_start_folder("/gone", false), "/");
    EXPECT_EQ(open_start_folder("", false), "/");
}


TEST(MouldCommands, TypedValuesAreNumbersAboveZeroAndARangeRunsUpwards) {
    // The limit: a number as the section box reads one (full-width digits too), above 0.
    const struct {
        const char* text;
        bool taken;
        float limit;
    } limits[] = {{"1.5", true, 1.5f}, {" ２．５ ", true, 2.5f}, {"0", false, 1.0f}, {"-1", false, 1.0f},
                  {"abc", false, 1.0f}, {"1e400", false, 1.0f}, {"", false, 1.0f}};
    for (const auto& c : limits) {
        ViewSettings settings;
        EXPECT_EQ(thickness_limit_command(settings, c.text), c.taken) << c.text;
        EXPECT_EQ(settings.thickness_limit, c.limit) << c.text;
    }
    // The range: both ends numbers above 0, the low one below the high one; else nothing changes.
    const struct {
        const char *low, *high;
        bool taken;
    } ranges[] = {{"0.5", "3", true}, {"3", "3", false}, {"4", "1", false}, {"x", "3", false}, {"1", "-2", false}};
    for (const auto& c : ranges) {
        ViewSettings settings;
        EXPECT_EQ(thickness_range_command(settings, c.low, c.high), c.taken) << c.low << ".." << c.high;
        EXPECT_EQ(settings.thickness_low, c.taken ? 0.5f : ViewSettings{}.thickness_low);
        EXPECT_EQ(settings.thickness_high, c.taken ? 3.0f : ViewSettings{}.thickness_high);
    }
    // The two switches sit on the 解析 tab and name their settings.
    ViewSettings settings;
    apply_setting(command(ID_ANALYSIS_THICKNESS), settings);
    apply_setting(command(ID_ANALYSIS_PROJECTED), settings);
    EXPECT_TRUE(settings.thickness_map && settings.projected_outline);
    EXPECT_STREQ(CATEGORIES[CATEGORY_ANALYSIS].text, "解析");
    EXPECT_EQ(command(ID_ANALYSIS_THICKNESS).category, CATEGORY_ANALYSIS);
}

}  // namespace
}  // namespace kelto::test
