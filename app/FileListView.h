#pragma once

#include "batch/ContactFilter.h"
#include "contacts/SourceAccess.h"

#include <QCursor>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QTreeWidget>

#include <functional>
#include <memory>

class QLineEdit;

namespace app {

struct EntryContacts;

// The list of vCard files to convert (object name "ListView1"): a report
// list with one column whose entries hold nothing but a path text. Entries
// keep the order they were added in; duplicates are allowed. The column
// spans the list's width, and can be dragged wider than the list.
//
// Besides the ordinary list behaviour it offers:
// - Delete or a double-click removes the selected entry; "busy" (the main
//   window's wait state) refuses that, as it refuses Clear().
// - Dragging with a mouse button held moves the dragged path one swap at a
//   time towards the entry under the pointer; only texts move, entries stay.
// - Local files and folders dropped from a file manager are handed to the
//   owner through PathsDropped(); any other drag is refused.
// - The context menu of an entry ("Preview") and the Space key ask the
//   owner to preview the entry through PreviewRequested().
//
// Choosing contacts: an entry can be expanded to its contacts (read when
// first expanded or filtered, on another thread, or when ChosenContacts
// needs them; a file with one contact or none shows no contacts). Each contact shows its card's
// name, organisation and e-mail, its photo as a small icon, and a check box,
// checked at first. Space toggles the current contact (on an entry it still
// previews); double-clicking or Delete on a contact removes nothing. The
// filter field above the entries (object name "ContactFilter") shows only
// the contacts whose name, organisation or e-mail holds its text, ignoring
// case and accents, and only the entries with such contacts; hidden contacts
// keep their check. Reordering moves whole entries with their contacts.
class FileListView : public QTreeWidget {
    Q_OBJECT
public:
    // Rows closer than this to the top or bottom edge of the viewport scroll
    // the neighbouring entry into view while reordering.
    static constexpr int kAutoScrollMargin = 20;

    explicit FileListView(QWidget* parent = nullptr);
    ~FileListView() override;

    // The main window tells the list when it is busy (wait cursor).
    void SetBusyTest(std::function<bool()> busy) { m_busy = std::move(busy); }
    bool IsBusy() const { return m_busy && m_busy(); }

    // How the list reaches an entry that is an address book on a server
    // (the passwords known for it), asked on the list's thread before the
    // entry is read; without it such an entry is read without a password.
    void SetAccessTo(std::function<contacts::SourceAccess(const QString& entry)> access)
    {
        m_accessTo = std::move(access);
    }

    // The cursor shown over the list while an entry is dragged.
    void SetDragCursor(const QCursor& cursor) { m_dragCursor = cursor; }

    // Appends entries in order; one layout pass for the whole batch.
    void AddEntries(const QStringList& paths);
    int Count() const { return topLevelItemCount(); }
    QString EntryText(int index) const;
    QStringList Entries() const;

    // Removes the selected entry; nothing while busy, on an empty list or
    // when no entry is selected. Returns whether an entry went.
    bool RemoveSelectedEntry();
    // Removes every entry without asking; nothing while busy.
    bool ClearEntries();

    // The filter field above the entries.
    QLineEdit* FilterField() const { return m_filter; }

    // Reads the contacts of entry `entry` unless they are read, and puts
    // them under it when there are several. Returns how many the file holds
    // (0 for a file that cannot be read or holds none). A reading begun in
    // the background (ReadContactsInBackground) is waited for.
    int LoadContacts(int entry);
    // Begins reading the contacts of entry `entry` on another thread unless
    // they are read or being read: expanding an entry and the filter do, so
    // that a large file does not hold the window. They are put under the
    // entry (and filtered) once read; a removed entry's reading is dropped.
    void ReadContactsInBackground(int entry);
    // The contacts of entry `entry` as read; -1 before they are read.
    int ContactCount(int entry) const;
    // The item of the `contact`th (0-based) contact of an entry with
    // several; null when there is none.
    QTreeWidgetItem* ContactItem(int entry, int contact) const;
    bool IsContactChecked(int entry, int contact) const;
    void SetContactChecked(int entry, int contact, bool checked);

    // The contacts checked, for a batch over Entries(): an empty filter
    // when every contact is checked (nothing read for that), else the
    // positions of the checked contacts across the entries in order (the
    // entries before the last one with an unchecked contact are read for
    // their counts). `*chosen` and `*total` (when given) count the checked
    // contacts and all contacts, -1 when not every entry has been read.
    batch::ContactFilter ChosenContacts(qsizetype* chosen = nullptr, qsizetype* total = nullptr);
    // True when some contact is unchecked.
    bool HasUncheckedContacts() const;

    // The 0-based numbers of the checked contacts of entry `entry`, for its
    // preview (its contacts are read first): all of a file with one contact.
    QList<int> CheckedContactsOf(int entry);

signals:
    // Local paths dropped on the list, in the order the drag handed them over.
    void PathsDropped(const QStringList& paths);
    // The user asked to preview the entry holding `path`; `contact` is the
    // 0-based contact chosen in it, -1 for the entry as a whole.
    void PreviewRequested(const QString& path, int contact = -1);
    // "Add Address Book..." was chosen from the list's menu.
    void AddressBookRequested();
    // The filter field's text changed; `active`: it holds a term now.
    void FilterChanged(bool active);

protected:
    void updateGeometries() override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Readings;

    void ReorderStep(const QPoint& viewportPos);
    // Puts what was read of an entry's file under it.
    void ShowContacts(QTreeWidgetItem* item, EntryContacts&& contacts);
    // How the entry `entry` is reached (SetAccessTo).
    contacts::SourceAccess AccessTo(const QString& entry) const;
    // Puts a background reading's contacts under its entry, if it is still there.
    void FinishReading(qint64 reading);
    // Drops the background reading of `item` (an entry about to go).
    void DropReading(const QTreeWidgetItem* item);
    // Drops every background reading (the list cleared or going).
    void DropAllReadings();
    void ApplyFilter();
    // Shows or hides the entry and its contacts for the current filter.
    void FilterEntry(QTreeWidgetItem* entry);

    QLineEdit* m_filter = nullptr;
    batch::ContactFilter m_shown;  // the filter field's term; empty when blank

    std::function<bool()> m_busy;
    std::function<contacts::SourceAccess(const QString& entry)> m_accessTo;
    QCursor m_dragCursor{Qt::DragMoveCursor};
    bool m_reorderActive = false;
    // The entry whose path the mouse is moving. A persistent index turns
    // invalid when its entry is removed, so a removed entry counts as none.
    QPersistentModelIndex m_draggedEntry;
    // The readings under way in the background, by their number (which the
    // entry keeps while it is read, and which moves with it when reordered).
    std::unique_ptr<Readings> m_readings;
};

// Local file paths carried by a drag, or an empty list when it carries none.
QStringList LocalPathsOf(const class QMimeData* data);

}  // namespace app
