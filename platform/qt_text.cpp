/*
 * Sets the process's shown language, installs the matching Qt translators, and looks texts up
 * through them. Japanese texts pass through unchanged. For English, a Qt translation that differs
 * from the source wins; otherwise shown_text's table answers.
 */
#include "platform/qt_text.h"

#include "platform/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <string>

namespace kelto {

void install_translators(QCoreApplication& app, Language language) {
    set_shown_language(language);
    // Under Japanese only qtbase's catalogue is loaded, for Qt's own dialogs, since the program's
    // texts are already Japanese.
    if (language == Language::japanese) {
        auto* qt_japanese = new QTranslator(&app);
        if (qt_japanese->load(QStringLiteral("qt_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qt_japanese);
        return;
    }
    const QString folder = QCoreApplication::applicationDirPath();
    auto* english = new QTranslator(&app);
    for (const QString& place : {folder + QStringLiteral("/translations"), folder + QStringLiteral("/../share/kelto/translations")})
        if (english->load(QStringLiteral("kelto_en"), place)) {
            QCoreApplication::installTranslator(english);
            break;
        }
}

QString shown_qstring(std::string_view text) {
    if (shown_language() == Language::japanese) return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const std::string source(text);
    const QString found = QCoreApplication::translate(TRANSLATION_CONTEXT, source.c_str());
    // translate returns the source itself when no entry matches, so an equal result counts as not
    // found and falls back to the shared table.
    if (found != QString::fromStdString(source)) return found;
    return QString::fromStdString(shown_text(text));
}

}  // namespace kelto
