#pragma once

#include "GuiBridge.h"

#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <atomic>

namespace app {

// Runs folder scans on a worker thread so the window stays responsive on a
// tree of any size. Scans run one at a time in the order they were asked
// for, and each delivers its whole result at once, so the results of two
// scans never interleave in the list.
class FolderScanner : public QObject {
    Q_OBJECT
public:
    enum class Kind {
        ContactFiles,  // "Add All VCF File(s) In Folder": the tree's contact files (contacts::FilePatterns)
        AllFiles,  // a folder dropped on the list: every file of the tree
        GivenPaths,  // command-line paths: a folder gives its tree's contact files
    };

    explicit FolderScanner(QObject* parent = nullptr);
    // Cancels what is queued or running and waits for the worker.
    ~FolderScanner() override;

    // Queues a scan of `entries`: each folder is replaced by the files of
    // its tree (Kind decides which). With AllFiles and GivenPaths an entry
    // that is not a folder passes through as it is; with ContactFiles it gives
    // nothing.
    // Returns the scan's id, which Finished() carries.
    quint64 Enqueue(const QStringList& entries, Kind kind);

    // True while a scan is queued or running, until its Finished().
    bool IsScanning() const { return m_pending > 0; }

    // Cancels queued and running scans (their Finished() never comes) and
    // waits for the worker to stop.
    void Stop();

signals:
    void Finished(quint64 id, const QStringList& paths);

private:
    QThreadPool m_pool;
    GuiBridge m_bridge{this};
    std::atomic<bool> m_cancel{false};
    quint64 m_nextId = 0;
    quint64 m_generation = 0;
    int m_pending = 0;
};

}  // namespace app
