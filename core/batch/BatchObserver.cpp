/*
 * The default behaviour of BatchObserver: error reports and plain messages go to the report
 * module's show functions, Notify passes only its text on, and the remaining hooks do nothing.
 */
#include "batch/BatchObserver.h"

#include "report/ErrorReport.h"
#include "report/Messages.h"

namespace batch {

void BatchObserver::Progress(double, const QString&) {}

void BatchObserver::ErrorReport(const QString& prefix, const QString& description, int line)
{
    report::ShowErrorReport(description, prefix, line);
}

// The call to ErrorReport is virtual, so an observer that overrides only ErrorReport still
// receives every batch report, without its source and contact.
void BatchObserver::ErrorReportAt(const QString&, int, const QString& prefix, const QString& description, int line)
{
    ErrorReport(prefix, description, line);
}

void BatchObserver::WarningAt(const QString&, int, const QString&) {}

void BatchObserver::Notify(Notice, const QString& text)
{
    PlainMessage(text);
}

void BatchObserver::PlainMessage(const QString& text)
{
    report::ShowPlainMessage(text);
}

void BatchObserver::SheetStarted(const QString&, const card::SheetContent&) {}

void BatchObserver::EntryFinished(const EntryResult&) {}

// With this default a running batch stops only through BatchConverter::RequestStop.
bool BatchObserver::CancelRequested()
{
    return false;
}

}  // namespace batch
