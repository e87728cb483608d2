/*
 * Turns a mould command id into a change of the view's settings. Toggles go straight through the
 * command table. Value commands ask the injected ValueAsker for text and hand it to that setting's
 * parser, and a refused value gets one message box. Every handled id, cancelled box or not, then
 * has the overlays rebuilt. For the projected outline that is still on afterwards, the camera is
 * also turned down the pull.
 */
#include "app/mould_commands.h"

#include "app/child_view.h"
#include "app/command_table.h"
#include "app/file_open.h"
#include "app/mould_overlays.h"
#include "platform/qt_ui.h"
#include "scene/thickness_map.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QString>

namespace kelto {
namespace {

// Prefills each box with the current value, written as the thickness label writes it.
std::string value_text(double v) { return thickness_label_text(v); }

}  // namespace

ValueAsker dialog_value_asker(QWidget* owner) {
    return [owner](const std::string& title, const std::string& label,
                   const std::string& current) -> std::optional<std::string> {
        // A noninteractive run answers as a cancelled box, so a scripted run never blocks on a
        // dialog.
        if (noninteractive()) return std::nullopt;
        bool ok = false;
        const QString text = QInputDialog::getText(owner, QString::fromStdString(title), QString::fromStdString(label),
                                                   QLineEdit::Normal, QString::fromStdString(current), &ok);
        if (!ok) return std::nullopt;
        return text.toStdString();
    };
}

bool mould_command(std::int32_t id, CChildView& view, Ui& ui, const ValueAsker& ask) {
    ViewSettings& settings = view.view_settings();
    const CommandDescriptor* c = find_command(id);
    // An id the table does not know returns false before any setting is touched.
    if (!c) return false;
    switch (id) {
        case ID_ANALYSIS_THICKNESS:
        case ID_ANALYSIS_PROJECTED: apply_setting(*c, settings); break;
        case ID_ANALYSIS_THICKNESS_LIMIT: {
            const std::optional<std::string> text =
                ask("しきい値", "これより薄い肉厚をマゼンタで示します:", value_text(settings.thickness_limit));
            // A cancelled box changes nothing and shows no message.
            if (text && !thickness_limit_command(settings, *text)) ui.message_box(MOULD_VALUE_REFUSED);
            break;
        }
        case ID_ANALYSIS_THICKNESS_RANGE: {
            const std::optional<std::string> low = ask("色の範囲", "下限 (赤):", value_text(settings.thickness_low));
            // Cancelling the low end skips the high end's box, because the parser needs both texts
            // together.
            if (!low) break;
            const std::optional<std::string> high = ask("色の範囲", "上限 (青):", value_text(settings.thickness_high));
            if (high && !thickness_range_command(settings, *low, *high)) ui.message_box(MOULD_VALUE_REFUSED);
            break;
        }
        case ID_ANALYSIS_PRESSURE: {
            const std::optional<std::string> text =
                ask("型内圧力", "型内圧力 (MPa):", value_text(settings.cavity_pressure));
            if (!text) break;
            // The pressure is stored in the settings and handed to write_cavity_pressure only when
            // it parses as a number above 0.
            if (const std::optional<double> mpa = read_positive_value(*text)) {
                settings.cavity_pressure = *mpa;
                write_cavity_pressure(*mpa);
            } else {
                ui.message_box(MOULD_VALUE_REFUSED);
            }
            break;
        }
        // A known id that is not a mould command returns false without refreshing the overlays.
        default: return false;
    }
    // Runs for every handled id, cancelled boxes included. It may switch an overlay off after a
    // cancelled measurement, so the outline test below reads the setting only after the refresh.
    refresh_mould_overlays(ui, view.loaded_store(), settings, view.mould_analyses());
    // The outline is seen down the pull.
    if (id == ID_ANALYSIS_PROJECTED && settings.projected_outline)
        if (const std::optional<glm::mat4> rotation = view_command_rotation(ID_VIEW_PULL, settings))
            view.look_from(*rotation);
    // True whatever the refresh returned.
    return true;
}

}  // namespace kelto
