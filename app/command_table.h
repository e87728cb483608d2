// The ribbon's commands: one table of descriptors (id, text, kind, the setting it changes, the
// rebuild that follows, where it sits in the ribbon), walked to build the ribbon and to answer
// its check states, and the pure work of the commands that need more than a setting switch:
// Draft, Section, the section position box and its list.
//
// Invariants: every id appears once in COMMANDS; a toggle names a bool setting, a radio an int
// setting with the value it sets. The section-box text is read as a plain decimal number in the
// C locale (full-width digits too). Pure logic over ViewSettings and ModelStore: no toolkit, no GPU.
#pragma once

#include "interact/camera.h"
#include "model/model_store.h"
#include "model/view_settings.h"
#include "scene/analyses.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelto {

enum CommandId : std::int32_t {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_VIEW_FIT = 32772,
    ID_VIEW_CLEAR = 32775,
    ID_VIEW_BOUNDING_ALL = 32776,
    ID_VIEW_COORDINATE = 32777,
    ID_VIEW_ORIGIN = 32778,
    ID_VIEW_WIREFRAME = 32779,
    ID_VIEW_HLR = 32780,
    ID_VIEW_SHADING = 32781,
    ID_VIEW_SHADING_WIRE = 32782,
    ID_VIEW_BOUNDING_SEL = 32783,
    ID_VIEW_BOUNDING_EACH = 32784,
    ID_DRAFT_X = 32792,
    ID_DRAFT_Y = 32793,
    ID_DRAFT_Z = 32794,
    ID_DRAFT_INVERSE = 32795,
    ID_SETTING_BACKFACE_HIDDEN = 32796,
    ID_SETTING_BACKFACE_MODEL = 32797,
    ID_SETTING_BACKFACE_RED = 32798,
    ID_SECTION_XY = 32803,
    ID_SECTION_YZ = 32804,
    ID_SECTION_ZX = 32805,
    ID_SECTION_INVERSE = 32806,
    ID_SECTION_COMBO = 32807,
    IDC_STATIC_SECTION_POS = 32808,
    ID_DRAFT_RELEASE = 32820,
    ID_VIEW_PULL = 32821,
    ID_VIEW_PULL_REVERSE = 32822,
    ID_VIEW_TOP = 32823,
    ID_VIEW_BOTTOM = 32824,
    ID_VIEW_FRONT = 32825,
    ID_VIEW_BACK = 32826,
    ID_VIEW_LEFT = 32827,
    ID_VIEW_RIGHT = 32828,
    ID_VIEW_ISO = 32829,
    ID_SECTION_EXPORT = 32809,
    ID_SETTING_WHEEL_REVERSE = 32830,
    ID_SETTING_RELEASE_ASSEMBLY = 32840,
    ID_MEASURE_DISTANCE = 32870,
    ID_MEASURE_ANGLE = 32871,
    ID_MEASURE_DIAMETER = 32872,
    ID_MEASURE_CLEAR = 32873,
    ID_SETTING_LANGUAGE_JA = 32861,
    ID_SETTING_LANGUAGE_EN = 32862,
    ID_ANALYSIS_THICKNESS = 32850,
    ID_ANALYSIS_THICKNESS_LIMIT = 32851,
    ID_ANALYSIS_THICKNESS_RANGE = 32852,
    ID_ANALYSIS_PROJECTED = 32853,
    ID_ANALYSIS_PRESSURE = 32854,
    ID_ANALYSIS_HEALTH = 32880,
    ID_ANALYSIS_REPAIR_SAVE = 32881,
};

// Status-bar pane ids.
inline constexpr std::int32_t ID_GUIDE_PANE = 120;
inline constexpr std::int32_t ID_STATUS_PANE = 121;

enum class CommandKind {
    action,     // does something, never checked
    toggle,     // flips a bool setting
    radio,      // sets an int setting to its value; pressing it again keeps it on
    radio_off,  // sets an int setting to its value, or back to 0 when it already had it
    value,      // the section position box
    unhandled,  // no handler: shown disabled
};

enum class Setting {
    none,
    display_mode,
    backface_mode,
    show_coordinate,
    show_origin,
    bounding_mode,
    draft_axis,
    draft_inverse,
    draft_release,
    release_assembly,
    section_axis,
    section_inverse,
    section_position,
    wheel_forward_zooms_out,
    measure_mode,
    language_choice,
    thickness_map,
    projected_outline,
    health_check,
};

// What follows the command's change.
enum class Rebuild {
    none,
    command_buffers,  // re-record every image's command buffer, redraw
    labels,           // the two overlay label buffers made again, then as command_buffers
    scene,            // rebuild every buffer and command buffer, redraw
    resize_full,      // re-fit the camera and rebuild everything
    own,              // the command's own sequence (Open, Clear, the section box)
};

enum class Place {
    app_menu,      // the application button's menu
    quick_access,  // the small toolbar beside the application button
    tab_row,       // the right end of the tab row
    panel,         // a large button (or the box) in a category's panel
};

// The ribbon's categories, left to right.
enum RibbonCategory : std::int32_t {
    CATEGORY_HOME,
    CATEGORY_OUTLINE,
    CATEGORY_SECTION,
    CATEGORY_DRAFT,
    CATEGORY_SETTING,
    CATEGORY_ANALYSIS,
};

struct CategoryDescriptor {
    const char* text;
    char key_tip;  // 0: none
};

inline constexpr std::array<CategoryDescriptor, 6> CATEGORIES{{
    {"ホーム", 'H'},
    {"外形表示", 'O'},
    {"断面", 'S'},
    {"勾配", 0},
    {"設定", 'A'},
    {"解析", 0},
}};

