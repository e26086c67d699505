/*
 * Formats and shows the common error report and runs trapped statements. Trap catches any
 * exception from a statement and turns it into a description with DescribeCurrentException. It
 * then sends that description to its reporter, or to ShowErrorReport through the message sink when
 * no reporter was given.
 */
#include "report/ErrorReport.h"

#include "report/Error.h"
#include "report/Messages.h"

#include <exception>
#include <new>

namespace report {

QString SupportAddress()
{
    return QStringLiteral(QUORLIN_SUPPORT_ADDRESS);
}

QString FormatErrorReport(const QString& description, const QString& prefix, int line)
{
    return description + QLatin1Char('\n') + prefix + QStringLiteral("at line ") + QString::number(line)
        + QStringLiteral("\n\nPlease email screenshot of this message to ") + SupportAddress();
}

void ShowErrorReport(const QString& description, const QString& prefix, int line)
{
    Messages().ShowMessage(FormatErrorReport(description, prefix, line),
                           QString::fromLatin1(kErrorReportCaption), MessageIcon::Warning);
}

QString DescribeCurrentException()
{
    try {
        // Rethrows the exception in flight so the handlers below can sort it; outside a catch
        // block this ends the program. Error is caught before std::exception, which it derives
        // from, and bad_alloc gets a fixed text.
        throw;
    } catch (const Error& e) {
        return e.Description();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

Trap::Trap(QString prefix, ErrorReporter reporter)
    : m_prefix(std::move(prefix)), m_reporter(std::move(reporter))
{
}

void Trap::Report(int line, const QString& description)
{
    // Counted for every report, whether it came from a caught exception or from a direct call.
    ++m_failures;
    if (m_reporter)
        m_reporter(m_prefix, description, line);
    else
        ShowErrorReport(description, m_prefix, line);
}

bool Trap::operator()(int line, const std::function<void()>& statement)
{
    try {
        statement();
        return true;
    } catch (...) {
        Report(line, DescribeCurrentException());
        return false;
    }
}

bool Trap::Test(int line, const std::function<bool()>& test)
{
    try {
        return test();
    } catch (...) {
        Report(line, DescribeCurrentException());
        return true;
    }
}

}  // namespace report
