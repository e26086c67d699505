#pragma once

#include <QLocale>
#include <QStringList>

class QCoreApplication;

namespace app {

// Folders the program's translations (quorlin_de.qm, ...) are looked up in:
// "translations" beside the program (build tree), the data folder of an
// unpacked or relocated tree (../share/quorlin/translations) and the
// installed data folder.
QStringList TranslationFolders();

// Installs the translation for the first of `locale`'s user-interface
// languages that has one, together with Qt's own for its dialogs' buttons.
// English is the program's own language: when it comes first nothing is
// loaded, so a list such as "en:de" stays English. Returns the language
// installed ("de", "fr", ...), or an empty text.
QString InstallTranslations(QCoreApplication& application, const QLocale& locale, const QStringList& folders);

}  // namespace app
