/*
 * Saves the current section as an SVG or DXF drawing. section_export_command checks that a section
 * is on, builds a proposed path from the remembered folder and a name taken from the current file,
 * asks the SaveChooser for the final path, then writes the drawing; a failed write shows a message
 * box built by section_export_failure. dialog_save_chooser supplies the chooser that opens the
 * platform's save dialog, and tests can pass any other chooser.
 */
#include "app/section_export.h"

#include "app/file_open.h"
#include "app/last_path.h"
#include "model/model_store.h"
#include "platform/qt_text.h"
#include "platform/qt_ui.h"
#include "platform/ui.h"
#include "scene/section_drawing.h"

#include <QFileDialog>
#include <QString>

#include <filesystem>
#include <system_error>


namespace kelto {
namespace {

constexpr const char* SVG_FILTER = "SVG (*.svg)";
constexpr const char* DXF_FILTER = "DXF (*.dxf)";

}  // namespace

SaveChooser dialog_save_chooser(QWidget* owner) {
    return [owner](const std::string& proposed) -> std::optional<std::string> {
        if (noninteractive()) return std::nullopt;
        // The dialog starts on the SVG filter and writes back whichever filter the user left
        // selected; that choice decides the extension added below.
        QString filter = QString::fromUtf8(SVG_FILTER);
        const QString name = QFileDialog::getSaveFileName(
            owner, shown_qstring("断面出力"), QString::fromStdString(proposed),
            QString::fromUtf8(SVG_FILTER) + QStringLiteral(";;") + QString::fromUtf8(DXF_FILTER), &filter);
        if (name.isEmpty()) return std::nullopt;
        std::string path = name.toStdString();
        // Only a name with neither extension gets the selected filter's, e.g. "cut" with the DXF
        // filter becomes "cut.dxf"; "cut.svg" stays as typed.
        if (drawing_format(path) == DrawingFormat::none)
            path += filter == QString::fromUtf8(DXF_FILTER) ? ".dxf" : ".svg";
        return path;
    };
}

std::string section_export_failure(const std::string& path, const std::string& reason) {
    return "[ 断面出力 ]\n\n   > 断面を保存できませんでした。\n   > " + path + "\n   > " + reason;
}

bool section_export_command(const ModelStore& store, const SectionResult& section, const ViewSettings& settings, const SaveChooser& chooser,
                            Ui& ui) {
    if (settings.section_axis == SECTION_NONE) return false;
    const std::string last_path = read_last_path();
    std::error_code ec;
    // A failed existence check sets ec instead of throwing, and counts as not existing.
    const bool exists = !last_path.empty() && std::filesystem::exists(last_path, ec);
    // With no current path but files loaded, the first file names the proposed drawing.
    const std::string part = store.current_path.empty() && store.file_count > 0 ? store.file_paths[0] : store.current_path;
    const std::filesystem::path proposed =
        std::filesystem::path(open_start_folder(last_path, exists)) /
        proposed_drawing_name(part, settings.section_axis, settings.section_position);
    const std::optional<std::string> path = chooser(proposed.string());
    // Cancelling writes nothing and shows no message.
    if (!path) return false;
    std::string error;
    if (write_section_drawing(section_drawing(store, section, settings.section_axis, settings.section_position), *path,
                              error))
        return true;
    ui.message_box(section_export_failure(*path, error));
    return false;
}

}  // namespace kelto
