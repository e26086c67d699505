#pragma once

#include "GuiBridge.h"

#include "batch/BatchConverter.h"
#include "card/SheetContent.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <mutex>

namespace app {

// Runs batch::BatchConverter::Run on a worker thread and hands what it
// reports to the user-interface thread as signals:
// - progress and sheets are posted and coalesced: the batch never waits for
//   the window, and a window that falls behind sees only the latest state;
// - warnings are posted, none dropped;
// - error reports and plain messages make the batch wait until they have
//   been handled (the modal box closed), as in a one-thread program.
// Signals are emitted in the order the batch reported.
// The sheets (or pages on card stock) a run with `options` makes when
// nothing fails: each entry's contacts counted (files that cannot be read
// count none) and laid out as the run lays them out, one sheet or page per
// contact (of the positions the options' filter chooses, when it chooses
// positions), or cards side by side on the pages of a mixed fill, each page
// followed by its back page when backs are made. Counting reads each file
// only until its number of contacts is known. `abandon`, asked before each
// entry, ends the count early (the result then means nothing).
int PlannedSheets(const batch::BatchOptions& options, const std::function<bool()>& abandon = {});

class BatchRunner : public QObject {
    Q_OBJECT
public:
    explicit BatchRunner(QObject* parent = nullptr);
    // Stops the batch after the entry under way and waits for the thread.
    ~BatchRunner() override;

    // True from Start() until Finished() has been emitted.
    bool IsConverting() const { return m_thread != nullptr; }

    // Starts a batch; false (and nothing happens) while one runs.
    bool Start(const batch::BatchOptions& options);

    // Asks the batch to stop after the sheet in progress and returns at
    // once; Finished() follows when it has stopped (no "Done." message),
    // with the sheets the whole run would have made counted.
    void RequestStop();

    // Asks the batch to stop after the sheet in progress and releases it
    // from any wait on the user-interface thread; blocks until the thread
    // has ended. Finished() is not emitted.
    void Stop();

signals:
    void ProgressChanged(double value, const QString& text);
    void SheetStarted(const QString& source, const card::SheetContent& content);
    // The handler shows the box; the batch waits until it returns. `source`
    // is the entry's path, `contact` the contact's position in it (0: the
    // file as a whole).
    void ErrorReported(const QString& source, int contact, const QString& prefix, const QString& description,
                       int line);
    // Something to check on a sheet that was made all the same (a character
    // no font can draw); posted, the batch does not wait for it.
    void WarningReported(const QString& source, int contact, const QString& text);
    void NoticeReported(batch::Notice notice, const QString& text);
    // `plannedSheets`: for a stopped batch, the sheets (pages on card stock)
    // the whole run would have written (PlannedSheets); -1 otherwise.
    void Finished(const batch::BatchSummary& summary, int plannedSheets);

private:
    class Observer;
    struct Latest {
        std::mutex mutex;
        bool progressPending = false;
        double value = 0;
        QString text;
        bool sheetPending = false;
        QString source;
        card::SheetContent content;
    };

    void PostProgress(double value, const QString& text);
    void PostSheet(const QString& source, const card::SheetContent& content);

    batch::BatchConverter m_converter;
    GuiBridge m_bridge{this};
    Latest m_latest;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_closing{false};  // Stop(): no counting after the run
    quint64 m_generation = 0;
    QThread* m_thread = nullptr;
};

}  // namespace app
