#include "FileListView.h"

#include "batch/CardFields.h"
#include "contacts/ContactSource.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPromise>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <limits>
#include <map>

namespace app {

namespace {

// What the items of the list keep besides their text. An entry: the number
// of contacts its file held when read (absent before); an entry of one
// contact also that contact's card texts. A contact: its 0-based number in
// its file and its card texts.
constexpr int kCountRole = Qt::UserRole + 1;
constexpr int kContactRole = Qt::UserRole + 2;
constexpr int kNameRole = Qt::UserRole + 3;
constexpr int kOrganisationRole = Qt::UserRole + 4;  // QStringList
constexpr int kEmailRole = Qt::UserRole + 5;
// An entry whose contacts are being read in the background: the reading's
// number.
constexpr int kReadingRole = Qt::UserRole + 6;

// Positions past every contact a run can have: the end of an open range.
constexpr qsizetype kOpenEnd = std::numeric_limits<qsizetype>::max() / 4;

// An empty icon, so that contacts without a photo line up with the others.
QIcon NoPhotoIcon()
{
    static const QIcon kIcon = [] {
        QPixmap blank(32, 32);
        blank.fill(Qt::transparent);
        return QIcon(blank);
    }();
    return kIcon;
}

// The contact's photo at the size of a small icon; a null image when it has
// none or it cannot be read. Large photos are decoded at the icon's size
// where the format allows. Safe on any thread.
QImage PhotoIconImage(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    constexpr qint64 kMostPixels = 40'000'000;  // as the batch: larger photos are not decoded
    if (size.isValid() && qint64(size.width()) * size.height() > kMostPixels)
        return QImage();
    if (size.isValid() && !size.isEmpty())
        reader.setScaledSize(size.scaled(32, 32, Qt::KeepAspectRatio));
    return reader.read();
}

void SetCardTexts(QTreeWidgetItem* item, const batch::CardFields& fields)
{
    item->setData(0, kNameRole, fields.name);
    item->setData(0, kOrganisationRole, fields.organisation);
    item->setData(0, kEmailRole, fields.email);
}

batch::CardFields CardTextsOf(const QTreeWidgetItem* item)
{
    batch::CardFields fields;
    fields.name = item->data(0, kNameRole).toString();
    fields.organisation = item->data(0, kOrganisationRole).toStringList();
    fields.email = item->data(0, kEmailRole).toString();
    return fields;
}

// "Ann Lee · Acme · ann@acme.example", the empty parts left out.
QString ContactText(const batch::CardFields& fields, qsizetype index)
{
    QStringList parts;
    parts.append(fields.name.trimmed().isEmpty() ? FileListView::tr("Contact %1").arg(index + 1) : fields.name);
    const QString organisation = fields.organisation.join(QStringLiteral(", "));
    if (!organisation.trimmed().isEmpty())
        parts.append(organisation);
    if (!fields.email.trimmed().isEmpty())
        parts.append(fields.email);
    return parts.join(QStringLiteral("  \u00B7  "));
}

// Exchanges two entries whole: their texts, what was read of them and
// their contacts with their checks.
void SwapEntries(QTreeWidgetItem* a, QTreeWidgetItem* b)
{
    const bool aExpanded = a->isExpanded();
    const bool bExpanded = b->isExpanded();
    const bool aHidden = a->isHidden();
    const bool bHidden = b->isHidden();
    const QList<QTreeWidgetItem*> aChildren = a->takeChildren();
    const QList<QTreeWidgetItem*> bChildren = b->takeChildren();
    for (int role : {int(Qt::DisplayRole), kCountRole, kNameRole, kOrganisationRole, kEmailRole, kReadingRole}) {
        const QVariant value = a->data(0, role);
        a->setData(0, role, b->data(0, role));
        b->setData(0, role, value);
    }
    const auto policy = a->childIndicatorPolicy();
    a->setChildIndicatorPolicy(b->childIndicatorPolicy());
    b->setChildIndicatorPolicy(policy);
    a->addChildren(bChildren);
    b->addChildren(aChildren);
    a->setExpanded(bExpanded);
    b->setExpanded(aExpanded);
    a->setHidden(bHidden);
    b->setHidden(aHidden);
}

}  // namespace

// What the list shows of a file's contacts, read on any thread.
struct EntryContacts {
    struct Contact {
        qsizetype index = 0;  // 0-based, in the file
        batch::CardFields fields;
        QImage photo;  // icon-sized; null when none
    };
    int handed = 0;           // the contacts read, as the batch counts them
    batch::CardFields sole;   // the card texts of a file of one contact
    QList<Contact> contacts;  // every contact of a file of several
};

namespace {

// The contacts of the source at `path` (a file or an address book, reached
// with `access`) as the list shows them; a source whose reading failed
// part-way keeps those read before. Stops early, with what it has, once
// `cancelled` is set.
EntryContacts ReadEntryContacts(const QString& path, const contacts::SourceAccess& access,
                                const std::atomic<bool>* cancelled)
{
    EntryContacts read;
    const auto sink = [&](contacts::ContactReading&& reading, qsizetype index, qsizetype count) {
        if (cancelled && cancelled->load(std::memory_order_relaxed))
            return false;
        ++read.handed;
        const batch::CardFields fields = batch::CardTextFieldsOf(reading.contact);
        if (count < 2) {
            read.sole = fields;
            return true;
        }
        read.contacts.append({index, fields, PhotoIconImage(reading.contact.Photo())});
        return true;
    };
    contacts::ReadContacts(path, sink, access);
    if (read.contacts.size() == 1)  // the rest could not be read
        read.sole = read.contacts.first().fields;
    if (read.contacts.size() < 2)
        read.contacts.clear();
    return read;
}

}  // namespace

// One reading under way: its result to come, and how to stop it.
struct Reading {
    QFuture<EntryContacts> result;
    std::shared_ptr<std::atomic<bool>> cancelled;
};

struct FileListView::Readings {
    std::map<qint64, Reading> byNumber;
    qint64 next = 1;
};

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

FileListView::FileListView(QWidget* parent) : QTreeWidget(parent), m_readings(std::make_unique<Readings>())
{
    setObjectName(QStringLiteral("ListView1"));
    setColumnCount(1);
    // Entries expand to their contacts (read when first expanded).
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(false);  // a double-click removes the entry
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

    // The filter sits above the column header, inside the list's frame
    // (updateGeometries), so that the list keeps its place and size.
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("ContactFilter"));
    m_filter->setPlaceholderText(tr("Show contacts whose name, organisation or e-mail holds..."));
    m_filter->setToolTip(
        tr("Shows only the contacts whose name, organisation or e-mail holds this text "
           "(case and accents ignored). Unchecked contacts are left out of converting, "
           "printing and the preview; hidden ones keep their check."));
    m_filter->setClearButtonEnabled(true);
    connect(m_filter, &QLineEdit::textChanged, this, &FileListView::ApplyFilter);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (!item->parent())
            ReadContactsInBackground(indexOfTopLevelItem(item));
    });
}

