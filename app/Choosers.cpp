/*
 * Hands Qt's file dialogs to the Choosers interface, and trims the folder picked through whichever
 * Choosers the caller passes in.
 */
#include "Choosers.h"

#include <QFileDialog>

namespace app {

QString QtChoosers::ChooseFolder(QWidget* owner, const QString& title, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(owner, title, startFolder, QFileDialog::ShowDirsOnly);
}

QStringList QtChoosers::ChooseFiles(QWidget* owner, const QString& title, const QString& filter)
{
    // The dialog opens in the folder it remembers from its last use.
    return QFileDialog::getOpenFileNames(owner, title, QString(), filter);
}

QString BrowseForFolder(Choosers& choosers, QWidget* owner, const QString& title, const QString& startFolder)
{
    QString folder = choosers.ChooseFolder(owner, title, startFolder);
    // Strips every trailing slash but keeps a lone root: "/data//" becomes "/data", "/" stays, and
    // an empty answer from a cancel passes through.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

}  // namespace app
