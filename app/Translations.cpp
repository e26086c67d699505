/*
 * Finds and installs the program's translation by walking the locale's user-interface languages in
 * order, shortening each tag one part at a time and trying every folder for each shortened tag;
 * the first file that loads wins, and Qt's own translation for the same tag is installed beside
 * it.
 */
#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>

namespace app {

QStringList TranslationFolders()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    return {programFolder + QStringLiteral("/translations"),
            QDir::cleanPath(programFolder + QStringLiteral("/../share/quorlin/translations")),
            QStringLiteral(QUORLIN_DATA_DIR "/translations")};
}

QString InstallTranslations(QCoreApplication& application, const QLocale& locale, const QStringList& folders)
{
    for (const QString& uiLanguage : locale.uiLanguages()) {
        // "de-Latn-AT" tries "de_Latn_AT", "de_Latn", then "de".
        QStringList parts = uiLanguage.split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts);
        // English or the C locale ends the search wherever it comes in the list, so no language
        // after it is tried.
        if (parts.isEmpty() || parts[0] == QLatin1String("C") || parts[0] == QLatin1String("en"))
            return {};
        // Each candidate is looked up in all folders before a shorter one, so de_AT in the last
        // folder beats de in the first.
        for (; !parts.isEmpty(); parts.removeLast()) {
            const QString candidate = parts.join(QLatin1Char('_'));
            for (const QString& folder : folders) {
                const QString file = QDir(folder).filePath(QStringLiteral("quorlin_%1.qm").arg(candidate));
                // Owned by the application; one whose file is missing or fails to load is deleted
                // at once.
                auto* translator = new QTranslator(&application);
                if (!QFile::exists(file) || !translator->load(file)) {
                    delete translator;
                    continue;
                }
                QCoreApplication::installTranslator(translator);
                // Qt's own texts (the boxes' buttons), when installed.
                auto* qtTranslator = new QTranslator(&application);
                if (qtTranslator->load(QStringLiteral("qtbase_") + candidate,
                                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
                    QCoreApplication::installTranslator(qtTranslator);
                else
                    delete qtTranslator;
                return candidate;
            }
        }
    }
    return {};
}

}  // namespace app