FileListView::~FileListView()
{
    DropAllReadings();
}

void FileListView::updateGeometries()
{
    QTreeWidget::updateGeometries();
    // The base class reserves the header's height above the viewport and
    // puts the header there; the filter's row goes above both.
    const int filterHeight = m_filter->sizeHint().height();
    const int headerHeight = header()->isHidden() ? 0 : header()->sizeHint().height();
    setViewportMargins(0, filterHeight + headerHeight, 0, 0);
    const QRect area = viewport()->geometry();
    m_filter->setGeometry(area.left(), area.top() - headerHeight - filterHeight, area.width(), filterHeight);
    if (!header()->isHidden())
        header()->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);
}

int FileListView::LoadContacts(int entry)
{
    QTreeWidgetItem* item = topLevelItem(entry);
    if (!item)
        return 0;
    const QVariant known = item->data(0, kCountRole);
    if (known.isValid())
        return known.toInt();
    const auto reading = m_readings->byNumber.find(item->data(0, kReadingRole).toLongLong());
    if (reading != m_readings->byNumber.end()) {
        EntryContacts contacts = reading->second.result.result();  // waits for it
        m_readings->byNumber.erase(reading);
        ShowContacts(item, std::move(contacts));
    } else {
        ShowContacts(item, ReadEntryContacts(item->text(0), AccessTo(item->text(0)), nullptr));
    }
    return item->data(0, kCountRole).toInt();
}

contacts::SourceAccess FileListView::AccessTo(const QString& entry) const
{
    return m_accessTo ? m_accessTo(entry) : contacts::SourceAccess();
}

void FileListView::ReadContactsInBackground(int entry)
{
    QTreeWidgetItem* item = topLevelItem(entry);
    if (!item || item->data(0, kCountRole).isValid() || item->data(0, kReadingRole).isValid())
        return;
    const qint64 number = m_readings->next++;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    auto promise = std::make_shared<QPromise<EntryContacts>>();
    QFuture<EntryContacts> result = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, cancelled, path = item->text(0), access = AccessTo(item->text(0))] {
        promise->addResult(ReadEntryContacts(path, access, cancelled.get()));
        promise->finish();
    });
    item->setData(0, kReadingRole, number);
    m_readings->byNumber.emplace(number, Reading{result, std::move(cancelled)});
    auto* watcher = new QFutureWatcher<EntryContacts>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, number] {
        watcher->deleteLater();
        FinishReading(number);
    });
    watcher->setFuture(result);
}

