/*
 * Runs a batch conversion on its own QThread and relays the run's callbacks to the user-interface
 * thread through a GuiBridge. The worker's Observer routes progress and sheets through
 * PostProgress and PostSheet. These keep only the newest value in the mutex-guarded Latest and
 * queue at most one delivery of each. Errors and notices go through CallAndWait, so the worker
 * blocks until they are handled. A generation counter ties each posted completion to its run, so
 * after Stop() has joined the thread itself, a late completion does nothing.
 */
#include "BatchRunner.h"

#include "batch/BatchEntries.h"
#include "batch/StockRun.h"
#include "page/Stock.h"

#include <algorithm>
#include <limits>

namespace app {

int PlannedSheets(const batch::BatchOptions& options, const std::function<bool()>& abandon)
{
    qint64 contacts = 0;
    for (const QString& entry : options.files) {
        if (abandon && abandon())
            break;
        // The callback only adds the entry's contact count; an entry that cannot be read never
        // calls it and adds nothing.
        batch::ReadEntry(options, entry, [&](contacts::ContactReading&&, qsizetype, qsizetype count) {
            contacts += count;
            return false;  // the count is all that is wanted
        });
    }
    if (options.filter.HasPositions()) {
        // The positions chosen among those the files hold (the desktop's
        // check boxes choose by position).
        qint64 chosen = 0;
        for (const batch::ContactFilter::Range& range : options.filter.Positions())
            chosen += std::max<qint64>(0, std::min<qint64>(range.last, contacts) - range.first + 1);
        contacts = chosen;
    }
    qint64 pages = contacts;
    if (batch::UsesStockRun(options) && options.fill == batch::Fill::Mixed && contacts > 0) {
        const int cards = (options.stock ? *options.stock : page::DefaultStock()).CardCount();
        // The start position counts from 1 and is clamped to the stock. On a 10-card stock,
        // starting at 4 skips 3 cards, so 25 contacts need (3 + 25 + 9) / 10 = 3 pages.
        const int skipped = std::clamp(options.startPosition, 1, cards) - 1;
        pages = (skipped + contacts + cards - 1) / cards;
    }
    // Backs are pages of their own, but on a folded stock's front page.
    if (batch::UsesStockRun(options) && options.back != batch::BackSide::None
        && !(options.stock && options.stock->IsFolded()))
        pages *= 2;
    // Counted in 64 bits but returned as int, so a huge total is capped rather than wrapped.
    return static_cast<int>(std::min<qint64>(pages, std::numeric_limits<int>::max()));
}

class BatchRunner::Observer final : public batch::BatchObserver {
public:
    explicit Observer(BatchRunner& runner) : m_runner(runner) {}

