#pragma once

#include <QString>

#include <functional>
#include <utility>

namespace report {

inline constexpr const char* kErrorReportCaption = "Application Error";

// The support address that error reports ask the user to write to.
QString SupportAddress();

// The common error report's text:
//   <description>\n<prefix>at line <line>\n\nPlease email screenshot of this
//   message to <support address>
QString FormatErrorReport(const QString& description, const QString& prefix, int line);

// Shows the common error report (warning box "Application Error") through the
// message sink.
void ShowErrorReport(const QString& description, const QString& prefix, int line);

// Where a trapped procedure sends a failure: the prefix, the description and
// the number of the failing statement.
using ErrorReporter = std::function<void(const QString& prefix, const QString& description, int line)>;

// Runs the numbered statements of one procedure. A statement that throws is
// reported with the procedure's prefix and its number, and the procedure goes
// on with its next statement:
//
//   report::Trap trap("in Quorlin2021/08/31.Form1.Form_Load ");
//   trap(100, [&] { ApplySkin(); });
//   if (trap.Test(142, [&] { return option1; })) ...
//
// Exceptions never leave a statement. Without a reporter, ShowErrorReport is
// used.
class Trap {
public:
    explicit Trap(QString prefix, ErrorReporter reporter = {});

    // Runs the statement; returns true when it completed without throwing.
    bool operator()(int line, const std::function<void()>& statement);

    // Runs a conditional test. A failing test resumes with the statement that
    // follows it, which is the first statement of its then-branch, so a
    // failing test counts as true.
    bool Test(int line, const std::function<bool()>& test);

    // How many statements failed so far.
    int Failures() const { return m_failures; }
    const QString& Prefix() const { return m_prefix; }

    // Reports a failure as if statement `line` had thrown `description`.
    void Report(int line, const QString& description);

private:
    QString m_prefix;
    ErrorReporter m_reporter;
    int m_failures = 0;
};

// The description to show for an exception in flight (call from a catch block).
QString DescribeCurrentException();

}  // namespace report
