#pragma once

#include "page/PageComposer.h"
#include "page/Stock.h"
#include "vcard/VCardReader.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;

namespace app {

// "Preview": one list entry's sheet, read, placed and rendered exactly as
// the batch would, in an ordinary window that stays until the user closes
// it (object name "PreviewWindow"). A file with several contacts offers
// each contact's sheet in a choice above the picture; what reading the
// file reported is shown above the sheet. Nothing is written. Escape and
// Ctrl+W close it.
class EntryPreviewWindow : public QWidget {
    Q_OBJECT
public:
    // Reads `path` at once. The window deletes itself when closed.
    // Shows each contact's card as the output makes it: the six-card sheet,
    // or with a `stock` or a design of its own (`style`) the page of that
    // stock with every card showing the contact.
    explicit EntryPreviewWindow(const QString& path, QWidget* owner = nullptr, const page::Stock* stock = nullptr,
                                const page::PageStyle& style = {});

    const QString& Source() const { return m_source; }
    int ContactCount() const { return static_cast<int>(m_contacts.size()); }
    int CurrentContact() const { return m_current; }  // 0-based; -1 without contacts
    // The sheet shown now (null without contacts).
    const QImage& Sheet() const { return m_sheet; }
    // What reading and placing the shown contact (or the file) reported.
    QStringList Problems() const { return m_problems; }

    void ShowContact(int index);

private:
    void Render(int index);

    QString m_source;
    std::optional<page::PageComposer> m_composer;  // none: the six-card sheet as the sheet renderer draws it
    QList<vcard::ContactReading> m_contacts;
    QStringList m_fileProblems;
    QStringList m_problems;
    QImage m_sheet;
    int m_current = -1;
    QComboBox* m_contactChoice = nullptr;
    QLabel* m_problemLabel = nullptr;
    QLabel* m_picture = nullptr;
};

}  // namespace app