    // Not waited for: PostProgress keeps only the newest value.
    void Progress(double value, const QString& text) override { m_runner.PostProgress(value, text); }
    void SheetStarted(const QString& source, const card::SheetContent& content) override
    {
        m_runner.PostSheet(source, content);
    }
    void ErrorReportAt(const QString& source, int contact, const QString& prefix, const QString& description,
                       int line) override
    {
        BatchRunner* runner = &m_runner;
        // The worker is held until the handler returns. The runner pointer is captured by value
        // because the lambda runs on the other thread.
        m_runner.m_bridge.CallAndWait(
            [=] { emit runner->ErrorReported(source, contact, prefix, description, line); });
    }
    // Warnings show no box: they are posted, and the batch goes on.
    void WarningAt(const QString& source, int contact, const QString& text) override
    {
        BatchRunner* runner = &m_runner;
        m_runner.m_bridge.Post([=] {
            // A warning that arrives once the run has been stopped or has finished is not shown.
            if (runner->IsConverting())
                emit runner->WarningReported(source, contact, text);
        });
    }
    void Notify(batch::Notice notice, const QString& text) override
    {
        BatchRunner* runner = &m_runner;
        m_runner.m_bridge.CallAndWait([=] { emit runner->NoticeReported(notice, text); });
    }
    void EntryFinished(const batch::EntryResult&) override {}
    // Set by RequestStop; the worker reads it to stop between sheets.
    bool CancelRequested() override { return m_runner.m_cancel.load(); }

private:
    BatchRunner& m_runner;
};

BatchRunner::BatchRunner(QObject* parent) : QObject(parent) {}

BatchRunner::~BatchRunner()
{
    Stop();
}

bool BatchRunner::Start(const batch::BatchOptions& options)
{
    if (IsConverting())
        return false;
    m_cancel = false;
    m_closing = false;
    // Stop() shuts the bridge down, so it is reopened before each run posts to it.
    m_bridge.Reopen();
    // Captured by the worker's final post, which compares it with m_generation to recognise its
    // own run.
    const quint64 generation = ++m_generation;
    // The options are copied into the lambda, so the caller may change its own copy while the run
    // goes on.
    m_thread = QThread::create([this, options, generation] {
        Observer observer(*this);
        const batch::BatchSummary summary = m_converter.Run(options, observer);
        // A stopped run says how far it got: the count is made here, off the
        // window's thread, and given up when the window closes.
        const int planned =
            summary.cancelled && !m_closing.load() ? PlannedSheets(options, [this] { return m_closing.load(); }) : -1;
        m_bridge.Post([this, summary, planned, generation] {
            // A batch stopped by Stop() has been joined already.
            if (generation != m_generation || !m_thread)
                return;
            // The post is made from inside the worker's function, so the thread may still be
            // finishing. It is joined before it is deleted.
            m_thread->wait();
            delete m_thread;
            m_thread = nullptr;
            // Emitted after m_thread is cleared, so IsConverting() is false in the handlers and
            // they may Start() again.
            emit Finished(summary, planned);
        });
    });
    m_thread->setObjectName(QStringLiteral("batch"));
    m_thread->start();
    return true;
}

void BatchRunner::RequestStop()
{
    // Nothing to ask when no batch runs.
    if (!m_thread)
        return;
    m_cancel = true;
    m_converter.RequestStop();
}

void BatchRunner::Stop()
{
    if (!m_thread)
        return;
    // Set before the cancel, so the stopping worker skips the PlannedSheets count.
    m_closing = true;
    RequestStop();
    // Per the header, this frees the worker from any wait on the user-interface thread, which
    // Stop() may itself be blocking.
    m_bridge.Shutdown();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    // A completion the worker already posted now sees another generation and returns without
    // touching m_thread or emitting Finished.
    ++m_generation;
}

void BatchRunner::PostProgress(double value, const QString& text)
{
    {
        std::lock_guard lock(m_latest.mutex);
        m_latest.value = value;
        m_latest.text = text;
        // The delivery already queued will read these newest values. For example, three updates
        // before the user-interface thread runs give one ProgressChanged with the third value.
        if (m_latest.progressPending)
            return;
        m_latest.progressPending = true;
    }
    m_bridge.Post([this] {
        double value = 0;
        QString text;
        {
            std::lock_guard lock(m_latest.mutex);
            // Cleared under the lock before copying, so an update made after this queues a fresh
            // delivery instead of being lost.
            m_latest.progressPending = false;
            value = m_latest.value;
            text = m_latest.text;
        }
        // A stopped batch still finishes the entries under way; the window
        // shows none of them.
        if (IsConverting())
            emit ProgressChanged(value, text);
    });
}

void BatchRunner::PostSheet(const QString& source, const card::SheetContent& content)
{
    {
        std::lock_guard lock(m_latest.mutex);
        m_latest.source = source;
        // Copied under the lock, since the user-interface thread reads it in the queued delivery.
        m_latest.content = content;
        if (m_latest.sheetPending)
            return;
        m_latest.sheetPending = true;
    }
    m_bridge.Post([this] {
        QString source;
        card::SheetContent content;
        {
            std::lock_guard lock(m_latest.mutex);
            m_latest.sheetPending = false;
            source = m_latest.source;
            content = m_latest.content;
        }
        // Same rule as for progress: nothing is shown once the run is no longer converting.
        if (IsConverting())
            emit SheetStarted(source, content);
    });
}

}  // namespace app