struct CommandDescriptor {
    CommandId id;
    const char* name;         // the id's name, for messages and tests
    const char* text;         // button text ("" for none)
    const char* description;  // tooltip description (nullptr for none)
    CommandKind kind;
    Setting setting;
    std::int32_t value;  // the value a radio sets
    Rebuild rebuild;
    Place place;
    std::int32_t category;  // panel commands only
    const char* panel;      // panel commands only
    bool separator_before;
};

inline constexpr std::size_t COMMAND_COUNT = 56;
extern const std::array<CommandDescriptor, COMMAND_COUNT> COMMANDS;

// The quick access toolbar, left to right (Open also has its large button).
inline constexpr std::array<CommandId, 4> QUICK_ACCESS{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_PRINT_DIRECT};

// The row of `id`, or nullptr.
const CommandDescriptor* find_command(std::int32_t id);

// The check state the ribbon shows for the command.
bool command_checked(const CommandDescriptor& command, const ViewSettings& settings);

// Whether the ribbon lets the command run: not the unhandled ones, the section drawing (断面出力)
// only while a section is on, the release check, the two views along the pull and the projected
// outline (投影面積) only while a draft direction is set.
bool command_enabled(const CommandDescriptor& command, const ViewSettings& settings);

// Applies a toggle's or radio's switch to its setting; other kinds change nothing.
void apply_setting(const CommandDescriptor& command, ViewSettings& settings);

// The Draft commands (axis 1..3): every file's draft colours invalidated, the axis switched on
// (colouring every file) or off when it was on, the pick forgotten. The caller rebuilds the scene.
void draft_command(ModelStore& store, Analyses& analyses, ViewSettings& settings, std::int32_t axis);

// The release check switched on or off while a draft direction is set (otherwise nothing): the
// draft colours made again, with trapped facets painted over them when on. The caller rebuilds
// the scene.
void release_command(const ModelStore& store, Analyses& analyses, ViewSettings& settings);

// 組立品として判定 (設定): the release check judges all files together (an assembly) or each file
// on its own; while the check is on, it runs again. The caller rebuilds the scene.
void release_assembly_command(const ModelStore& store, Analyses& analyses, ViewSettings& settings);

// The rotation of a view command: a standard view, or along the pull from its own side (the
// faces the pull releases towards the viewer) or from the other side (`ID_VIEW_PULL_REVERSE`),
// the pull reversed with the draft. Nullopt for any other command, and for the pull views while
// no draft direction is set.
std::optional<glm::mat4> view_command_rotation(std::int32_t id, const ViewSettings& settings);

// A value typed for the thickness map or the clamp force (しきい値…, 色の範囲…, 型内圧力…): read as
// the section box reads a number; nullopt unless it is a finite number above 0.
std::optional<double> read_positive_value(std::string_view text);

// The thickness map's limit set, or its scale's two ends (low below high, both above 0; a pair
// that is not is refused and nothing changes). True when the settings changed.
bool thickness_limit_command(ViewSettings& settings, std::string_view text);
bool thickness_range_command(ViewSettings& settings, std::string_view low, std::string_view high);

// Draft inverse: the direction reversed (both colour sets exist already), the pick forgotten.
void draft_inverse_command(ModelStore& store, ViewSettings& settings);

// The Section commands (axis 1..3): switched off when on (no outline left); otherwise switched on
// and, with a file loaded, the plane put through the centre of the bounds and cut. Returns true
// when the position box must be refilled and shown. The caller rebuilds the scene.
bool section_command(const ModelStore& store, Analyses& analyses, ViewSettings& settings, std::int32_t axis);

// What the section position box made of a confirmed text.
enum class SectionEntry {
    cut,       // the text was a number: clamped into the range, the plane cut there
    refused,   // not a number: the position and the cut stay as they were
    inactive,  // no section on, or no file loaded: nothing was read
};

// The section position box confirmed with `text`: with a section on and a file loaded, the text is
// read as a number (read_position_text), clamped into the range and the plane cut there.
SectionEntry section_combo_command(const ModelStore& store, Analyses& analyses, ViewSettings& settings, std::string_view text);

// The box text as a number: white space around it skipped, then a plain decimal number (an
// optional sign, digits with an optional decimal point, an optional exponent), written in ASCII
// or with full-width characters as an input method types them ("１２．５", "－３"). Nullopt for
// anything else: an empty text, a comma, hexadecimal, "inf", "nan", trailing letters. A number
// too large for a double reads as an infinity (the clamp takes it to an end of the range).
std::optional<double> read_position_text(std::string_view text);

// v into [lo, hi]: hi when v > hi, else the larger of lo and v (so a NaN gives lo).
float clamp_position(double v, float lo, float hi);

// A position as the box shows it, always in fixed decimals: seven leading spaces for positive
// values, six for negative ones, the digits after the point chosen by the magnitude (eight below
// 0.1, fewer as it grows, none from 1,000,000); a value that rounds to zero shows as zero.
std::string format_position(float a);

// The decade exponent of d (the integer part of log10 d; 0 for 0 and for non-finite d).
int decade_exponent(double d);

// The position box's list for the range lo .. hi of extent d: lo, every multiple of the step
// 10^(e-1) strictly inside the range, hi; just lo when d is 0. At most MAX_SECTION_ITEMS items.
inline constexpr std::size_t MAX_SECTION_ITEMS = 1000;
std::vector<std::string> section_combo_items(float lo, float hi, float d);

// The list for the current section, empty when no section is on.
std::vector<std::string> section_combo_items(const ModelStore& store, const ViewSettings& settings);

}  // namespace kelto