void FileListView::FinishReading(qint64 number)
{
    const auto reading = m_readings->byNumber.find(number);
    if (reading == m_readings->byNumber.end())
        return;  // shown already, or its entry went
    EntryContacts contacts = reading->second.result.result();
    m_readings->byNumber.erase(reading);
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (item->data(0, kReadingRole).toLongLong() == number) {
            ShowContacts(item, std::move(contacts));
            return;
        }
    }
}

void FileListView::DropAllReadings()
{
    // The readings still running stop at their next contact; what they
    // read is dropped when their watchers report.
    for (auto& [number, reading] : m_readings->byNumber)
        reading.cancelled->store(true);
    m_readings->byNumber.clear();
}

void FileListView::DropReading(const QTreeWidgetItem* item)
{
    const auto reading = m_readings->byNumber.find(item->data(0, kReadingRole).toLongLong());
    if (reading != m_readings->byNumber.end()) {
        reading->second.cancelled->store(true);
        m_readings->byNumber.erase(reading);
    }
}

void FileListView::ShowContacts(QTreeWidgetItem* item, EntryContacts&& read)
{
    item->setData(0, kReadingRole, QVariant());
    QList<QTreeWidgetItem*> children;
    children.reserve(read.contacts.size());
    for (const EntryContacts::Contact& contact : std::as_const(read.contacts)) {
        auto* child = new QTreeWidgetItem;
        child->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        child->setCheckState(0, Qt::Checked);
        child->setText(0, ContactText(contact.fields, contact.index));
        child->setToolTip(0, child->text(0));
        child->setData(0, kContactRole, int(contact.index));
        SetCardTexts(child, contact.fields);
        child->setIcon(0, contact.photo.isNull() ? NoPhotoIcon() : QIcon(QPixmap::fromImage(contact.photo)));
        children.append(child);
    }
    if (children.isEmpty() && read.handed == 1)
        SetCardTexts(item, read.sole);
    item->setData(0, kCountRole, read.handed);
    item->addChildren(children);
    item->setChildIndicatorPolicy(children.isEmpty() ? QTreeWidgetItem::DontShowIndicator
                                                     : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    FilterEntry(item);
}

int FileListView::ContactCount(int entry) const
{
    const QTreeWidgetItem* item = topLevelItem(entry);
    const QVariant known = item ? item->data(0, kCountRole) : QVariant();
    return known.isValid() ? known.toInt() : -1;
}

QTreeWidgetItem* FileListView::ContactItem(int entry, int contact) const
{
    QTreeWidgetItem* item = topLevelItem(entry);
    return item && contact >= 0 && contact < item->childCount() ? item->child(contact) : nullptr;
}

bool FileListView::IsContactChecked(int entry, int contact) const
{
    const QTreeWidgetItem* item = ContactItem(entry, contact);
    return !item || item->checkState(0) == Qt::Checked;
}

void FileListView::SetContactChecked(int entry, int contact, bool checked)
{
    LoadContacts(entry);
    if (QTreeWidgetItem* item = ContactItem(entry, contact))
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

bool FileListView::HasUncheckedContacts() const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = topLevelItem(i);
        for (int j = 0; j < item->childCount(); ++j) {
            if (item->child(j)->checkState(0) != Qt::Checked)
                return true;
        }
    }
    return false;
}

