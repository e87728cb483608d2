// The 解析 tab's mould commands in the window: 肉厚 and 投影面積 switched, the thickness map's
// limit and colour range and the cavity pressure asked for and set, each followed by the
// overlays made again (app/mould_overlays.h) and, for 投影面積 switched on, the view turned to
// look down the pull. The values are typed into a small box (QInputDialog) and read as the
// section position box reads a number; a text that is no number above 0 gets a message and
// changes nothing. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace kelto {

class CChildView;
class Ui;

// Asks for one value: the box's title, its label and the text it starts with; nullopt when cancelled.
using ValueAsker = std::function<std::optional<std::string>(const std::string& title, const std::string& label,
                                                            const std::string& current)>;
// The platform's input box owned by `owner`; never opens (nullopt) with KELTO_NONINTERACTIVE=1.
ValueAsker dialog_value_asker(QWidget* owner);

// Runs one of the mould commands (ID_ANALYSIS_*); false for any other id.
bool mould_command(std::int32_t id, CChildView& view, Ui& ui, const ValueAsker& ask);

// The message for a value that is no number above 0 (or a range whose low end is not below its high end).
inline constexpr const char* MOULD_VALUE_REFUSED = "0より大きい数値を入力してください。設定は変わっていません。";

}  // namespace kelto
