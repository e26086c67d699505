#include "CliRunner.h"
#include "CommandLine.h"

#include "batch/BatchConverter.h"
#include "batch/StockRun.h"
#include "display/Units.h"
#include "page/Stock.h"
#include "paths/FolderScan.h"
#include "paths/PathHelpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <optional>

namespace cli {
namespace {

// The live progress line is redrawn at most this often.
constexpr qint64 kProgressIntervalMs = 100;

// The options of `convert`. To add one: declare it in DeclareOptions, read
// it in ReadArguments, and document it in the man page and the shell
// completions under doc/ (a test checks that every option --help lists is
// there).
struct ConvertArguments {
    std::optional<QString> outputFolder;
    bool beside = false;
    card::SheetFormat format = card::SheetFormat::Bmp;
    int dpi = display::kDefaultDpi;
    int jobs = 0;
    bool quiet = false;
    bool help = false;
    bool listStocks = false;
    const page::Stock* stock = nullptr;  // the six-card sheet unless given
    bool outline = false;
    bool cropMarks = false;
    batch::Fill fill = batch::Fill::Same;
    int start = 1;
    QString name;
    batch::BackSide back = batch::BackSide::None;
    QStringList paths;
};

void DeclareOptions(CommandLine& line)
{
    line.AddValue({QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("DIR"),
                  QStringLiteral("write the sheets into DIR (default: the current folder)"), QStringLiteral("-o DIR"));
    line.AddFlag({QStringLiteral("beside")}, QStringLiteral("write each sheet into the folder of its vCard file"));
    line.AddValue({QStringLiteral("format")}, QStringLiteral("FORMAT"),
                  QStringLiteral("bmp (default), png or pdf"));
    line.AddValue({QStringLiteral("dpi")}, QStringLiteral("N"),
                  QStringLiteral("resolution of BMP and PNG sheets, %1 to %2 (default 96: 720 x 633 pixels)")
                      .arg(QString::number(kMinDpi), QString::number(kMaxDpi)));
    line.AddValue({QStringLiteral("j"), QStringLiteral("jobs")}, QStringLiteral("N"),
                  QStringLiteral("sheets rendered at the same time (default: the number of cores)"),
                  QStringLiteral("--jobs N"));
    line.AddValue({QStringLiteral("stock")}, QStringLiteral("NAME"),
                  QStringLiteral("card stock: %1 (default %2); 'list' shows their geometry")
                      .arg(page::StockNames().join(QStringLiteral(", ")), QString::fromLatin1(page::DefaultStock().name)));
    line.AddFlag({QStringLiteral("outline")}, QStringLiteral("draw the dotted cut outline on stock cards"));
    line.AddFlag({QStringLiteral("crop-marks")}, QStringLiteral("crop marks in the margins and gutters"));
    line.AddValue({QStringLiteral("fill")}, QStringLiteral("same|mixed"),
                  QStringLiteral("same: a page per contact (default); mixed: contacts side by side"));
    line.AddValue({QStringLiteral("start")}, QStringLiteral("N"),
                  QStringLiteral("first card position used on the first page (default 1)"));
    line.AddValue({QStringLiteral("name")}, QStringLiteral("BASE"),
                  QStringLiteral("output name of --fill mixed (default: the first file's), or of - (default: stdin)"));
    line.AddValue({QStringLiteral("back")}, QStringLiteral("qr"),
                  QStringLiteral("a back page after each page: a QR code of each card's contact"));
    line.AddFlag({QStringLiteral("q"), QStringLiteral("quiet")},
                 QStringLiteral("print errors only: no progress line, no summary"), QStringLiteral("--quiet"));
    line.AddFlag({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("show this help"),
                 QStringLiteral("-h, --help"));
}

// Reads what Parse found; on a usage error returns nothing and sets `error`.
std::optional<ConvertArguments> ReadArguments(CommandLine& line, QString& error)
{
    ConvertArguments parsed;
    parsed.help = line.IsSet(QStringLiteral("help"));
    if (parsed.help)
        return parsed;
    if (line.IsSet(QStringLiteral("output")))
        parsed.outputFolder = line.Value(QStringLiteral("output"));
    parsed.beside = line.IsSet(QStringLiteral("beside"));
    parsed.quiet = line.IsSet(QStringLiteral("quiet"));
    if (line.IsSet(QStringLiteral("format"))) {
        const QString name = line.Value(QStringLiteral("format"));
        const std::optional<card::SheetFormat> format = card::ParseSheetFormat(name);
        if (!format) {
            error = QStringLiteral("unknown format '%1' (use %2)")
                        .arg(name, card::FormatNames().join(QStringLiteral(", ")));
            return std::nullopt;
        }
        parsed.format = *format;
    }
    if (line.IsSet(QStringLiteral("stock"))) {
        const QString name = line.Value(QStringLiteral("stock"));
        if (name == QLatin1String("list")) {
            parsed.listStocks = true;
            return parsed;
        }
        parsed.stock = page::FindStock(name);
        if (!parsed.stock) {
            error = QStringLiteral("unknown stock '%1' (use %2, or 'list')")
                        .arg(name, page::StockNames().join(QStringLiteral(", ")));
            return std::nullopt;
        }
    }
    const page::Stock& stock = parsed.stock ? *parsed.stock : page::DefaultStock();
    parsed.outline = line.IsSet(QStringLiteral("outline"));
    parsed.cropMarks = line.IsSet(QStringLiteral("crop-marks"));
    if (line.IsSet(QStringLiteral("fill"))) {
        const QString fill = line.Value(QStringLiteral("fill"));
        if (fill == QLatin1String("mixed")) {
            parsed.fill = batch::Fill::Mixed;
        } else if (fill != QLatin1String("same")) {
            error = QStringLiteral("unknown fill '%1' (use same or mixed)").arg(fill);
            return std::nullopt;
        }
    }
    if (line.IsSet(QStringLiteral("start"))) {
        const QString text = line.Value(QStringLiteral("start"));
        bool ok = false;
        const int start = text.toInt(&ok);
        if (!ok || start < 1 || start > stock.CardCount()) {
            error = QStringLiteral("--start %1 is not a card position of %2, which has %3 cards a page (1 to %3)")
                        .arg(text, QString::fromLatin1(stock.name), QString::number(stock.CardCount()));
            return std::nullopt;
        }
        parsed.start = start;
    }
    if (line.IsSet(QStringLiteral("name"))) {
        parsed.name = line.Value(QStringLiteral("name"));
        if (parsed.fill != batch::Fill::Mixed && !line.Paths().contains(QLatin1String(batch::kStandardInputEntry))) {
            error = QStringLiteral("--name names the one output of --fill mixed, or the sheets of standard input (-)");
            return std::nullopt;
        }
        if (parsed.name.isEmpty() || parsed.name.contains(QLatin1Char('/')) || parsed.name == QLatin1String(".")
            || parsed.name == QLatin1String("..")) {
            error = QStringLiteral("--name needs a file name without a folder, not '%1'").arg(parsed.name);
            return std::nullopt;
        }
    }
    if (line.IsSet(QStringLiteral("back"))) {
        const QString back = line.Value(QStringLiteral("back"));
        if (back != QLatin1String("qr")) {
            error = QStringLiteral("unknown back '%1' (use qr)").arg(back);
            return std::nullopt;
        }
        parsed.back = batch::BackSide::QrCode;
    }
    const std::optional<int> dpi = line.Number(QStringLiteral("dpi"), kMinDpi, kMaxDpi, parsed.dpi);
    const std::optional<int> jobs = dpi ? line.Number(QStringLiteral("jobs"), 1, batch::kMaxJobs, 0) : std::nullopt;
    if (!dpi || !jobs) {
        error = line.Error();
        return std::nullopt;
    }
    parsed.dpi = *dpi;
    parsed.jobs = *jobs;
    parsed.paths = line.Paths();
    if (parsed.outputFolder && parsed.beside) {
        error = QStringLiteral("-o and --beside cannot be used together");
        return std::nullopt;
    }
    if (parsed.fill == batch::Fill::Mixed && parsed.beside) {
        error = QStringLiteral("--fill mixed writes one output for all files: use -o, not --beside");
        return std::nullopt;
    }
    if (parsed.paths.isEmpty()) {
        error = QStringLiteral("no vCard file or folder given");
        return std::nullopt;
    }
    return parsed;
}

QString ConvertHelp(const CommandLine& line)
{
    return QStringLiteral(
               "Usage: quorlin-cli convert [-o DIR | --beside] [--format FORMAT] [--dpi N] [--jobs N]\n"
               "                          [--stock NAME] [--fill same|mixed] [--start N] [--name BASE]\n"
               "                          [--outline] [--crop-marks] [--back qr] [--quiet] PATH...\n"
               "\n"
               "Turns every contact of the vCard files into a sheet of six business cards,\n"
               "written as a 24-bit BMP named after its source (card.vcf gives card.bmp; a\n"
               "file with several contacts gives card-1.bmp, card-2.bmp, ...). A PATH that\n"
               "is a folder is scanned with its sub-folders for \".vcf\" files, leaving out\n"
               "names that start with \"~\" and hidden files. A PATH of \"-\" reads one vCard\n"
               "file from standard input; its sheets are named stdin.bmp (or after --name).\n"
               "\n"
               "For printing, --format png writes 24-bit PNG sheets with their resolution\n"
               "recorded (use --dpi 300), and --format pdf one PDF page per contact, true to\n"
               "size (7.5 x 6.59 in), with the cards' text as searchable text and photos kept\n"
               "at 300 dpi (or --dpi, when higher). At any resolution a sheet is the 96-dpi\n"
               "design scaled.\n"
               "\n"
               "Business-card stock: --stock letter-10 or a4-10 puts ten cards on a Letter or\n"
               "A4 page, each card the design fitted into the stock's 3.5 x 2 in or 85 x 54 mm\n"
               "card (see --stock list). --fill mixed puts consecutive contacts side by side:\n"
               "with --format pdf one document for the whole run (named after the first file,\n"
               "or --name), else one numbered picture per page (BASE-0001.png, ...). --start N\n"
               "leaves the first N-1 cards of the first page empty, for a part-used sheet.\n"
               "--back qr follows each page with its back: on the back of every card a QR\n"
               "code of its contact, placed for printing on both sides (long-edge flip).\n"
               "\n"
               "Options:\n")
        + line.OptionList()
        + QStringLiteral(
               "\n"
               "An existing file of the same name is replaced; two sheets of one run never\n"
               "replace each other (the later one gets \" (2)\" before \".bmp\").\n"
               "Errors are printed as they happen, on standard error; the run goes on.\n"
               "\n"
               "Exit status: 0 when every file was converted without error, 1 when any\n"
               "file reported an error, 2 for a usage error (unknown option, format or\n"
               "stock, --dpi out of range, --start beyond the page, --fill mixed with\n"
               "--beside, missing output folder).\n"
               "\n"
               "Example:\n"
               "  quorlin-cli convert -o ~/cards --jobs 2 contacts/ extra/john.vcf\n"
               "  quorlin-cli convert -o ~/print --stock letter-10 --fill mixed --format pdf contacts/\n");
}

// Prints what the batch reports: errors as they come, a live progress line
// on a terminal, nothing for the closing "Done." (the summary says it).
class ConsoleObserver final : public batch::BatchObserver {
public:
    // `unit`: what the run writes, "sheets" or "pages" (cards on stock).
    ConsoleObserver(CliStreams& io, int total, bool showProgress, const char* unit)
        : m_io(io), m_total(total), m_showProgress(showProgress), m_unit(unit)
    {
        m_clock.start();
    }

    void ErrorReportAt(const QString& source, int contact, const QString& prefix, const QString& description,
                       int line) override
    {
        ClearProgressLine();
        PrintErrorReport(m_io.err, description, Where(source, contact), prefix, line);
    }

    // Warnings go to standard error but leave the exit status alone: the
    // sheet was made.
    void WarningAt(const QString& source, int contact, const QString& text) override
    {
        ClearProgressLine();
        m_io.err << "quorlin-cli: warning: " << Where(source, contact) << ": " << text << "\n";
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
    // "card.vcf, contact 2", or the file alone for what concerns all of it.
    static QString Where(const QString& source, int contact)
    {
        return contact > 0 ? QStringLiteral("%1, contact %2").arg(source, QString::number(contact)) : source;
    }

    void DrawProgressLine(const QString& source)
    {
        m_lastDraw = m_clock.elapsed();
        const double seconds = m_lastDraw / 1000.0;
        const int percent = m_total > 0 ? static_cast<int>(100.0 * m_finished / m_total) : 100;
        const QString rate = seconds > 0 ? QString::number(m_sheets / seconds, 'f', 0) : QStringLiteral("-");
        m_io.err << "\r[" << m_finished << "/" << m_total << "] " << percent << "% " << rate << " " << m_unit << "/s  "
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
    int m_total;
    bool m_showProgress;
    const char* m_unit;
    QElapsedTimer m_clock;
    qint64 m_lastDraw = -1;
    bool m_lineShown = false;
    int m_finished = 0;
    int m_sheets = 0;
};

}  // namespace

int RunConvert(const QStringList& arguments, CliStreams& io)
{
    CommandLine line;
    DeclareOptions(line);
    QString error;
    std::optional<ConvertArguments> parsed;
    if (line.Parse(arguments))
        parsed = ReadArguments(line, error);
    else
        error = line.Error();
    if (!parsed) {
        io.err << "quorlin-cli convert: " << error << "\n"
               << "Run 'quorlin-cli convert --help' for the options.\n";
        io.err.flush();
        return kExitUsage;
    }
    if (parsed->help) {
        io.out << ConvertHelp(line);
        io.out.flush();
        return kExitOk;
    }
    if (parsed->listStocks) {
        for (const page::Stock& stock : page::Stocks())
            io.out << stock.Describe() << "\n";
        io.out.flush();
        return kExitOk;
    }

    batch::BatchOptions options;
    options.destination = parsed->beside
        ? card::Destination::BesideSource()
        : card::Destination::IntoFolder(parsed->outputFolder.value_or(QDir::currentPath()));
    options.format = parsed->format;
    options.dpi = parsed->dpi;
    options.jobs = parsed->jobs > 0 ? parsed->jobs : std::max(1, QThread::idealThreadCount());
    options.stock = parsed->stock;
    options.pageStyle.outline = parsed->outline;
    options.pageStyle.cropMarks = parsed->cropMarks;
    options.fill = parsed->fill;
    options.startPosition = parsed->start;
    options.outputName = parsed->name;
    if (parsed->paths.contains(QLatin1String(batch::kStandardInputEntry))) {
        options.standardInput = ReadStandardInput(io);
        if (!parsed->name.isEmpty())
            options.standardInputName = parsed->name;
    }
    options.back = parsed->back;
    if (!options.destination.IsBesideSource() && !paths::IsFolder(options.destination.folder)) {
        io.err << "quorlin-cli convert: output folder "
               << (paths::FileExists(options.destination.folder) ? "is not a folder: " : "does not exist: ")
               << options.destination.folder << "\n";
        io.err.flush();
        return kExitUsage;
    }
    paths::ScanOptions scan;
    int unopenable = 0;
    const auto leaveOut = [&](const QString& shown) {
        ++unopenable;
        io.err << "quorlin-cli: left out \"" << shown << "\": " << kUnopenableName << "\n";
        io.err.flush();
    };
    for (const QString& path : parsed->paths) {
        scan.reporter = [&io, &path](const QString& prefix, const QString& description, int line) {
            PrintErrorReport(io.err, description, path, prefix, line);
        };
        if (io.undecodableArguments.contains(path)) {
            leaveOut(io.undecodableArguments.value(path));
        } else if (paths::IsFolder(path)) {
            paths::TreeFiles tree = paths::VcfFilesInTree(path, scan);
            for (const QString& name : tree.unreadableNames)
                leaveOut(name);
            options.files.append(tree.files);
        } else {
            options.files.append(path);
        }
    }

    // A run onto card stock (or mixed) writes pages; the plain run writes sheets.
    const char* const unit = batch::UsesStockRun(options) ? "pages" : "sheets";
    batch::BatchConverter converter;
    ConsoleObserver observer(io, static_cast<int>(options.files.size()),
                             io.errIsTerminal && !parsed->quiet, unit);
    const batch::BatchSummary summary = converter.Run(options, observer);
    observer.Finish();
    if (summary.refused)
        return options.files.isEmpty() ? kExitFailure : kExitUsage;
    if (unopenable > 0 && !parsed->quiet)
        io.out << unopenable << (unopenable == 1 ? " file" : " files") << " left out: name not valid UTF-8.\n";
    if (!parsed->quiet) {
        io.out << "Converted " << summary.converted << " of " << summary.entries << " files ("
               << summary.sheets << " " << unit << "), " << summary.failed << " failed, in "
               << QString::number(summary.seconds, 'f', 2) << " s";
        if (summary.seconds > 0)
            io.out << " (" << QString::number(summary.sheets / summary.seconds, 'f', 0) << " " << unit << "/s)";
        io.out << ".\n";
        io.out.flush();
    }
    return summary.failed == 0 && unopenable == 0 && !summary.cancelled ? kExitOk : kExitFailure;
}

}  // namespace cli
