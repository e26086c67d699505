/*
 * Dispatches the quorlin-cli command line to its inspect and convert commands, prints usage and
 * version text, and turns the outcome into an exit status. RunCli wraps RunCommand: it catches any
 * exception, then flushes and checks both text streams, so a lost write turns status 0 into 1.
 * ReadStandardInput fills a buffer from the "-" input in chunks, stopping one byte past the vCard
 * size limit. PrintErrorReport and PrintDesignList write to the CliStreams with control characters
 * escaped.
 */
#include "CliRunner.h"

#include "design/DesignFolders.h"
#include "report/ErrorReport.h"
#include "report/VisibleText.h"
#include "vcard/VCardReader.h"

#include <QIODevice>

#include <algorithm>

namespace cli {
namespace {

// Written to standard error for a missing or unknown command, and to standard output when help is
// asked for.
QString UsageText()
{
    return QStringLiteral(
        "Usage: quorlin-cli <command> [options] ...\n"
        "\n"
        "Commands:\n"
        "  convert   turn vCard files and folders into business-card sheets (BMP)\n"
        "  inspect   print what the vCard reader understood, as JSON\n"
        "\n"
        "Run 'quorlin-cli <command> --help' for the options of a command.\n"
        "\n"
        "Options:\n"
        "  -h, --help  show this help\n"
        "  --version   show the program's version\n");
}

}  // namespace

QByteArray ReadStandardInput(CliStreams& io, QString* error)
{
    QByteArray bytes;
    // Stores the reason only when the caller passed `error`, and returns a copy of whatever was
    // read up to the failure.
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return bytes;
    };
    if (!io.in || !io.in->isReadable())
        return fail(QStringLiteral("standard input could not be read: it is closed"));
    // Stops once the buffer is larger than kMaxVCardFileSize, so at most kMaxVCardFileSize + 1
    // bytes are kept; the extra byte lets the caller tell "too large" from "exactly at the limit".
    while (bytes.size() <= vcard::kMaxVCardFileSize) {
        // Chunks of up to 1 MiB, clipped so that the total never passes the limit by more than one
        // byte.
        const qint64 want = qMin<qint64>(1 << 20, vcard::kMaxVCardFileSize + 1 - bytes.size());
        const qsizetype had = bytes.size();
        // The buffer is grown before the read so the device writes straight into its tail; the
        // resize on the next line trims it back to what actually arrived, and a failed read
        // (negative count) adds nothing.
        bytes.resize(had + want);
        const qint64 got = io.in->read(bytes.data() + had, want);
        bytes.resize(had + std::max<qint64>(got, 0));
        if (got < 0)
            return fail(QStringLiteral("standard input could not be read: ") + io.in->errorString());
        // Nothing arrived: waits with no timeout for more, and treats a false return (end of input
        // or closed device) as the end of the data.
        if (got == 0 && !io.in->waitForReadyRead(-1))
            break;
    }
    return bytes;
}

QString VersionText()
{
    return QStringLiteral("quorlin-cli " QUORLIN_VERSION);
}

void PrintErrorReport(QTextStream& err, const QString& description, const QString& file, const QString& prefix,
                      int line)
{
    err << "quorlin-cli: " << report::EscapeControls(description) << "\n";
    if (!file.isEmpty())
        err << "  file: " << report::EscapeControls(file) << "\n";
    // The line number is an int and is written without escaping.
    err << "  statement: " << report::EscapeControls(prefix) << "at line " << line << "\n";
    err.flush();
}

namespace {

int RunCommand(const QStringList& arguments, CliStreams& io)
{
    if (arguments.isEmpty()) {
        io.err << UsageText();
        io.err.flush();
        return kExitUsage;
    }
    const QString command = arguments.first();
    const QStringList rest = arguments.mid(1);
    // The bare word "help" is accepted as well as the two option spellings.
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        io.out << UsageText();
        io.out.flush();
        return kExitOk;
    }
    if (command == QLatin1String("--version")) {
        io.out << VersionText() << "\n";
        io.out.flush();
        return kExitOk;
    }
    if (command == QLatin1String("inspect"))
        return RunInspect(rest, io);
    if (command == QLatin1String("convert"))
        return RunConvert(rest, io);
    // The command is escaped before printing because it comes straight from the arguments; the
    // usage follows a blank line.
    io.err << "quorlin-cli: unknown command '" << report::EscapeControls(command) << "'\n\n" << UsageText();
    io.err.flush();
    return kExitUsage;
}

// Gives ": <reason>" when the stream's device has an error string, otherwise an empty string, so
// it can be appended to a message as is.
QString DeviceError(const QTextStream& stream)
{
    const QIODevice* device = stream.device();
    return device && !device->errorString().isEmpty() ? QStringLiteral(": ") + device->errorString() : QString();
}

}  // namespace

void PrintDesignList(CliStreams& io)
{
    const design::DesignCatalogue catalogue = design::FindDesigns();
    // The widths are taken over every design first, so each column is padded to its widest entry
    // plus two spaces.
    qsizetype nameWidth = 0;
    qsizetype titleWidth = 0;
    for (const design::FoundDesign& found : catalogue.designs) {
        nameWidth = std::max(nameWidth, found.name.size());
        titleWidth = std::max(titleWidth, found.title.size());
    }
    for (const design::FoundDesign& found : catalogue.designs) {
        const QString where = found.origin == design::DesignOrigin::BuiltIn ? QStringLiteral("built in") : found.path;
        QString line = found.name.leftJustified(nameWidth + 2) + found.title.leftJustified(titleWidth + 2) + where;
        // The default design is recognised by name without regard to case.
        if (found.name.compare(QLatin1String(design::kDefaultDesign), Qt::CaseInsensitive) == 0)
            line += QStringLiteral(" (default)");
        io.out << report::EscapeControls(line) << "\n";
    }
    io.out.flush();
    // Designs that failed to load are reported only after the full list has been written and
    // flushed to standard output.
    for (const QString& problem : catalogue.problems)
        io.err << "quorlin-cli: skipped design " << report::EscapeControls(problem) << "\n";
    io.err.flush();
}

int RunCli(const QStringList& arguments, CliStreams& io)
{
    // Starts as a failure, so a caught exception leaves status 1.
    int status = kExitFailure;
    try {
        status = RunCommand(arguments, io);
    } catch (...) {
        // Running out of memory is an error like any other, not a crash.
        io.err << "quorlin-cli: " << report::EscapeControls(report::DescribeCurrentException()) << "\n";
    }
    // Output that did not arrive is a failure, however well the rest went:
    // a full disk or a closed pipe must not end in status 0.
    io.out.flush();
    // Checked after the flush, because an unflushed stream has not tried to write yet.
    if (io.out.status() != QTextStream::Ok) {
        io.err << "quorlin-cli: cannot write to standard output" << DeviceError(io.out) << "\n";
        if (status == kExitOk)
            status = kExitFailure;
    }
    io.err.flush();
    // Nothing is printed when standard error itself fails; the failure only changes a status that
    // would otherwise have been 0.
    if (io.err.status() != QTextStream::Ok && status == kExitOk)
        status = kExitFailure;
    return status;
}

}  // namespace cli
