#include "app/file_open.h"

#include "app/child_view.h"
#include "app/file_lists.h"
#include "app/last_path.h"
#include "app/load_path.h"
#include "platform/qt_ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QString>

#include <filesystem>
#include <system_error>

namespace kelto {
namespace {

// The settings file where QSettings keeps this application's per-user settings (its user path,
// as QSettings::setPath or the XDG variables set it). Found through a settings object of a name
// nobody uses, which has no file to read.
QString settings_file_path() {
    const QSettings probe(QSettings::NativeFormat, QSettings::UserScope,
                          QStringLiteral("kelto-settings-path-probe"), QStringLiteral("probe"));
    QDir folder = QFileInfo(probe.fileName()).dir();
    folder.cdUp();
    return folder.filePath(QString::fromUtf8(SETTINGS_ORGANISATION) + QLatin1Char('/') +
                           QString::fromUtf8(SETTINGS_APPLICATION) + QStringLiteral(".conf"));
}

// The settings file alone (no fallback files), or nothing when it is not a regular file.
std::optional<QSettings> settings_store() {
    const QString path = settings_file_path();
    if (!settings_file_usable(path.toStdString())) return std::nullopt;
    return std::optional<QSettings>(std::in_place, path, QSettings::IniFormat);
}

QString settings_key(const char* entry) {
    return QString::fromUtf8(SETTINGS_SECTION) + QLatin1Char('/') + QString::fromUtf8(entry);
}

// The view only redraws while a file is read, whatever way the read ends.
class LoadingScope {
public:
    explicit LoadingScope(CChildView& view) : view_(view) { view_.set_loading(true); }
    ~LoadingScope() { view_.set_loading(false); }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    CChildView& view_;
};

bool entry_exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(path, ec);
}

}  // namespace

std::string read_last_path() {
    const std::optional<QSettings> settings = settings_store();
    return settings ? settings->value(settings_key(SETTINGS_LAST_PATH)).toString().toStdString() : std::string();
}

void write_last_path(const std::string& folder) {
    std::optional<QSettings> settings = settings_store();
    if (!settings) return;
    settings->setValue(settings_key(SETTINGS_LAST_PATH), QString::fromStdString(folder));
    settings->sync();
}

std::vector<std::string> read_recent_files() {
    std::vector<std::string> paths;
    const std::optional<QSettings> settings = settings_store();
    if (!settings) return paths;
    for (const QString& path : settings->value(settings_key(SETTINGS_RECENT_FILES)).toStringList())
        paths.push_back(path.toStdString());
    return paths;
}

void write_recent_files(const std::vector<std::string>& paths) {
    QStringList list;
    for (const std::string& path : paths) list.append(QString::fromStdString(path));
    std::optional<QSettings> settings = settings_store();
    if (!settings) return;
    settings->setValue(settings_key(SETTINGS_RECENT_FILES), list);
    settings->sync();
}

FileChooser dialog_file_chooser(QWidget* owner) {
    return [owner](const std::string& start_folder) -> std::optional<std::string> {
        if (noninteractive()) return std::nullopt;
        const QString chosen = QFileDialog::getOpenFileName(owner, QString(), QString::fromStdString(start_folder),
                                                            QString::fromUtf8(MESH_FILE_FILTERS));
        if (chosen.isEmpty()) return std::nullopt;
        return chosen.toStdString();
    };
}

std::optional<std::string> choose_stl_file(const FileChooser& chooser) {
    const std::string last_path = read_last_path();
    return chooser(open_start_folder(last_path, entry_exists(last_path)));
}

LoadOutcome open_stl_file(CChildView& view, const std::string& path) {
    ModelStore& store = view.model_store();
    const bool was_empty = store.file_count == 0;
    if (was_empty) view.clear_scene();
    write_last_path(folder_of(path));
    const LoadOutcome outcome = [&] {
        const LoadingScope loading(view);
        return load_file(store, path);
    }();
    if (outcome == LoadOutcome::unreadable) {
        // The command ends here; a view torn down for the empty store is built again so that it
        // does not stay blank until the next resize.
        if (was_empty) view.refit();
        return outcome;
    }
    refresh_analysis(store, view.view_settings());
    view.refit();
    if (outcome != LoadOutcome::added) return outcome;
    // The view may have given the file up because the device cannot hold it: then it was not
    // loaded, and stays out of the recent files.
    if (store.file_count == 0 || store.file_paths[static_cast<std::size_t>(store.file_count - 1)] != path)
        return LoadOutcome::refused;
    write_recent_files(push_recent_file(read_recent_files(), path));
    return outcome;
}

std::string sample_model_path() {
    const QString folder = QCoreApplication::applicationDirPath();
    const QString beside = folder + QStringLiteral("/sample/sample-part.stl");
    if (QFileInfo::exists(beside)) return beside.toStdString();
    return QDir::cleanPath(folder + QStringLiteral("/../share/kelto/sample/sample-part.stl")).toStdString();
}

bool load_first_run_sample(ModelStore& store, const std::string& sample_path) {
    if (!entry_exists(sample_path)) return false;
    if (!read_last_path().empty()) return false;
    write_last_path(folder_of(sample_path));
    return load_file(store, sample_path, RefusalBox::silent) == LoadOutcome::added;
}

}  // namespace kelto
