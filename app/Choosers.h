#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace app {

// The dialogs through which the user picks files and folders. The program
// uses QtChoosers; tests put in answers of their own so nothing ever waits
// on a real dialog.
class Choosers {
public:
    virtual ~Choosers() = default;
    // A folder chooser opening at `startFolder`; the chosen folder, or an
    // empty text when cancelled.
    virtual QString ChooseFolder(QWidget* owner, const QString& title, const QString& startFolder) = 0;
    // A multi-select open-file dialog; the chosen full paths in the order
    // the dialog gives them, or an empty list when cancelled.
    virtual QStringList ChooseFiles(QWidget* owner, const QString& title, const QString& filter) = 0;
};

// Qt's own dialogs (QFileDialog).
class QtChoosers final : public Choosers {
public:
    QString ChooseFolder(QWidget* owner, const QString& title, const QString& startFolder) override;
    QStringList ChooseFiles(QWidget* owner, const QString& title, const QString& filter) override;
};

// Asks for a folder. Returns its path without a trailing "/" (the root "/"
// stays as it is), or an empty text when the user cancels.
QString BrowseForFolder(Choosers& choosers, QWidget* owner, const QString& title, const QString& startFolder);

}  // namespace app
