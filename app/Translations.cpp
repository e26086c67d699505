#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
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
    for (QString language : locale.uiLanguages()) {
        language.replace(QLatin1Char('-'), QLatin1Char('_'));
        if (language == QLatin1String("C") || language.startsWith(QLatin1String("en")))
            return {};
        // "de_AT" falls back to "de".
        QStringList candidates{language};
        if (language.contains(QLatin1Char('_')))
            candidates.append(language.section(QLatin1Char('_'), 0, 0));
        for (const QString& candidate : candidates) {
            for (const QString& folder : folders) {
                auto* translator = new QTranslator(&application);
                if (!translator->load(QStringLiteral("quorlin_") + candidate, folder)) {
                    delete translator;
                    continue;
                }
                QCoreApplication::installTranslator(translator);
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
