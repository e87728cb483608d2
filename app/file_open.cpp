/*
 * Keeps the shell's stored choices (last folder, recent files, wheel direction, language, cavity
 * pressure) and runs the opening of mesh files. Each read or write builds a fresh SettingsCopy,
 * which copies the settings file's bytes into a temporary folder and opens QSettings over that
 * copy; writes then save the copy back through write_settings_bytes. Opening a file records its
 * folder, loads it while the view is marked as loading, refreshes the analyses and overlays,
 * refits the view, and only then lists the file as recent.
 */
#include "app/file_open.h"

#include "app/language_setting.h"

#include "app/child_view.h"
#include "app/file_lists.h"
#include "app/last_path.h"
#include "app/load_path.h"
#include "app/mould_overlays.h"
#include "app/settings_file.h"
#include "platform/qt_ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <filesystem>
#include <system_error>

namespace kelto {
namespace {

// The settings as QSettings reads and writes them, over a private copy of the settings file's
// bytes (app/settings_file.h): the file itself is only ever read without following links and
// replaced whole, never opened by the toolkit. Empty (no settings) when the file is unusable.
class SettingsCopy {
public:
    // The settings stay empty, and the copy tests false, when the bytes cannot be read, the
    // temporary folder is invalid, or the copy is written short.
    SettingsCopy() : path_(settings_file_path()) {
        const std::optional<std::string> bytes = read_settings_bytes(path_);
        if (!bytes || !folder_.isValid()) return;
        const QString copy = folder_.filePath(QStringLiteral("settings.conf"));
        QFile file(copy);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(bytes->data(), static_cast<qint64>(bytes->size())) != static_cast<qint64>(bytes->size()))
            return;
        file.close();
        settings_.emplace(copy, QSettings::IniFormat);
    }
    // Callers test the copy for true first; with no settings there is nothing to point at.
    QSettings* operator->() { return &*settings_; }
    explicit operator bool() const { return settings_.has_value(); }

