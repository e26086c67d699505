#include "FileListView.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace app {

QStringList LocalPathsOf(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    const QList<QUrl> urls = data->urls();
    paths.reserve(urls.size());
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            QString path = url.toLocalFile();
            if (!path.isEmpty())
                paths.append(path);
        }
    }
    return paths;
}

FileListView::FileListView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("ListView1"));
    setColumnCount(1);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    // Entries move by the list's own swap rule, never by Qt's item drag, and
    // scrolling during a reorder follows the list's own edge rule.
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::DropOnly);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setAutoScroll(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The one column fills the list's width as the window grows; its edge
    // can still be dragged past the list's right side to show long paths
    // (the list then scrolls sideways).
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(QHeaderView::Interactive);
}

void FileListView::AddEntries(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    QList<QTreeWidgetItem*> items;
    items.reserve(paths.size());
    for (const QString& path : paths) {
        auto* item = new QTreeWidgetItem(QStringList{path});
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        items.append(item);
    }
    addTopLevelItems(items);
}

QString FileListView::EntryText(int index) const
{
    const QTreeWidgetItem* item = topLevelItem(index);
    return item ? item->text(0) : QString();
}

QStringList FileListView::Entries() const
{
    QStringList texts;
    const int count = topLevelItemCount();
    texts.reserve(count);
    for (int i = 0; i < count; ++i)
        texts.append(topLevelItem(i)->text(0));
    return texts;
}

bool FileListView::RemoveSelectedEntry()
{
    if (IsBusy() || topLevelItemCount() == 0)
        return false;
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return false;
    delete selected.first();
    return true;
}

bool FileListView::ClearEntries()
{
    if (IsBusy())
        return false;
    clear();
    return true;
}

void FileListView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        RemoveSelectedEntry();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        if (QTreeWidgetItem* item = currentItem())
            emit PreviewRequested(item->text(0));
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void FileListView::contextMenuEvent(QContextMenuEvent* event)
{
    // A mouse's menu comes through the viewport, in its coordinates; the
    // keyboard's (the Menu key) is about the current entry.
    // Away from the entries the menu offers only what adds one.
    QTreeWidgetItem* item = event->reason() == QContextMenuEvent::Keyboard ? currentItem() : itemAt(event->pos());
    // Shown without a nested event loop, so nothing waits on the menu.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("EntryMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (item) {
        const QString path = item->text(0);
        QAction* preview = menu->addAction(tr("&Preview"));
        connect(preview, &QAction::triggered, this, [this, path] { emit PreviewRequested(path); });
        menu->addSeparator();
    }
    QAction* addressBook = menu->addAction(tr("Add &Address Book..."));
    addressBook->setObjectName(QStringLiteral("AddAddressBookAction"));
    connect(addressBook, &QAction::triggered, this, &FileListView::AddressBookRequested);
    menu->popup(event->globalPos());
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The press before the double-click has already selected the entry under
    // the pointer; a double-click on empty space removes the entry selected
    // before.
    QTreeWidget::mouseDoubleClickEvent(event);
    RemoveSelectedEntry();
}

void FileListView::mousePressEvent(QMouseEvent* event)
{
    QTreeWidget::mousePressEvent(event);
    m_reorderActive = true;
    const QModelIndex pressed = indexAt(event->position().toPoint());
    if (pressed.isValid()) {
        viewport()->setCursor(m_dragCursor);
        const QList<QTreeWidgetItem*> selected = selectedItems();
        m_draggedEntry = selected.isEmpty() ? QPersistentModelIndex()
                                            : QPersistentModelIndex(indexFromItem(selected.first()));
    }
}

void FileListView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_reorderActive) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    // The base class would move the selection with the pointer; while
    // reordering the selection follows the dragged path instead.
    ReorderStep(event->position().toPoint());
    event->accept();
}

void FileListView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    m_reorderActive = false;
    viewport()->unsetCursor();
}

void FileListView::ReorderStep(const QPoint& viewportPos)
{
    QTreeWidgetItem* under = itemAt(viewportPos);
    QTreeWidgetItem* dragged = m_draggedEntry.isValid() ? itemFromIndex(m_draggedEntry) : nullptr;
    if (!under || !dragged || under == dragged)
        return;
    const QString draggedText = dragged->text(0);
    const QString underText = under->text(0);
    if (draggedText == underText)
        return;
    dragged->setText(0, underText);
    under->setText(0, draggedText);
    setCurrentItem(under);
    m_draggedEntry = QPersistentModelIndex(indexFromItem(under));

    // Scroll when the pointer is near the list's own top or bottom edge, so
    // the zones do not depend on where the window sits on the screen.
    const int index = indexOfTopLevelItem(under);
    const int height = viewport()->height();
    if (viewportPos.y() < kAutoScrollMargin && index >= 1)
        scrollToItem(topLevelItem(index - 1));
    else if (viewportPos.y() >= height - kAutoScrollMargin && index + 1 < topLevelItemCount())
        scrollToItem(topLevelItem(index + 1));
}

void FileListView::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void FileListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (LocalPathsOf(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void FileListView::dropEvent(QDropEvent* event)
{
    const QStringList paths = LocalPathsOf(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit PathsDropped(paths);
}

}  // namespace app
