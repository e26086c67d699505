#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A CUPS server of the test's own, with one print queue that prints to PDF
// files (cups-pdf), so that printing can be checked on what a real print
// system makes of it: CUPS's filters, the queue's paper, the page size and
// scaling options Qt sends with the job.
//
// Everything the server keeps is in a temporary folder: its configuration
// (ServerRoot), spool, cache, state and logs, and the PDFs. cups-pdf reads
// its own configuration from the fixed /etc/cups (cups-pdf.conf; its output
// folders are set there), so cupsd runs in a mount namespace of its own
// where the temporary configuration folder is mounted over /etc/cups: the
// backend it starts reads the test's cups-pdf.conf, and the system's print
// set-up is neither read nor touched. That takes root (cups-pdf is a
// backend only root may run, and mounting needs it too): elsewhere the
// server is unavailable and says why.
class CupsServer {
public:
    enum class State { Running, Unavailable, Failed };

    // The queue's name, and the paper it takes by default: Legal, which no
    // locale has for its default, so a print on it comes from asking the
    // queue.
    static constexpr const char* kQueue = "QuorlinPDF";
    static constexpr const char* kQueuePaper = "Legal";
    // Two more queues, each taking the paper of its name by default and
    // printing on both sides when asked (a duplex unit added to cups-pdf's
    // description): what a print dialog offers first differs from the
    // stock's paper on one of them whatever the stock.
    static constexpr const char* kA4Queue = "QuorlinA4";
    static constexpr const char* kLetterQueue = "QuorlinLetter";

    CupsServer() = default;
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    // Starts cupsd on a free port of 127.0.0.1, adds the queue (the default
    // printer, its default paper kQueuePaper) and waits until it takes
    // jobs. Unavailable: this machine cannot run it (no cupsd or cups-pdf,
    // not root, no mount namespace); Failed: it should have run and did
    // not. `why` says what happened.
    State Start(QString* why);
    void Stop();

    // "127.0.0.1:<port>", for CUPS_SERVER.
    QString Address() const { return m_address; }
    // The environment of a program that is to print on this server only:
    // the server's address, no default printer from the user's settings or
    // from PRINTER or LPDEST, and none of the user's Quorlin settings.
    QProcessEnvironment ClientEnvironment() const;

    // The PDFs cups-pdf has written so far.
    QStringList Pdfs() const;
    // Waits until every job has left the queue and a PDF not in `before`
    // is there; returns it, or an empty string after `timeoutMs` (with
    // `why` telling the jobs' states and the logs' ends).
    QString WaitForNewPdf(const QStringList& before, int timeoutMs, QString* why) const;
    // The sides the last job asked for ("two-sided-long-edge",
    // "two-sided-short-edge", "one-sided"), as the server keeps the job's
    // attributes; empty when it asked for none.
    QString LastJobSides() const;

private:
    bool RunTool(const QString& tool, const QStringList& arguments, QString* output) const;
    bool AddQueue(const QString& name, const QString& ppd, const QString& paper, QString* output) const;
    QString Diagnostics() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_cupsd;
    QString m_address;
    QString m_lpadmin;
    QString m_lpstat;
};