    // Writes the copy's settings back as the settings file.
    void save() {
        if (!settings_) return;
        // sync flushes the changed values into the temporary file, so the readAll below sees them
        // before they are written back.
        settings_->sync();
        QFile file(settings_->fileName());
        if (!file.open(QIODevice::ReadOnly)) return;
        const QByteArray bytes = file.readAll();
        write_settings_bytes(path_, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }

private:
    std::string path_;
    // Declared before settings_, so the QSettings is destroyed before the temporary folder holding
    // its file is removed.
    QTemporaryDir folder_;
    std::optional<QSettings> settings_;
};

QString settings_key(const char* entry) {
    return QString::fromUtf8(SETTINGS_SECTION) + QLatin1Char('/') + QString::fromUtf8(entry);
}

// The view only redraws while a file is read, whatever way the read ends.
class LoadingScope {
public:
    // Loading is switched off in the destructor, so a read that throws still leaves the view out
    // of its loading state.
    explicit LoadingScope(CChildView& view) : view_(view) { view_.set_loading(true); }
    ~LoadingScope() { view_.set_loading(false); }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    CChildView& view_;
};

bool entry_exists(const std::string& path) {
    // The error_code overload gives false on a failure instead of throwing; an empty path is false
    // without a lookup.
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(path, ec);
}

}  // namespace

std::string read_last_path() {
    SettingsCopy settings;
    // No usable settings reads as an empty path, which load_first_run_sample takes as a first run.
    return settings ? settings->value(settings_key(SETTINGS_LAST_PATH)).toString().toStdString() : std::string();
}

void write_last_path(const std::string& folder) {
    SettingsCopy settings;
    if (!settings) return;
    settings->setValue(settings_key(SETTINGS_LAST_PATH), QString::fromStdString(folder));
    settings.save();
}

std::vector<std::string> read_recent_files() {
    std::vector<std::string> paths;
    SettingsCopy settings;
    if (!settings) return paths;
    for (const QString& path : settings->value(settings_key(SETTINGS_RECENT_FILES)).toStringList()) {
        if (paths.size() == RECENT_FILE_COUNT) break;  // the list the settings hold may be longer
        paths.push_back(path.toStdString());
    }
    return paths;
}

void write_recent_files(const std::vector<std::string>& paths) {
    QStringList list;
    for (const std::string& path : paths) list.append(QString::fromStdString(path));
    SettingsCopy settings;
    if (!settings) return;
    settings->setValue(settings_key(SETTINGS_RECENT_FILES), list);
    settings.save();
}

// A missing entry or missing settings reads as false.
bool read_wheel_forward_zooms_out() {
    SettingsCopy settings;
    return settings && settings->value(settings_key(SETTINGS_WHEEL_FORWARD_ZOOMS_OUT), false).toBool();
}

void write_wheel_forward_zooms_out(bool on) {
    SettingsCopy settings;
    if (!settings) return;
    settings->setValue(settings_key(SETTINGS_WHEEL_FORWARD_ZOOMS_OUT), on);
    settings.save();
}

void write_language_choice(LanguageChoice choice) {
    SettingsCopy settings;
    if (!settings) return;
    settings->setValue(settings_key(SETTINGS_LANGUAGE), QString::fromUtf8(language_choice_value(choice)));
    settings.save();
}

double read_cavity_pressure() {
    SettingsCopy settings;
    if (!settings) return DEFAULT_CAVITY_PRESSURE_MPA;
    bool ok = false;
    const double mpa = settings->value(settings_key(SETTINGS_CAVITY_PRESSURE), DEFAULT_CAVITY_PRESSURE_MPA).toDouble(&ok);
    // A missing, unreadable, zero, negative or non-finite stored value falls back to the default
    // pressure.
    return ok && mpa > 0.0 && std::isfinite(mpa) ? mpa : DEFAULT_CAVITY_PRESSURE_MPA;
}

void write_cavity_pressure(double mpa) {
    SettingsCopy settings;
    if (!settings) return;
    settings->setValue(settings_key(SETTINGS_CAVITY_PRESSURE), mpa);
    settings.save();
}

// Adapts a one-file chooser: a cancelled choice (nullopt) becomes an empty list.
FileChooser many_from_single(SingleFileChooser chooser) {
    return [chooser = std::move(chooser)](const std::string& start_folder) {
        std::vector<std::string> paths;
        if (const std::optional<std::string> path = chooser(start_folder)) paths.push_back(*path);
        return paths;
    };
}

FileChooser dialog_file_chooser(QWidget* owner) {
    return [owner](const std::string& start_folder) {
        std::vector<std::string> paths;
        // In noninteractive runs no dialog opens and the choice is empty.
        if (noninteractive()) return paths;
        for (const QString& chosen : QFileDialog::getOpenFileNames(owner, QString(), QString::fromStdString(start_folder),
                                                                   QString::fromUtf8(MESH_FILE_FILTERS)))
            paths.push_back(chosen.toStdString());
        return paths;
    };
}

std::vector<std::string> choose_stl_files(const FileChooser& chooser) {
    const std::string last_path = read_last_path();
    const std::string sample_folder = folder_of(sample_model_path());
    // open_dialog_folder picks the start folder from the last path and whether it still exists,
    // the sample's folder and the home folder.
    return chooser(open_dialog_folder(last_path, entry_exists(last_path), sample_folder, QDir::homePath().toStdString()));
}

void forget_recent_file(const std::string& path) {
    std::vector<std::string> paths;
    // Every entry equal to the path is dropped and the rest keep their order.
    if (!path.empty())
        for (const std::string& entry : read_recent_files())
            if (entry != path) paths.push_back(entry);
    write_recent_files(paths);
}

void remember_recent_files(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    std::vector<std::string> list = read_recent_files();
    // Each path is pushed in turn, so the last of `paths` ends up first in the list.
    for (const std::string& path : paths) list = push_recent_file(list, path);
    write_recent_files(list);
}

LoadOutcome open_stl_file(CChildView& view, const std::string& path) {
    ModelStore& store = view.model_store();
    const bool was_empty = store.file_count == 0;
    // A first file clears the scene before loading; a failed load then needs the refit below to
    // rebuild the view.
    if (was_empty) view.clear_scene();
    // Written before the load, so the folder is remembered even when the file turns out
    // unreadable.
    write_last_path(folder_of(path));
    const LoadOutcome outcome = [&] {
        const LoadingScope loading(view);
        // The lambda ends the loading scope before the analyses are refreshed and the view refits.
        return load_file(store, path);
    }();
    if (outcome == LoadOutcome::unreadable || outcome == LoadOutcome::cancelled) {
        // The command ends here; a view torn down for the empty store is built again so that it
        // does not stay blank until the next resize.
        if (was_empty) view.refit();
        return outcome;
    }
    refresh_analysis(store, view.model_analyses(), view.view_settings());
    refresh_mould_overlays(store.ui, store, view.view_settings(), view.mould_analyses());
    // Counted before refit, because refit is where the view may give a new file up.
    const int refused_before = view.new_files_refused();
    view.refit();
    if (outcome != LoadOutcome::added) return outcome;
    // The view may have given the file up because the device cannot hold it: then it was not
    // loaded, and stays out of the recent files.
    if (view.new_files_refused() != refused_before) return LoadOutcome::refused;
    write_recent_files(push_recent_file(read_recent_files(), path));
    return outcome;
}

// The sample beside the executable wins; otherwise the installed share/kelto/sample folder next to
// the executable's parent.
std::string sample_model_path() {
    const QString folder = QCoreApplication::applicationDirPath();
    const QString beside = folder + QStringLiteral("/sample/sample-part.stl");
    if (QFileInfo::exists(beside)) return beside.toStdString();
    return QDir::cleanPath(folder + QStringLiteral("/../share/kelto/sample/sample-part.stl")).toStdString();
}

bool load_first_run_sample(ModelStore& store, const std::string& sample_path) {
    if (!entry_exists(sample_path)) return false;
    // A stored last path means an earlier run; the last path is written before loading, so a
    // failed sample load is not tried again.
    if (!read_last_path().empty()) return false;
    write_last_path(folder_of(sample_path));
    return load_file(store, sample_path, RefusalBox::silent) == LoadOutcome::added;
}

}  // namespace kelto
