#include "FolderScanner.h"

#include "contacts/ContactSource.h"
#include "paths/FolderScan.h"
#include "paths/PathHelpers.h"
#include "report/ErrorReport.h"

namespace app {

FolderScanner::FolderScanner(QObject* parent) : QObject(parent)
{
    // One thread: queued scans run strictly in order.
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
}

FolderScanner::~FolderScanner()
{
    Stop();
}

quint64 FolderScanner::Enqueue(const QStringList& entries, Kind kind)
{
    const quint64 id = ++m_nextId;
    const quint64 generation = m_generation;
    ++m_pending;
    m_pool.start([this, entries, kind, id, generation] {
        paths::ScanOptions options;
        options.progress = [this](const paths::ScanProgress&) { return !m_cancel.load(); };
        // Worker threads must not open boxes themselves: the report is shown
        // on the user-interface thread while the scan waits for it.
        options.reporter = [this](const QString& prefix, const QString& description, int line) {
            m_bridge.CallAndWait([=] { report::ShowErrorReport(description, prefix, line); });
        };

        QStringList found;
        for (const QString& entry : entries) {
            if (m_cancel.load())
                return;
            // A dropped or named file goes in as it was handed over.
            if (kind != Kind::ContactFiles && !paths::IsFolder(entry)) {
                found.append(entry);
                continue;
            }
            const paths::TreeFiles tree = kind == Kind::AllFiles ? paths::AllFilesInTree(entry, options)
                                                                 : contacts::ContactFilesInTree(entry, options);
            if (tree.cancelled)
                return;
            found.append(tree.files);
        }
        m_bridge.Post([this, id, generation, found] {
            if (generation != m_generation)
                return;
            --m_pending;
            emit Finished(id, found);
        });
    });
    return id;
}

void FolderScanner::Stop()
{
    m_cancel = true;
    m_bridge.Shutdown();
    m_pool.clear();
    m_pool.waitForDone();
    ++m_generation;
    m_pending = 0;
    m_cancel = false;
    m_bridge.Reopen();
}

}  // namespace app
