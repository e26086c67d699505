#pragma once

#include "contacts/SourceAccess.h"
#include "page/PageComposer.h"
#include "page/Stock.h"
#include "vcard/VCardReader.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;

namespace app {

// "Preview": one list entry's sheet, read, placed and rendered exactly as
// the batch would, in an ordinary window that stays until the user closes
// it (object name "PreviewWindow"). A file with several contacts offers
// each contact's sheet in a choice above the picture; what reading the
// file reported is shown above the sheet. Only the contacts chosen in the
// list are offered (each under its number in the file). Nothing is
// written. Escape and Ctrl+W close it.
class EntryPreviewWindow : public QWidget {
    Q_OBJECT
public:
    // Reads `path` at once. The window deletes itself when closed.
    // Shows each contact's card as the output makes it: the six-card sheet,
    // or with a `stock` or a design of its own (`style`) the page of that
    // stock with every card showing the contact. Offers the contacts whose
    // 0-based numbers `chosen` lists, every contact without it. An entry
    // that is an address book on a server is reached with `access`.
    explicit EntryPreviewWindow(const QString& path, QWidget* owner = nullptr, const page::Stock* stock = nullptr,
                                const page::PageStyle& style = {},
                                const std::optional<QList<int>>& chosen = std::nullopt,
                                const contacts::SourceAccess& access = {});

    const QString& Source() const { return m_source; }
    // The contacts offered, and the shown one's place among them.
    int ContactCount() const { return static_cast<int>(m_contacts.size()); }
    int CurrentContact() const { return m_current; }  // 0-based; -1 without contacts
    // The shown contact's 0-based number in its file; -1 without contacts.
    int CurrentNumber() const { return m_current < 0 ? -1 : m_numbers.value(m_current, -1); }
    // The sheet shown now (null without contacts).
    const QImage& Sheet() const { return m_sheet; }
    // What reading and placing the shown contact (or the file) reported.
    QStringList Problems() const { return m_problems; }

    void ShowContact(int index);

private:
    void Render(int index);

    QString m_source;
    std::optional<page::PageComposer> m_composer;  // none: the six-card sheet as the sheet renderer draws it
    QList<contacts::ContactReading> m_contacts;
    QList<int> m_numbers;  // each offered contact's 0-based number in the file
    QStringList m_fileProblems;
    QStringList m_problems;
    QImage m_sheet;
    int m_current = -1;
    QComboBox* m_contactChoice = nullptr;
    QLabel* m_problemLabel = nullptr;
    QLabel* m_picture = nullptr;
};

}  // namespace app
