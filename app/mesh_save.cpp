/*
 * Implements the save-as command: a file dialog wrapped as a SaveChooser, a message text for
 * failures, and the command that asks for a name starting beside the current file. Cancelling
 * returns false with no message, while a failed write shows the message box.
 */
#include "app/mesh_save.h"

#include "app/mesh_export.h"
#include "model/mesh_writers.h"
#include "model/model_store.h"
#include "platform/qt_ui.h"
#include "platform/ui.h"

#include <QFileDialog>
#include <QString>

#include <array>
#include <filesystem>

namespace kelto {
namespace {

struct SaveFilter {
    const char* filter;
    const char* extension;
};
// PLY comes first because it is the dialog's preselected filter.
constexpr std::array<SaveFilter, 4> FILTERS{{{"PLY (*.ply)", ".ply"},
                                             {"3MF (*.3mf)", ".3mf"},
                                             {"OBJ (*.obj)", ".obj"},
                                             {"STL (*.stl)", ".stl"}}};

}  // namespace

SaveChooser dialog_mesh_save_chooser(QWidget* owner) {
    return [owner](const std::string& start) -> std::optional<std::string> {
        if (noninteractive()) return std::nullopt;
        QString filters;
        // Filters are joined with ";;", the separator QFileDialog expects.
        for (const SaveFilter& f : FILTERS) filters += (filters.isEmpty() ? "" : ";;") + QString::fromUtf8(f.filter);
        QString chosen_filter = QString::fromUtf8(FILTERS[0].filter);
        const QString name = QFileDialog::getSaveFileName(owner, QStringLiteral("名前を付けて保存"),
                                                          QString::fromStdString(start), filters, &chosen_filter);
        if (name.isEmpty()) return std::nullopt;
        std::string path = name.toStdString();
        // Only a name without a known extension gets one, taken from the filter left selected. If
        // that filter matches none, the name is returned unchanged.
        if (export_format_of(path) == ExportFormat::none)
            for (const SaveFilter& f : FILTERS)
                if (chosen_filter == QString::fromUtf8(f.filter)) path += f.extension;
        return path;
    };
}

std::string mesh_save_failure(const std::string& path, const std::string& reason) {
    // The path and the reason each go on their own indented line; an empty path still leaves its
    // line.
    return "[ 名前を付けて保存 ]\n\n   > ファイルを保存できませんでした。\n   > " + path + "\n   > " + reason;
}

bool mesh_save_command(const ModelStore& store, const ViewSettings& settings, const SaveChooser& chooser, Ui& ui,
                       const Analyses* analyses) {
    // A missing or out-of-range current file is reported with an empty path.
    if (store.current_file < 0 || store.current_file >= store.file_count) {
        ui.message_box(mesh_save_failure("", "保存するファイルがありません。"));
        return false;
    }
    std::filesystem::path start(store.file_paths[static_cast<std::size_t>(store.current_file)]);
    // E.g. a file at "/a/part.stl" makes the dialog start at "/a/part.ply".
    start.replace_extension(".ply");
    const std::optional<std::string> path = chooser(start.string());
    // A cancelled or non-interactive chooser ends the command quietly.
    if (!path) return false;
    std::string error;
    if (export_mesh(store, store.current_file, settings, *path, error, analyses)) return true;
    ui.message_box(mesh_save_failure(*path, error));
    return false;
}

}  // namespace kelto
