#include "CliRunner.h"

#include "batch/BatchConverter.h"
#include "paths/FolderScan.h"
#include "paths/PathHelpers.h"
#include "report/ErrorReport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <optional>

namespace cli {
namespace {

constexpr int kMinDpi = 24;
constexpr int kMaxDpi = 600;
// The live progress line is redrawn at most this often.
constexpr qint64 kProgressIntervalMs = 100;

QString ConvertHelp()
{
    return QStringLiteral(
        "Usage: quorlin-cli convert [-o DIR | --beside] [--dpi N] [--jobs N] [--quiet] PATH...\n"
        "\n"
        "Turns every contact of the vCard files into a sheet of six business cards,\n"
        "written as a 24-bit BMP named after its source (card.vcf gives card.bmp; a\n"
        "file with several contacts gives card-1.bmp, card-2.bmp, ...). A PATH that\n"
        "is a folder is scanned with its sub-folders for \".vcf\" files, leaving out\n"
        "names that start with \"~\" and hidden files.\n"
        "\n"
        "Options:\n"
        "  -o DIR      write the sheets into DIR (default: the current folder)\n"
        "  --beside    write each sheet into the folder of its vCard file\n"
        "  --dpi N     resolution of the sheets, %1 to %2 (default 96: 720 x 633 pixels)\n"
        "  --jobs N    sheets rendered at the same time (default: the number of cores)\n"
        "  --quiet     print errors only: no progress line, no summary\n"
        "  -h, --help  show this help\n"
        "\n"
        "An existing file of the same name is replaced; two sheets of one run never\n"
        "replace each other (the later one gets \" (2)\" before \".bmp\").\n"
        "Errors are printed as they happen, on standard error; the run goes on.\n"
        "\n"
        "Exit status: 0 when every file was converted without error, 1 when any\n"
        "file reported an error, 2 for a usage error (unknown option, missing\n"
        "output folder).\n"
        "\n"
        "Example:\n"
        "  quorlin-cli convert -o ~/cards --jobs 2 contacts/ extra/john.vcf\n")
        .arg(kMinDpi)
        .arg(kMaxDpi);
}

struct ConvertArguments {
    std::optional<QString> outputFolder;
    bool beside = false;
    int dpi = 96;
    int jobs = 0;
    bool quiet = false;
    bool help = false;
    QStringList paths;
};

// Parses the arguments; on a usage error returns nothing and sets `error`.
std::optional<ConvertArguments> ParseArguments(const QStringList& arguments, QString& error)
{
    ConvertArguments parsed;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString argument = arguments[i];
        if (optionsEnded || argument == QLatin1String("-") || !argument.startsWith(QLatin1Char('-'))) {
            parsed.paths.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // "--name=value" is the same as "--name value".
        std::optional<QString> inlineValue;
        if (argument.startsWith(QLatin1String("--"))) {
            const qsizetype equals = argument.indexOf(QLatin1Char('='));
            if (equals > 0) {
                inlineValue = argument.mid(equals + 1);
                argument.truncate(equals);
            }
        }
        auto takeValue = [&]() -> std::optional<QString> {
            if (inlineValue)
                return inlineValue;
            if (i + 1 >= arguments.size()) {
                error = QStringLiteral("option %1 needs a value").arg(argument);
                return std::nullopt;
            }
            return arguments[++i];
        };
        auto takeNumber = [&](int low, int high) -> std::optional<int> {
            const std::optional<QString> text = takeValue();
            if (!text)
                return std::nullopt;
            bool ok = false;
            const int value = text->toInt(&ok);
            if (!ok || value < low || value > high) {
                error = QStringLiteral("option %1 needs a whole number from %2 to %3, not '%4'")
                            .arg(argument).arg(low).arg(high).arg(*text);
                return std::nullopt;
            }
            return value;
        };
        const bool flag = !inlineValue.has_value();
        if ((argument == QLatin1String("-h") || argument == QLatin1String("--help")) && flag) {
            parsed.help = true;
        } else if (argument == QLatin1String("-o") || argument == QLatin1String("--output")) {
            const std::optional<QString> folder = takeValue();
            if (!folder)
                return std::nullopt;
            parsed.outputFolder = *folder;
        } else if (argument == QLatin1String("--beside") && flag) {
            parsed.beside = true;
        } else if (argument == QLatin1String("--dpi")) {
            const std::optional<int> dpi = takeNumber(kMinDpi, kMaxDpi);
            if (!dpi)
                return std::nullopt;
            parsed.dpi = *dpi;
        } else if (argument == QLatin1String("--jobs") || argument == QLatin1String("-j")) {
            const std::optional<int> jobs = takeNumber(1, batch::kMaxJobs);
            if (!jobs)
                return std::nullopt;
            parsed.jobs = *jobs;
        } else if ((argument == QLatin1String("--quiet") || argument == QLatin1String("-q")) && flag) {
            parsed.quiet = true;
        } else {
            error = QStringLiteral("unknown option '%1'").arg(arguments[i]);
            return std::nullopt;
        }
    }
    if (parsed.help)
        return parsed;
    if (parsed.outputFolder && parsed.beside) {
        error = QStringLiteral("-o and --beside cannot be used together");
        return std::nullopt;
    }
    if (parsed.paths.isEmpty()) {
        error = QStringLiteral("no vCard file or folder given");
        return std::nullopt;
    }
    return parsed;
}

// Prints what the batch reports: errors as they come, a live progress line
// on a terminal, nothing for the closing "Done." (the summary says it).
class ConsoleObserver final : public batch::BatchObserver {
public:
    ConsoleObserver(CliStreams& io, const batch::BatchConverter& converter, int total, bool showProgress)
        : m_io(io), m_converter(converter), m_total(total), m_showProgress(showProgress)
    {
        m_clock.start();
    }