batch::ContactFilter FileListView::ChosenContacts(qsizetype* chosen, qsizetype* total)
{
    int lastUnchecked = -1;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = topLevelItem(i);
        for (int j = 0; j < item->childCount(); ++j) {
            if (item->child(j)->checkState(0) != Qt::Checked) {
                lastUnchecked = i;
                break;
            }
        }
    }
    batch::ContactFilter filter;
    qsizetype chosenCount = 0;
    qsizetype totalCount = 0;
    bool allKnown = true;
    qsizetype base = 0;  // contacts of the entries before
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (i > lastUnchecked) {
            // From here every contact is chosen, whatever the files hold.
            if (lastUnchecked >= 0 && i == lastUnchecked + 1)
                filter.AddRange(base + 1, kOpenEnd);
            const int count = ContactCount(i);
            allKnown = allKnown && count >= 0;
            chosenCount += std::max(count, 0);
            totalCount += std::max(count, 0);
            continue;
        }
        const int count = LoadContacts(i);
        const QTreeWidgetItem* item = topLevelItem(i);
        totalCount += count;
        // Runs of checked contacts become ranges.
        qsizetype runStart = -1;
        for (int j = 0; j <= count; ++j) {
            const bool checked = j < count && (item->childCount() == 0 || item->child(j)->checkState(0) == Qt::Checked);
            if (checked && runStart < 0)
                runStart = j;
            if (!checked && runStart >= 0) {
                filter.AddRange(base + runStart + 1, base + j);
                chosenCount += j - runStart;
                runStart = -1;
            }
        }
        base += count;
    }
    if (chosen)
        *chosen = allKnown ? chosenCount : -1;
    if (total)
        *total = allKnown ? totalCount : -1;
    return filter;
}

QList<int> FileListView::CheckedContactsOf(int entry)
{
    const int count = LoadContacts(entry);
    QList<int> checked;
    for (int j = 0; j < count; ++j) {
        if (IsContactChecked(entry, j))
            checked.append(j);
    }
    return checked;
}

void FileListView::ApplyFilter()
{
    m_shown = batch::ContactFilter();
    const QString text = m_filter->text();
    if (!text.trimmed().isEmpty())
        m_shown.AddTerm(text, nullptr);
    for (int i = 0; i < topLevelItemCount(); ++i) {
        // An entry not yet read is filtered once it is (it shows until then).
        if (!m_shown.IsEmpty() && ContactCount(i) < 0)
            ReadContactsInBackground(i);
        else
            FilterEntry(topLevelItem(i));
    }
    emit FilterChanged(!m_shown.IsEmpty());
}

void FileListView::FilterEntry(QTreeWidgetItem* entry)
{
    if (m_shown.IsEmpty()) {
        entry->setHidden(false);
        for (int j = 0; j < entry->childCount(); ++j)
            entry->child(j)->setHidden(false);
        return;
    }
    bool any = false;
    if (entry->childCount() == 0) {
        any = entry->data(0, kCountRole).toInt() == 1 && m_shown.Accepts(1, CardTextsOf(entry));
    } else {
        for (int j = 0; j < entry->childCount(); ++j) {
            QTreeWidgetItem* child = entry->child(j);
            const bool match = m_shown.Accepts(1, CardTextsOf(child));
            child->setHidden(!match);
            any = any || match;
        }
        if (any)
            entry->setExpanded(true);
    }
    entry->setHidden(!any);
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
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);  // until its contacts are read
        items.append(item);
    }
    addTopLevelItems(items);
    if (!m_shown.IsEmpty())
        ApplyFilter();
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
    if (selected.isEmpty() || selected.first()->parent())
        return false;  // a contact is unchecked, not removed
    DropReading(selected.first());
    delete selected.first();
    return true;
}

bool FileListView::ClearEntries()
{
    if (IsBusy())
        return false;
    DropAllReadings();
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
        if (QTreeWidgetItem* item = currentItem()) {
            if (item->parent())
                item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            else
                emit PreviewRequested(item->text(0));
        }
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
        // A contact's menu previews its entry at that contact.
        const QString path = item->parent() ? item->parent()->text(0) : item->text(0);
        const int contact = item->parent() ? item->data(0, kContactRole).toInt() : -1;
        QAction* preview = menu->addAction(tr("Pre&view"));
        connect(preview, &QAction::triggered, this, [this, path, contact] { emit PreviewRequested(path, contact); });
        menu->addSeparator();
    }
    QAction* addressBook = menu->addAction(tr("Add Address &Book..."));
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
    if (pressed.isValid() && !pressed.parent().isValid()) {
        viewport()->setCursor(m_dragCursor);
        const QList<QTreeWidgetItem*> selected = selectedItems();
        m_draggedEntry = selected.isEmpty() || selected.first()->parent()
                             ? QPersistentModelIndex()
                             : QPersistentModelIndex(indexFromItem(selected.first()));
    } else if (pressed.isValid()) {
        m_draggedEntry = QPersistentModelIndex();  // contacts are checked, not dragged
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
    if (under && under->parent())
        under = under->parent();  // over a contact: its entry
    QTreeWidgetItem* dragged = m_draggedEntry.isValid() ? itemFromIndex(m_draggedEntry) : nullptr;
    if (!under || !dragged || under == dragged)
        return;
    if (dragged->text(0) == under->text(0))
        return;
    SwapEntries(dragged, under);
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
