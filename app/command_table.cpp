/*
 * Holds the table of commands and the logic that maps a command onto the view settings. Each
 * COMMANDS row ties an id to its label, description, kind, the Setting it drives with the value a
 * radio writes, what must be rebuilt afterwards, and its place, category and panel.
 * command_checked and apply_setting reach the setting through the bool_setting and int_setting
 * lookups. The draft, section and release commands also rerun their analyses. Typed numbers go
 * through read_position_text, which narrows full-width characters, checks a plain decimal grammar
 * and parses in the C locale; format_position and section_combo_items build the section box's
 * lines.
 */
#include "app/command_table.h"

#include "platform/language.h"

#include "app/analysis_guard.h"

#include "scene/draft.h"
#include "scene/release.h"
#include "scene/section.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <locale.h>

namespace kelto {
namespace {

using K = CommandKind;
using S = Setting;
using R = Rebuild;
using P = Place;

// Panel captions for the table's panel column; all rows of one panel use the same constant.
constexpr const char* FILE_PANEL = "ファイル";
constexpr const char* VIEW_PANEL = "表示";
constexpr const char* MODEL_PANEL = "モデル表示";
constexpr const char* BOUNDING_PANEL = "バウンディングボックス";
constexpr const char* SECTION_PANEL = "断面";
constexpr const char* DRAFT_PANEL = "勾配";
constexpr const char* BACKFACE_PANEL = "裏面表示";
constexpr const char* VIEWPOINT_PANEL = "視点";
constexpr const char* RELEASE_PANEL = "型抜き";
constexpr const char* WHEEL_PANEL = "ホイール";
constexpr const char* RELEASE_SETTING_PANEL = "型抜き判定";
constexpr const char* MEASURE_PANEL = "計測";
constexpr const char* LANGUAGE_PANEL = "言語";
// A radio_off press on the button already on writes 0, so with automatic at 0, switching either
// language button off returns to automatic.
static_assert(static_cast<std::int32_t>(LanguageChoice::automatic) == 0);  // neither button on
constexpr auto CHOICE_JA = static_cast<std::int32_t>(LanguageChoice::japanese);
constexpr auto CHOICE_EN = static_cast<std::int32_t>(LanguageChoice::english);
constexpr const char* THICKNESS_PANEL = "肉厚";
constexpr const char* PROJECTED_PANEL = "投影面積";
constexpr const char* HEALTH_PANEL = "健全性";

}  // namespace

// clang-format off
const std::array<CommandDescriptor, COMMAND_COUNT> COMMANDS{{
    // id                          name                          text                      description
    //   kind        setting               value  rebuild             place           category          panel           separator
    {ID_FILE_SAVE_AS, "ID_FILE_SAVE_AS", "名前を付けて保存…", "現在のファイルをSTL、PLY、OBJ、3MFのファイルとして保存します。勾配の色はPLYと3MFに入ります。\n名前を付けて保存",
        K::action, S::none, 0, R::none, P::app_menu, 0, nullptr, false},
    {ID_APP_EXIT, "ID_APP_EXIT", "アプリケーションの終了(&X)", "アプリケーションを終了し、ドキュメントの保存を指示\n終了",
        K::action, S::none, 0, R::none, P::app_menu, 0, nullptr, false},
    {ID_FILE_NEW, "ID_FILE_NEW", "新規", nullptr, K::unhandled, S::none, 0, R::none, P::quick_access, 0, nullptr, false},
    {ID_FILE_SAVE, "ID_FILE_SAVE", "上書き保存", nullptr, K::unhandled, S::none, 0, R::none, P::quick_access, 0, nullptr, false},
    {ID_FILE_PRINT_DIRECT, "ID_FILE_PRINT_DIRECT", "クイック印刷", nullptr, K::unhandled, S::none, 0, R::none, P::quick_access, 0, nullptr, false},
    {ID_APP_ABOUT, "ID_APP_ABOUT", "バージョン情報", "プログラム情報、バージョン、著作権を表示します。\nバージョン情報",
        K::action, S::none, 0, R::none, P::tab_row, 0, nullptr, false},

    {ID_FILE_OPEN, "ID_FILE_OPEN", "開く", "STL、OBJ、PLY、OFF、3MFのファイルを開きます。",
        K::action, S::none, 0, R::own, P::panel, CATEGORY_HOME, FILE_PANEL, false},
    {ID_VIEW_CLEAR, "ID_VIEW_CLEAR", "クリア", "表示をクリアします。",
        K::action, S::none, 0, R::own, P::panel, CATEGORY_HOME, VIEW_PANEL, false},
    {ID_VIEW_FIT, "ID_VIEW_FIT", "全体表示", nullptr, K::action, S::none, 0, R::resize_full, P::panel, CATEGORY_HOME, VIEW_PANEL, false},
    {ID_VIEW_COORDINATE, "ID_VIEW_COORDINATE", "座標系", nullptr, K::toggle, S::show_coordinate, 0, R::labels, P::panel, CATEGORY_HOME, VIEW_PANEL, false},
    {ID_VIEW_ORIGIN, "ID_VIEW_ORIGIN", "座標軸", nullptr, K::toggle, S::show_origin, 0, R::labels, P::panel, CATEGORY_HOME, VIEW_PANEL, false},
    {ID_VIEW_WIREFRAME, "ID_VIEW_WIREFRAME", "ワイヤーフレーム", nullptr, K::radio, S::display_mode, DISPLAY_WIREFRAME, R::command_buffers, P::panel, CATEGORY_HOME, MODEL_PANEL, false},
    {ID_VIEW_HLR, "ID_VIEW_HLR", "隠線消去", nullptr, K::radio, S::display_mode, DISPLAY_HLR, R::command_buffers, P::panel, CATEGORY_HOME, MODEL_PANEL, false},
    {ID_VIEW_SHADING, "ID_VIEW_SHADING", "シェーディング", nullptr, K::radio, S::display_mode, DISPLAY_SHADING, R::command_buffers, P::panel, CATEGORY_HOME, MODEL_PANEL, false},
    {ID_VIEW_SHADING_WIRE, "ID_VIEW_SHADING_WIRE", "シェーディング＋ワイヤ", nullptr, K::radio, S::display_mode, DISPLAY_SHADING_WIRE, R::command_buffers, P::panel, CATEGORY_HOME, MODEL_PANEL, false},

    {ID_VIEW_TOP, "ID_VIEW_TOP", "上面", "上 (+Z) から見ます。\n上面", K::action, S::none, 0, R::own, P::panel, CATEGORY_HOME, VIEWPOINT_PANEL, false},
    {ID_VIEW_BOTTOM, "ID_VIEW_BOTTOM", "下面", "下 (-Z) から見ます。\n下面", K::action, S::none, 0, R::own, P::panel, CATEGORY_HOME, VIEWPOINT_PANEL, false},
    {ID_VIEW_FRONT, "ID_VIEW_FRONT", "正面", "正面 (-Y) から見ます。\n正面", K::action, S::none, 0, R::own, P::panel, CATEGORY_HOME, VIEWPOINT_PANEL, false},
    {ID_VIEW_BACK, "ID_VIEW_BACK", "背面", "背面 (+Y) から見ます。\n背面", K::action, S::none, 0, R::own, P::panel, CATEGORY_HOME, VIEWPOINT_PANEL, false},
    {ID_VIEW_LEFT, "ID_VIEW_LEFT", "左側面", "左 (-X) から見ます。\n左側面", K::action, S::none, 0, R::own, P::panel, CATEGORY_HOME, VIEWPOINT_PANEL, false},
    {ID_VIEW_RIGHT, "ID_VIEW_RIGHT", "右側面", "右 (+X) から見ます。\n右側面", K::action, S::none, 0, R::own, P::panel, CATEGORY_HOME, VIEWPOINT_PANEL, false},
    {ID_VIEW_ISO, "ID_VIEW_ISO", "等角", "斜め上から等角に見ます。\n等角", K::action, S::none, 0, R::own, P::panel, CATEGORY_HOME, VIEWPOINT_PANEL, false},

    {ID_VIEW_BOUNDING_ALL, "ID_VIEW_BOUNDING_ALL", "全モデル", nullptr, K::radio_off, S::bounding_mode, BOUNDING_ALL, R::command_buffers, P::panel, CATEGORY_OUTLINE, BOUNDING_PANEL, false},
    {ID_VIEW_BOUNDING_SEL, "ID_VIEW_BOUNDING_SEL", "選択モデル", nullptr, K::radio_off, S::bounding_mode, BOUNDING_SEL, R::command_buffers, P::panel, CATEGORY_OUTLINE, BOUNDING_PANEL, false},
    {ID_VIEW_BOUNDING_EACH, "ID_VIEW_BOUNDING_EACH", "各モデル", nullptr, K::radio_off, S::bounding_mode, BOUNDING_EACH, R::command_buffers, P::panel, CATEGORY_OUTLINE, BOUNDING_PANEL, false},

    {ID_SECTION_XY, "ID_SECTION_XY", "XY断面", nullptr, K::radio_off, S::section_axis, SECTION_XY, R::scene, P::panel, CATEGORY_SECTION, SECTION_PANEL, false},
    {ID_SECTION_YZ, "ID_SECTION_YZ", "YZ断面", nullptr, K::radio_off, S::section_axis, SECTION_YZ, R::scene, P::panel, CATEGORY_SECTION, SECTION_PANEL, false},
    {ID_SECTION_ZX, "ID_SECTION_ZX", "ZX断面", nullptr, K::radio_off, S::section_axis, SECTION_ZX, R::scene, P::panel, CATEGORY_SECTION, SECTION_PANEL, false},
    {ID_SECTION_INVERSE, "ID_SECTION_INVERSE", "逆方向", nullptr, K::toggle, S::section_inverse, 0, R::scene, P::panel, CATEGORY_SECTION, SECTION_PANEL, true},
    {ID_SECTION_COMBO, "ID_SECTION_COMBO", "断面位置", nullptr, K::value, S::section_position, 0, R::own, P::panel, CATEGORY_SECTION, SECTION_PANEL, true},
    {ID_SECTION_EXPORT, "ID_SECTION_EXPORT", "断面出力", "現在の断面をSVGまたはDXFファイルに保存します。\n断面出力",
        K::action, S::none, 0, R::none, P::panel, CATEGORY_SECTION, SECTION_PANEL, true},

    {ID_DRAFT_X, "ID_DRAFT_X", "X", nullptr, K::radio_off, S::draft_axis, DRAFT_X, R::scene, P::panel, CATEGORY_DRAFT, DRAFT_PANEL, false},
    {ID_DRAFT_Y, "ID_DRAFT_Y", "Y", nullptr, K::radio_off, S::draft_axis, DRAFT_Y, R::scene, P::panel, CATEGORY_DRAFT, DRAFT_PANEL, false},
    {ID_DRAFT_Z, "ID_DRAFT_Z", "Z", nullptr, K::radio_off, S::draft_axis, DRAFT_Z, R::scene, P::panel, CATEGORY_DRAFT, DRAFT_PANEL, false},
    {ID_DRAFT_INVERSE, "ID_DRAFT_INVERSE", "逆方向", nullptr, K::toggle, S::draft_inverse, 0, R::command_buffers, P::panel, CATEGORY_DRAFT, DRAFT_PANEL, true},

    {ID_DRAFT_RELEASE, "ID_DRAFT_RELEASE", "型抜き判定", "二分割の型で抜けない面 (スライドが必要な面) をマゼンタで表示します。\n型抜き判定",
        K::toggle, S::draft_release, 0, R::scene, P::panel, CATEGORY_DRAFT, RELEASE_PANEL, false},
    {ID_VIEW_PULL, "ID_VIEW_PULL", "抜き方向から", "抜き方向の側から見ます。\n抜き方向から", K::action, S::none, 0, R::own, P::panel, CATEGORY_DRAFT, RELEASE_PANEL, true},
    {ID_VIEW_PULL_REVERSE, "ID_VIEW_PULL_REVERSE", "反対側から", "抜き方向の反対側から見ます。\n反対側から", K::action, S::none, 0, R::own, P::panel, CATEGORY_DRAFT, RELEASE_PANEL, false},

    {ID_ANALYSIS_THICKNESS, "ID_ANALYSIS_THICKNESS", "肉厚", "各面を肉厚で色分けします (薄い赤から厚い青まで、しきい値より薄い面はマゼンタ、測れない面は灰色)。\n肉厚",
        K::toggle, S::thickness_map, 0, R::scene, P::panel, CATEGORY_ANALYSIS, THICKNESS_PANEL, false},
    {ID_ANALYSIS_THICKNESS_LIMIT, "ID_ANALYSIS_THICKNESS_LIMIT", "しきい値…", "これより薄い肉厚をマゼンタで示します。\nしきい値",
        K::action, S::none, 0, R::scene, P::panel, CATEGORY_ANALYSIS, THICKNESS_PANEL, true},
    {ID_ANALYSIS_THICKNESS_RANGE, "ID_ANALYSIS_THICKNESS_RANGE", "色の範囲…", "色分けの範囲 (赤の下限と青の上限) を設定します。\n色の範囲",
        K::action, S::none, 0, R::scene, P::panel, CATEGORY_ANALYSIS, THICKNESS_PANEL, false},
    {ID_ANALYSIS_PROJECTED, "ID_ANALYSIS_PROJECTED", "投影面積", "抜き方向に投影した外形を塗りつぶして抜き方向から表示し、投影面積と型締力をステータスバーに示します。\n投影面積",
        K::toggle, S::projected_outline, 0, R::scene, P::panel, CATEGORY_ANALYSIS, PROJECTED_PANEL, false},
    {ID_ANALYSIS_PRESSURE, "ID_ANALYSIS_PRESSURE", "型内圧力…", "型締力の計算に使う型内圧力 (MPa) を設定します。\n型内圧力",
        K::action, S::none, 0, R::none, P::panel, CATEGORY_ANALYSIS, PROJECTED_PANEL, true},
    {ID_SETTING_BACKFACE_HIDDEN, "ID_SETTING_BACKFACE_HIDDEN", "非表示", nullptr, K::radio, S::backface_mode, BACKFACE_HIDDEN, R::command_buffers, P::panel, CATEGORY_SETTING, BACKFACE_PANEL, false},
    {ID_SETTING_BACKFACE_MODEL, "ID_SETTING_BACKFACE_MODEL", "モデル色", nullptr, K::radio, S::backface_mode, BACKFACE_MODEL, R::command_buffers, P::panel, CATEGORY_SETTING, BACKFACE_PANEL, false},
    {ID_SETTING_BACKFACE_RED, "ID_SETTING_BACKFACE_RED", "赤色", nullptr, K::radio, S::backface_mode, BACKFACE_RED, R::command_buffers, P::panel, CATEGORY_SETTING, BACKFACE_PANEL, false},
    {ID_SETTING_WHEEL_REVERSE, "ID_SETTING_WHEEL_REVERSE", "逆方向", "ホイールを奥へ回すと縮小します (以前の方向)。\n逆方向",
        K::toggle, S::wheel_forward_zooms_out, 0, R::none, P::panel, CATEGORY_SETTING, WHEEL_PANEL, false},
    {ID_SETTING_RELEASE_ASSEMBLY, "ID_SETTING_RELEASE_ASSEMBLY", "組立品として判定", "型抜き判定で全ファイルを一つの組立品として判定します。オフのときは各ファイルを単独の部品として判定します。\n組立品として判定",
        K::toggle, S::release_assembly, 0, R::scene, P::panel, CATEGORY_SETTING, RELEASE_SETTING_PANEL, false},

    {ID_MEASURE_DISTANCE, "ID_MEASURE_DISTANCE", "距離", "クリックした2点の距離とそのX、Y、Z成分を計測します。頂点と辺の中点に吸着します (Ctrlを押すと吸着しません)。\n距離",
        K::radio_off, S::measure_mode, MEASURE_DISTANCE, R::none, P::panel, CATEGORY_ANALYSIS, MEASURE_PANEL, false},
    {ID_MEASURE_ANGLE, "ID_MEASURE_ANGLE", "角度", "クリックした2つの面のなす角度を計測します。\n角度",
        K::radio_off, S::measure_mode, MEASURE_ANGLE, R::none, P::panel, CATEGORY_ANALYSIS, MEASURE_PANEL, false},
    {ID_MEASURE_DIAMETER, "ID_MEASURE_DIAMETER", "直径", "縁の3点を通る円の直径と中心を計測します。Shift+クリックで縁の稜線を一周たどって計測します。\n直径",
        K::radio_off, S::measure_mode, MEASURE_DIAMETER, R::none, P::panel, CATEGORY_ANALYSIS, MEASURE_PANEL, false},
    {ID_MEASURE_CLEAR, "ID_MEASURE_CLEAR", "計測クリア", "計測結果をすべて消去します (Esc)。\n計測クリア",
        K::action, S::none, 0, R::own, P::panel, CATEGORY_ANALYSIS, MEASURE_PANEL, true},
    {ID_SETTING_LANGUAGE_JA, "ID_SETTING_LANGUAGE_JA", "日本語", "日本語で表示します。オフのときは環境の言語 (LANG など) に従います。次回の起動から有効です。\n日本語",
        K::radio_off, S::language_choice, CHOICE_JA, R::none, P::panel, CATEGORY_SETTING, LANGUAGE_PANEL, false},
    {ID_SETTING_LANGUAGE_EN, "ID_SETTING_LANGUAGE_EN", "English", "英語で表示します。オフのときは環境の言語 (LANG など) に従います。次回の起動から有効です。\nEnglish",
        K::radio_off, S::language_choice, CHOICE_EN, R::none, P::panel, CATEGORY_SETTING, LANGUAGE_PANEL, false},
    {ID_ANALYSIS_HEALTH, "ID_ANALYSIS_HEALTH", "健全性チェック", "穴、開いた辺、非多様体エッジ、裏返しの面、縮退した面、交差する面を調べて表示します。\n健全性チェック",
        K::toggle, S::health_check, 0, R::own, P::panel, CATEGORY_ANALYSIS, HEALTH_PANEL, false},
    {ID_ANALYSIS_REPAIR_SAVE, "ID_ANALYSIS_REPAIR_SAVE", "修復して保存…", "現在のファイルを修復して、別のSTLファイルに保存します。縮退した面と重複した面を除き、面の向きを揃え、単純な穴を塞ぎます。\n修復して保存",
        K::action, S::none, 0, R::none, P::panel, CATEGORY_ANALYSIS, HEALTH_PANEL, false},
}};
// clang-format on

bool command_enabled(const CommandDescriptor& command, const ViewSettings& settings) {
    // unhandled rows are listed but can never be chosen.
    if (command.kind == CommandKind::unhandled) return false;
    // Exporting a section needs a section axis to be on.
    if (command.id == ID_SECTION_EXPORT) return settings.section_axis != SECTION_NONE;
    // Release check, pull-direction views and projected area all derive from the draft direction,
    // so they stay disabled while no draft axis is set.
    if (command.id == ID_DRAFT_RELEASE || command.id == ID_VIEW_PULL || command.id == ID_VIEW_PULL_REVERSE ||
        command.id == ID_ANALYSIS_PROJECTED)
        return settings.draft_axis != DRAFT_NONE;
    return true;
}

// Linear search of the static table; returns nullptr for an unknown id, otherwise a pointer that
// stays valid for the whole run.
const CommandDescriptor* find_command(std::int32_t id) {
    for (const CommandDescriptor& c : COMMANDS)
        if (c.id == id) return &c;
    return nullptr;
}

namespace {

// Templated so that one switch serves both const and mutable settings: the return type follows v's
// constness, giving const bool* for a const ViewSettings. Returns nullptr for any Setting that is
// not one of these bools.
template <class V>
auto bool_setting(Setting s, V& v) -> decltype(&v.show_coordinate) {
    switch (s) {
        case Setting::show_coordinate: return &v.show_coordinate;
        case Setting::show_origin: return &v.show_origin;
        case Setting::draft_inverse: return &v.draft_inverse;
        case Setting::draft_release: return &v.draft_release;
        case Setting::release_assembly: return &v.release_assembly;
        case Setting::section_inverse: return &v.section_inverse;
        case Setting::wheel_forward_zooms_out: return &v.wheel_forward_zooms_out;
        case Setting::thickness_map: return &v.thickness_map;
        case Setting::projected_outline: return &v.projected_outline;
        case Setting::health_check: return &v.health_check;
        default: return nullptr;
    }
}

// Same lookup for the int32 settings that radio and radio_off rows write; nullptr for the rest.
template <class V>
auto int_setting(Setting s, V& v) -> decltype(&v.display_mode) {
    switch (s) {
        case Setting::display_mode: return &v.display_mode;
        case Setting::backface_mode: return &v.backface_mode;
        case Setting::bounding_mode: return &v.bounding_mode;
        case Setting::draft_axis: return &v.draft_axis;
        case Setting::section_axis: return &v.section_axis;
        case Setting::measure_mode: return &v.measure_mode;
        case Setting::language_choice: return &v.language_choice;
        default: return nullptr;
    }
}

}  // namespace

// A toggle shows checked when its bool is true, and a radio when its int equals the row's value.
// Any other kind, or a setting with no matching field, shows unchecked.
bool command_checked(const CommandDescriptor& command, const ViewSettings& settings) {
    const ViewSettings& v = settings;
    switch (command.kind) {
        case CommandKind::toggle: {
            const bool* b = bool_setting(command.setting, v);
            return b && *b;
        }
        case CommandKind::radio:
        case CommandKind::radio_off: {
            const std::int32_t* i = int_setting(command.setting, v);
            return i && *i == command.value;
        }
        default: return false;
    }
}

void apply_setting(const CommandDescriptor& command, ViewSettings& settings) {
    switch (command.kind) {
        case CommandKind::toggle:
            if (bool* b = bool_setting(command.setting, settings)) *b = !*b;
            break;
        case CommandKind::radio:
            if (std::int32_t* i = int_setting(command.setting, settings)) *i = command.value;
            break;
        case CommandKind::radio_off:
            // Pressing the button that is already on writes 0; any other button writes its own
            // value. For example, with draft_axis at DRAFT_X, pressing X gives 0 and pressing Y
            // gives DRAFT_Y.
            if (std::int32_t* i = int_setting(command.setting, settings)) *i = *i == command.value ? 0 : command.value;
            break;
        default: break;
    }
}

void draft_command(ModelStore& store, Analyses& analyses, ViewSettings& settings, std::int32_t axis) {
    // Each loaded file's draft colours are marked stale, whether the axis is being switched on or
    // off.
    for (std::int32_t i = 0; i < store.file_count; ++i) analyses.draft.done[static_cast<std::size_t>(i)] = false;
    // Choosing the axis already active switches the draft off.
    if (settings.draft_axis == axis) {
        settings.draft_axis = DRAFT_NONE;
    } else {
        settings.draft_axis = axis;
        // With no files loaded only the axis is stored, and the analysis runs later.
        if (store.file_count > 0) run_draft_analysis(store, analyses, settings);
    }
    // Release classes only mean something while a draft axis is set.
    if (settings.draft_axis == DRAFT_NONE) analyses.release_classes.clear();
    store.picked_file = -1;
    store.picked_facet = -1;
}

void release_command(const ModelStore& store, Analyses& analyses, ViewSettings& settings) {
    // Without a draft axis the press is ignored and draft_release keeps its value.
    if (settings.draft_axis == DRAFT_NONE) return;
    settings.draft_release = !settings.draft_release;
    run_draft_analysis(store, analyses, settings);
}

void release_assembly_command(const ModelStore& store, Analyses& analyses, ViewSettings& settings) {
    settings.release_assembly = !settings.release_assembly;
    // The flag always flips, but the analysis runs again only while release colours are being
    // shown.
    if (settings.draft_axis != DRAFT_NONE && settings.draft_release) run_draft_analysis(store, analyses, settings);
}

std::optional<glm::mat4> view_command_rotation(std::int32_t id, const ViewSettings& settings) {
    switch (id) {
        case ID_VIEW_TOP: return view_from(standard_view_side(StandardView::top));
        case ID_VIEW_BOTTOM: return view_from(standard_view_side(StandardView::bottom));
        case ID_VIEW_FRONT: return view_from(standard_view_side(StandardView::front));
        case ID_VIEW_BACK: return view_from(standard_view_side(StandardView::back));
        case ID_VIEW_LEFT: return view_from(standard_view_side(StandardView::left));
        case ID_VIEW_RIGHT: return view_from(standard_view_side(StandardView::right));
        case ID_VIEW_ISO: return view_from(standard_view_side(StandardView::iso));
        case ID_VIEW_PULL:
        case ID_VIEW_PULL_REVERSE: {
            if (settings.draft_axis == DRAFT_NONE) return std::nullopt;
            const Vec3 d = draft_direction(settings.draft_axis);
            // The two flips multiply: with draft_inverse on and the reverse view chosen, the sign
            // is (-1)(-1) = +1, so the camera looks from +d.
            const float sign = (settings.draft_inverse ? -1.0f : 1.0f) * (id == ID_VIEW_PULL_REVERSE ? -1.0f : 1.0f);
            return view_from(glm::vec3(d.x, d.y, d.z) * sign);
        }
        default: return std::nullopt;
    }
}

void draft_inverse_command(ModelStore& store, ViewSettings& settings) {
    settings.draft_inverse = !settings.draft_inverse;
    store.picked_file = -1;
    store.picked_facet = -1;
}

// Returns whatever run_section_analysis returns. It returns false when the section is switched off
// or when there are no files to cut.
bool section_command(const ModelStore& store, Analyses& analyses, ViewSettings& settings, std::int32_t axis) {
    if (settings.section_axis == axis) {
        settings.section_axis = SECTION_NONE;
        // A zero total drops the outline that was drawn.
        analyses.section.total = 0;
        return false;
    }
    settings.section_axis = axis;
    if (store.file_count == 0) return false;
    // Each newly chosen axis starts its plane at the selection centre, not at the previous
    // position.
    settings.section_position = store.sel_centre[section_position_component(axis)];
    return run_section_analysis(store, analyses, settings);
}

SectionEntry section_combo_command(const ModelStore& store, Analyses& analyses, ViewSettings& settings, std::string_view text) {
    // inactive means the text was not looked at. refused means the text is not a number and the
    // settings are unchanged. Otherwise the value is clamped into range and the section is cut
    // again.
    if (settings.section_axis == SECTION_NONE || store.file_count == 0) return SectionEntry::inactive;
    const std::optional<double> v = read_position_text(text);
    if (!v) return SectionEntry::refused;
    const PositionRange range = section_position_range(store, settings.section_axis);
    settings.section_position = clamp_position(*v, range.lo, range.hi);
    run_section_analysis(store, analyses, settings);  // the scene is rebuilt also when it went off
    return SectionEntry::cut;
}

namespace {

// The full-width forms an input method types for a number (and the minus sign and tab other
// sources give), and their ASCII.
struct WideCharacter {
    std::string_view utf8;
    char ascii;
};
// Each entry maps a UTF-8 sequence (or a tab) to one ASCII byte; find_if takes the first entry
// that matches at the current position.
constexpr std::array<WideCharacter, 18> WIDE_CHARACTERS{{
    {"０", '0'}, {"１", '1'}, {"２", '2'}, {"３", '3'}, {"４", '4'}, {"５", '5'}, {"６", '6'},
    {"７", '7'}, {"８", '8'}, {"９", '9'}, {"．", '.'}, {"－", '-'}, {"＋", '+'}, {"ｅ", 'e'},
    {"Ｅ", 'E'}, {"−", '-'},  {"　", ' '}, {"\t", ' '},
}};

// `text` with each of those characters replaced by its ASCII one.
std::string narrowed(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // A matched sequence is replaced by its ASCII byte and skipped whole; any other byte is copied
    // as it stands, so text that is not in the table passes through unchanged.
    for (std::size_t at = 0; at < text.size();) {
        const auto wide = std::find_if(WIDE_CHARACTERS.begin(), WIDE_CHARACTERS.end(),
                                       [&](const WideCharacter& w) { return text.substr(at).starts_with(w.utf8); });
        if (wide == WIDE_CHARACTERS.end()) {
            out.push_back(text[at++]);
        } else {
            out.push_back(wide->ascii);
            at += wide->utf8.size();
        }
    }
    return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits from `at` on; how many.
std::size_t digits_at(const std::string& s, std::size_t& at) {
    const std::size_t from = at;
    while (at < s.size() && is_digit(s[at])) ++at;
    return at - from;
}

// True when `s` is a plain decimal number: [+-] digits [. digits] [e [+-] digits], with at least
// one digit before or after the point.
bool plain_decimal(const std::string& s) {
    std::size_t at = 0;
    // Examples: "-.5" and "3." pass with one mantissa digit. "." fails with none, "1e" fails for
    // lack of exponent digits, and "1.5x" fails the final end-of-string check.
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
    std::size_t mantissa = digits_at(s, at);
    if (at < s.size() && s[at] == '.') mantissa += digits_at(s, ++at);
    if (mantissa == 0) return false;
    if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
        ++at;
        if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
        if (digits_at(s, at) == 0) return false;
    }
    return at == s.size();
}

}  // namespace

std::optional<double> read_position_text(std::string_view text) {
    std::string s = narrowed(text);
    // Empty text, or text made only of spaces (tabs and ideographic spaces are spaces by now), is
    // not a number.
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    // Strips the leading and trailing spaces so that the grammar sees only the number.
    s = s.substr(first, s.find_last_not_of(' ') - first + 1);
    if (!plain_decimal(s)) return std::nullopt;
    // The C locale: a decimal point is a point whatever the user's locale says.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // plain_decimal has already accepted the whole string, so no end pointer is needed.
    return strtod_l(s.c_str(), nullptr, c_locale);
}

std::optional<double> read_positive_value(std::string_view text) {
    const std::optional<double> v = read_position_text(text);
    // !(v > 0) rejects zero, negatives and NaN alike; infinities and values above 1e30 are
    // rejected as well.
    if (!v || !(*v > 0.0) || !std::isfinite(*v) || *v > 1e30) return std::nullopt;
    return v;
}

bool thickness_limit_command(ViewSettings& settings, std::string_view text) {
    const std::optional<double> v = read_positive_value(text);
    if (!v) return false;
    settings.thickness_limit = static_cast<float>(*v);
    return true;
}

bool thickness_range_command(ViewSettings& settings, std::string_view low, std::string_view high) {
    const std::optional<double> lo = read_positive_value(low), hi = read_positive_value(high);
    // Both values must parse and low must be strictly below high; equal bounds are refused, and on
    // refusal neither setting changes.
    if (!lo || !hi || !(*lo < *hi)) return false;
    settings.thickness_low = static_cast<float>(*lo);
    settings.thickness_high = static_cast<float>(*hi);
    return true;
}

// Compared in double so that a typed value just above hi returns hi exactly. A NaN fails v > hi,
// and std::max then keeps lo, so NaN maps to lo.
float clamp_position(double v, float lo, float hi) {
    if (v > static_cast<double>(hi)) return hi;
    return static_cast<float>(std::max(static_cast<double>(lo), v));
}

namespace {

// printf's %.{precision}f of a, after `spaces` spaces, in any locale.
std::string with_spaces(int spaces, double a, std::chars_format format, int precision) {
    char digits[64];
    // to_chars ignores the locale, so the decimal point is always '.'; the text ends at
    // result.ptr.
    const auto result = std::to_chars(digits, digits + sizeof digits, a, format, precision);
    return std::string(static_cast<std::size_t>(spaces), ' ') + std::string(digits, result.ptr);
}

}  // namespace

// Larger magnitudes get fewer decimals. For example, 12.5 falls below 100 and is written with 5
// decimals as 7 spaces then "12.50000". Negatives get 6 spaces so that the minus sign takes the
// seventh column.
std::string format_position(float a) {
    // The digits after the point for magnitudes below each bound; none from the last one on.
    constexpr std::array<std::pair<float, int>, 8> DECIMALS{{
        {0.1f, 8}, {1.0f, 7}, {10.0f, 6}, {100.0f, 5}, {1000.0f, 4}, {10000.0f, 3}, {100000.0f, 2}, {1000000.0f, 1},
    }};
    const float magnitude = std::fabs(a);
    // Magnitudes of 1000000 and above, and also NaN, match no bound and keep 0 decimals.
    int decimals = 0;
    for (const auto& [below, digits] : DECIMALS) {
        if (magnitude < below) {
            decimals = digits;
            break;
        }
    }
    double d = a;
    // Example: 1e-9 gets 8 decimals, and 0.5e-8 is larger than it, so it prints as 0.000000. A -0
    // also becomes +0, so "-0" never appears.
    if (std::fabs(d) < 0.5 * std::pow(10.0, -decimals)) {  // zero, -0 and what rounds to zero
        d = 0.0;
        decimals = 6;
    }
    return with_spaces(d < 0.0 ? 6 : 7, d, std::chars_format::fixed, decimals);
}

// Returns floor(log10 d) by repeated scaling. For example, 250 gives 2, and 0.03 gives -2 (0.3,
// then 3). Returns 0 for zero, negatives, NaN and infinities.
int decade_exponent(double d) {
    if (!(d > 0.0) || !std::isfinite(d)) return 0;
    int e = 0;
    if (d < 1.0) {
        while (d < 1.0) {
            d *= 10.0;
            --e;
        }
    } else {
        while (d / 10.0 >= 1.0) {
            d /= 10.0;
            ++e;
        }
    }
    return e;
}

// Lists lo, then multiples of a step s that are strictly above lo and below hi, then hi. The step
// is one tenth of d's decade. Example: lo = -3, hi = 17, d = 20 gives s = 1 and the list -3, -2,
// …, 16, 17.
std::vector<std::string> section_combo_items(float lo, float hi, float d) {
    std::vector<std::string> items;
    items.push_back(format_position(lo));
    // With a zero or non-finite size there is no step, so only lo is offered.
    if (d == 0.0f || !std::isfinite(d)) return items;
    const double s = std::pow(10.0, decade_exponent(d) - 1);
    double g = std::trunc(static_cast<double>(lo) / s) * s;
    // trunc goes toward zero, so g can equal lo or lie below it; in that case it moves up one
    // step. Example: lo = -2.5 gives g = -2, which is left as it is.
    if (lo >= static_cast<float>(g)) g += s;
    float x = static_cast<float>(g);
    // The grid stops once hi is reached or when the list holds MAX_SECTION_ITEMS - 1 lines, so hi
    // always fits as the last line.
    for (std::int64_t h = 0; items.size() < MAX_SECTION_ITEMS - 1;) {
        items.push_back(format_position(x));
        ++h;
        // Each x is computed from h rather than by adding s repeatedly, so rounding error does not
        // build up along the grid.
        x = static_cast<float>(static_cast<double>(h) * s + g);
        // A grid point that should be zero but comes out as a tiny residue is snapped to 0 so that
        // it prints as zero.
        if (std::fabs(x) < d * 1e-10f) x = 0.0f;
        if (!(hi > x)) break;
    }
    items.push_back(format_position(hi));
    return items;
}

std::vector<std::string> section_combo_items(const ModelStore& store, const ViewSettings& settings) {
    const int c = section_position_component(settings.section_axis);
    // With no section axis there is no component, so the box gets no lines.
    if (c < 0) return {};
    const PositionRange range = section_position_range(store, settings.section_axis);
    return section_combo_items(range.lo, range.hi, store.sel_size[c]);
}

}  // namespace kelto
