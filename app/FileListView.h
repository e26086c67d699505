#pragma once

#include <QCursor>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QTreeWidget>

#include <functional>

namespace app {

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
class FileListView : public QTreeWidget {
    Q_OBJECT
public:
    // Rows closer than this to the top or bottom edge of the viewport scroll
    // the neighbouring entry into view while reordering.
    static constexpr int kAutoScrollMargin = 20;

    explicit FileListView(QWidget* parent = nullptr);

    // The main window tells the list when it is busy (wait cursor).
    void SetBusyTest(std::function<bool()> busy) { m_busy = std::move(busy); }
    bool IsBusy() const { return m_busy && m_busy(); }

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

signals:
    // Local paths dropped on the list, in the order the drag handed them over.
    void PathsDropped(const QStringList& paths);
    // The user asked to preview the entry holding `path`.
    void PreviewRequested(const QString& path);
    // "Add Address Book..." was chosen from the list's menu.
    void AddressBookRequested();

protected:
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
    void ReorderStep(const QPoint& viewportPos);

    std::function<bool()> m_busy;
    QCursor m_dragCursor{Qt::DragMoveCursor};
    bool m_reorderActive = false;
    // The entry whose path the mouse is moving. A persistent index turns
    // invalid when its entry is removed, so a removed entry counts as none.
    QPersistentModelIndex m_draggedEntry;
};

// Local file paths carried by a drag, or an empty list when it carries none.
QStringList LocalPathsOf(const class QMimeData* data);

}  // namespace app