    void ErrorReport(const QString& prefix, const QString& description, int line) override
    {
        // Reports arrive while their entry is the converter's current file.
        ClearProgressLine();
        m_io.err << "quorlin-cli: " << m_converter.CurrentInputFile() << ":\n"
                 << report::FormatErrorReport(description, prefix, line) << "\n";
        m_io.err.flush();
    }

    void PlainMessage(const QString& text) override
    {
        if (text == QLatin1String(batch::kDoneText))
            return;
        ClearProgressLine();
        m_io.err << "quorlin-cli: " << text << "\n";
        m_io.err.flush();
    }

    void EntryFinished(const batch::EntryResult& result) override
    {
        ++m_finished;
        m_sheets += static_cast<int>(result.outputs.size());
        if (m_showProgress && (m_finished == m_total || m_lastDraw < 0
                               || m_clock.elapsed() - m_lastDraw >= kProgressIntervalMs))
            DrawProgressLine(result.source);
    }

    void Finish() { ClearProgressLine(); }

private:
    void DrawProgressLine(const QString& source)
    {
        m_lastDraw = m_clock.elapsed();
        const double seconds = m_lastDraw / 1000.0;
        const int percent = m_total > 0 ? static_cast<int>(100.0 * m_finished / m_total) : 100;
        const QString rate = seconds > 0 ? QString::number(m_sheets / seconds, 'f', 0) : QStringLiteral("-");
        m_io.err << "\r[" << m_finished << "/" << m_total << "] " << percent << "% " << rate << " sheets/s  "
                 << paths::GetFileName(source) << "\x1b[K";
        m_io.err.flush();
        m_lineShown = true;
    }

    void ClearProgressLine()
    {
        if (!m_lineShown)
            return;
        m_io.err << "\r\x1b[K";
        m_io.err.flush();
        m_lineShown = false;
    }

    CliStreams& m_io;
    const batch::BatchConverter& m_converter;
    int m_total;
    bool m_showProgress;
    QElapsedTimer m_clock;
    qint64 m_lastDraw = -1;
    bool m_lineShown = false;
    int m_finished = 0;
    int m_sheets = 0;
};

}  // namespace

int RunConvert(const QStringList& arguments, CliStreams& io)
{
    QString error;
    const std::optional<ConvertArguments> parsed = ParseArguments(arguments, error);
    if (!parsed) {
        io.err << "quorlin-cli convert: " << error << "\n"
               << "Run 'quorlin-cli convert --help' for the options.\n";
        io.err.flush();
        return kExitUsage;
    }
    if (parsed->help) {
        io.out << ConvertHelp();
        io.out.flush();
        return kExitOk;
    }

    batch::BatchOptions options;
    options.besideSource = parsed->beside;
    options.saveToFolder = !parsed->beside;
    options.outputFolder = parsed->outputFolder.value_or(QDir::currentPath());
    options.dpi = parsed->dpi;
    options.jobs = parsed->jobs > 0 ? parsed->jobs : std::max(1, QThread::idealThreadCount());
    if (options.saveToFolder && !paths::IsFolder(options.outputFolder)) {
        io.err << "quorlin-cli convert: output folder does not exist: " << options.outputFolder << "\n";
        io.err.flush();
        return kExitUsage;
    }
    paths::ScanOptions scan;
    scan.reporter = [&io](const QString& prefix, const QString& description, int line) {
        io.err << "quorlin-cli: " << report::FormatErrorReport(description, prefix, line) << "\n";
        io.err.flush();
    };
    for (const QString& path : parsed->paths) {
        if (paths::IsFolder(path))
            options.files.append(paths::VcfFilesInTree(path, scan).files);
        else
            options.files.append(path);
    }

    batch::BatchConverter converter;
    ConsoleObserver observer(io, converter, static_cast<int>(options.files.size()),
                             io.errIsTerminal && !parsed->quiet);
    const batch::BatchSummary summary = converter.Run(options, observer);
    observer.Finish();
    if (summary.refused)
        return options.files.isEmpty() ? kExitFailure : kExitUsage;
    if (!parsed->quiet) {
        io.out << "Converted " << summary.converted << " of " << summary.entries << " files ("
               << summary.sheets << " sheets), " << summary.failed << " failed, in "
               << QString::number(summary.seconds, 'f', 2) << " s";
        if (summary.seconds > 0)
            io.out << " (" << QString::number(summary.sheets / summary.seconds, 'f', 0) << " sheets/s)";
        io.out << ".\n";
        io.out.flush();
    }
    return summary.failed == 0 && !summary.cancelled ? kExitOk : kExitFailure;
}

}  // namespace cli
