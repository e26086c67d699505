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

// One entry of the run, for the places of its cards beside the previewed
// entry's: its path and its checked contacts (0-based; all when none).
struct PreviewEntry {
    QString path;
    std::optional<QList<int>> chosen;
    contacts::SourceAccess access;  // an address book's account
};

// Where an entry's cards go on the run's pages: how the run fills them, and
// how many cards it places before the entry's first.
struct PreviewPlacement {
    bool mixed = false;     // different contacts side by side
    int startPosition = 1;  // the run's "Start at card" (1-based)
    int before = 0;         // the checked contacts of the entries above this one
    // Side by side: the entries above the previewed one and below it, in
    // the run's order, whose contacts share its pages.
    QList<PreviewEntry> above;
    QList<PreviewEntry> below;
};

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
    // `placement` puts the cards where the run puts them: the first page
    // of the run starts at its start position, and side by side each
    // contact shows on its card of the page it falls on, beside the other
    // contacts there, this entry's and those of the entries around it.
    explicit EntryPreviewWindow(const QString& path, QWidget* owner = nullptr, const page::Stock* stock = nullptr,
                                const page::PageStyle& style = {},
                                const std::optional<QList<int>>& chosen = std::nullopt,
                                const PreviewPlacement& placement = {},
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
    // The card of offered contact `index`; what placing it reported goes
    // to `problems` when given.
    card::SheetContent CardOf(int index, QStringList* problems);
    card::SheetContent CardOf(const contacts::Contact& contact, QStringList* problems);
    // Side by side: the cards of the entries around this one that fall on
    // the page of run positions [first, first + count), into `cards`.
    void AddNeighbourCards(int first, int count, std::vector<card::SheetContent>& contents,
                           std::vector<const card::SheetContent*>& cards);

    QString m_source;
    std::optional<page::PageComposer> m_composer;  // none: the six-card sheet as the sheet renderer draws it
    PreviewPlacement m_placement;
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
