/*
 * Runs the `convert` command. DeclareOptions declares every option on a CommandLine, and after
 * Parse, ReadArguments turns what was typed into a ConvertArguments, checking each value and each
 * combination and stopping at the first usage error. RunConvert then sets up a batch::BatchOptions
 * from those arguments, the stored print calibration, any print-shop page and any printer. It
 * checks the output folder and address-book access, and expands the paths: standard input, folders
 * scanned for contact files, and anything else taken as given. It runs either batch::PrintRun or
 * BatchConverter::Run with a ConsoleObserver reporting, optionally converts print-shop PDFs to
 * PDF/X, prints the summary and returns the exit status.
 */
#include "CliRunner.h"
#include "CommandLine.h"
#include "PrintShopOptions.h"
#include "StockList.h"

#include "address/AddressFormat.h"
#include "batch/BatchConverter.h"
#include "batch/BatchEntries.h"
#include "batch/CompanyDetails.h"
#include "batch/JobMemory.h"
#include "batch/PrintCalibration.h"
#include "batch/Printing.h"
#include "batch/PrintShop.h"
#include "batch/StockRun.h"
#include "contacts/ContactSource.h"
#include "design/DesignFolders.h"
#include "display/Units.h"
#include "output/PdfX.h"
#include "page/Stock.h"
#include "paths/AtomicFile.h"
#include "paths/FolderScan.h"
#include "paths/PathHelpers.h"
#include "report/VisibleText.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPrinter>
#include <QThread>

#include <cmath>

#include <optional>

namespace cli {
namespace {

// The live progress line is redrawn at most this often.
constexpr qint64 kProgressIntervalMs = 100;

// The options of `convert`. To add one: declare it in DeclareOptions, read
// it in ReadArguments, and document it in the man page cli/quorlin-cli.1 and
// the shell completions cli/completion/quorlin-cli.bash and
// cli/completion/_quorlin-cli (a test checks that every option --help lists
// is there).
struct ConvertArguments {
    // Kept optional so that "-o given" can be told apart from "not given": RunConvert falls back
    // to the current folder only when unset, and the -o/--beside conflict check tests whether it
    // is set.
    std::optional<QString> outputFolder;
    bool beside = false;
    output::SheetFormat format = output::SheetFormat::Bmp;
    int dpi = display::kDefaultDpi;
    // Passed to ChooseJobs as the count asked for; CommandLine::Number hands back 0 as the
    // fallback when --jobs is absent.
    int jobs = 0;  // 0: not given
    bool quiet = false;
    bool help = false;
    bool listStocks = false;
    QString stockCategory = QLatin1String(kDefaultStockCategory);  // what --stock list lists
    // Stays null for the built-in sheet; ReadArguments and RunConvert then use
    // page::DefaultStock() in its place, e.g. for the --start range and the printer's paper.
    const page::Stock* stock = nullptr;  // the six-card sheet unless given
    bool listDesigns = false;
    // The design chosen with --design; none for the built-in classic card.
    std::shared_ptr<const design::CardDesign> design;
    bool frontQr = false;
    QString from;          // --from: the sender's country, or empty
    bool verbose = false;  // --verbose
    // Overrides only the stored calibration's offsetX and offsetY; the stored scale stays unless
    // --scale is given too.
    std::optional<QPointF> offset;       // --offset, millimetres
    std::optional<double> scalePercent;  // --scale
    bool outline = false;
    bool cropMarks = false;
    batch::Fill fill = batch::Fill::Same;
    // --fill mixed switches this to Run before --document is read, so a later --document contact
    // or file can be refused.
    batch::Document document = batch::Document::Contact;
    // A 1-based card position, checked against the chosen stock's CardCount.
    int start = 1;
    // At most one of name and namePattern is set: ReadArguments takes the --name value as a
    // pattern or as a plain name, never both.
    QString name;
    QString namePattern;  // a --name with fields
    batch::ContactFilter filter;
    // Set by ReadInputOption once ReadArguments gets past it. It stays null only on the --help
    // return, and RunConvert returns before reading it there.
    const contacts::Reader* input = nullptr;  // the format of standard input
    batch::BackSide back = batch::BackSide::None;
    bool flipShortEdge = false;  // --flip short
    // --company: the company's own contact; none when not given.
    std::shared_ptr<const contacts::Contact> company;
    // --print: the printer as the system names it; empty: files are written.
    QString printer;
    // --print-shop and its options; nothing without it.
    std::optional<PrintShopArguments> printShop;
    // ReadAddressBookAccess may rewrite these entries, taking passwords out of URLs, before the
    // scan loop in RunConvert walks them.
    QStringList paths;
};

// Each declaration here also gives the --help option list its line. The `shown` argument overrides
// the default listing, e.g. "-o DIR" rather than "--output DIR".
void DeclareOptions(CommandLine& line)
{
    line.AddValue({QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("DIR"),
                  QStringLiteral("write the sheets into DIR, made when it is not there (default: the current folder)"), QStringLiteral("-o DIR"));
    line.AddFlag({QStringLiteral("beside")}, QStringLiteral("write each sheet into the folder of its vCard file"));
    line.AddValue({QStringLiteral("format")}, QStringLiteral("FORMAT"),
                  QStringLiteral("bmp (default), png or pdf"));
    // The range named in this help text is the one CommandLine::Number enforces in ReadArguments,
    // so the two stay in step through kMinDpi and kMaxDpi.
    line.AddValue({QStringLiteral("dpi")}, QStringLiteral("N"),
                  QStringLiteral("resolution of BMP and PNG sheets, %1 to %2 (default 96: 720 x 633 pixels)")
                      .arg(QString::number(kMinDpi), QString::number(kMaxDpi)));
    // Accepted from 1 to batch::kMaxJobs by ReadArguments; ChooseJobs may still lower it at run
    // time.
    line.AddValue({QStringLiteral("j"), QStringLiteral("jobs")}, QStringLiteral("N"),
                  QStringLiteral("sheets rendered at the same time (default: the number of cores)"),
                  QStringLiteral("--jobs N"));
    // The names come from page::StockNames() when the help is built. "list" is not a stock:
    // ReadArguments catches it with IsChoice before page::FindStock is tried.
    line.AddValue({QStringLiteral("stock")}, QStringLiteral("NAME"),
                  QStringLiteral("card stock: %1 (default %2), or a maker's stock by brand and part "
                                 "(\"Avery 8371\", avery-8371); 'list' shows them")
                      .arg(page::StockNames().join(QStringLiteral(", ")), page::DefaultStock().name));
    line.AddValue({QStringLiteral("category")}, QStringLiteral("CATEGORY"),
                  QStringLiteral("with --stock list: business-card (default), mail, label, all, ..."));
    line.AddValue({QStringLiteral("design")}, QStringLiteral("NAME|FILE"),
                  QStringLiteral("card design: a name (default classic), a design file, or 'list' for the designs "
                                 "there are"));
    line.AddValue({QStringLiteral("from")}, QStringLiteral("COUNTRY"),
                  QStringLiteral("the sender's country (a code such as DE, or a name): addresses without a country "
                                 "are taken to be there, and address labels leave its name off (default: the "
                                 "locale's country)"));
    line.AddFlag({QStringLiteral("verbose")},
                 QStringLiteral("say every stock of the template database left out, not only how many"));
    line.AddFlag({QStringLiteral("front-qr")},
                 QStringLiteral("a QR code of the contact on the card's front, where the design has a place for one"));
    line.AddFlag({QStringLiteral("outline")}, QStringLiteral("draw the dotted cut outline on stock cards"));
    line.AddFlag({QStringLiteral("crop-marks")}, QStringLiteral("crop marks in the margins and gutters"));
    line.AddValue({QStringLiteral("offset")}, QStringLiteral("X,Y"),
                  QStringLiteral("print calibration: move PDF and stock pages X mm right and Y mm down (default: "
                                 "the desktop program's Print Calibration)"));
    line.AddValue({QStringLiteral("scale")}, QStringLiteral("P"),
                  QStringLiteral("print calibration: scale PDF and stock pages to P %, %1 to %2 (default: the "
                                 "desktop program's Print Calibration)")
                      .arg(QString::number(batch::kMinScalePercent), QString::number(batch::kMaxScalePercent)));
    line.AddValue({QStringLiteral("fill")}, QStringLiteral("same|mixed"),
                  QStringLiteral("same: a page per contact (default); mixed: contacts side by side"));
    line.AddValue({QStringLiteral("document")}, QStringLiteral("contact|file|run"),
                  QStringLiteral("PDF: one document per contact (default), per file, or for the whole run (default "
                                 "and only choice of --fill mixed)"));
    line.AddValue({QStringLiteral("start")}, QStringLiteral("N"),
                  QStringLiteral("first card position used on the first page (default 1)"));
    line.AddValue({QStringLiteral("name")}, QStringLiteral("BASE"),
                  QStringLiteral("output name of --fill mixed or --document run (default: the first file's), or "
                                 "of - (default: stdin); or a pattern naming each output: {name} {org} {file} {n} "
                                 "{page}"));
    // These three helpers declare options shared with inspect; ReadContactFilter, ReadInputOption
    // and ReadAddressBookAccess read them back.
    DeclareFilterOptions(line);
    DeclareInputOption(line);
    DeclareAddressBookOptions(line);
    line.AddValue({QStringLiteral("back")}, QStringLiteral("qr|design"),
                  QStringLiteral("a back page after each page: a QR code of each card's contact, or the design's "
                                 "own back"));
    line.AddValue({QStringLiteral("flip")}, QStringLiteral("long|short"),
                  QStringLiteral("with --back: the paper is turned over its long edge (default) or its short edge "
                                 "when the back is printed"));
    line.AddValue({QStringLiteral("company")}, QStringLiteral("FILE"),
                  QStringLiteral("the company's vCard: organisation, work address and phone, web address and logo "
                                 "for contacts that lack them"));
    // Read back by ReadPrintShopOptions in ReadArguments.
    DeclarePrintShopOptions(line);
    line.AddValue({QStringLiteral("print")}, QStringLiteral("PRINTER"),
                  QStringLiteral("print the pages on PRINTER (a print queue, or 'default') instead of writing "
                                 "files"));
    // Only checked for progress and summary output; errors still go to standard error.
    line.AddFlag({QStringLiteral("q"), QStringLiteral("quiet")},
                 QStringLiteral("print errors only: no progress line, no summary"), QStringLiteral("--quiet"));
    // ReadArguments looks at --help before anything else, so --help with other, wrong options
    // still prints the help. A failed Parse is still reported first.
    line.AddFlag({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("show this help"),
                 QStringLiteral("-h, --help"));
}

// Case-insensitive whole-string match, so "LIST", "List" and "list" are all the choice "list",
// while "lists" is not.
bool IsChoice(const QString& value, const char* choice)
{
    return value.compare(QLatin1String(choice), Qt::CaseInsensitive) == 0;
}

// Why `name` cannot be the base name of the outputs (--name); empty when it
// can. Refused rather than mended: what was typed is what gets written. (The
// name is shown escaped, as every usage error is.)
QString ProblemWithName(const QString& name)
{
    // Both "" and "   " are refused; the message quotes the value as it was typed, not trimmed.
    if (name.trimmed().isEmpty())
        return QStringLiteral("--name needs a name, not '%1'").arg(name);
    // Only "/" is checked as a folder separator here.
    if (name.contains(QLatin1Char('/')))
        return QStringLiteral("--name needs a file name without a folder, not '%1'").arg(name);
    // A leading dot would name hidden files, e.g. ".cards" giving hidden outputs.
    if (name.startsWith(QLatin1Char('.')))
        return QStringLiteral("--name '%1' starts with \".\": the outputs would be hidden files, which folder scans "
                              "leave out")
            .arg(name);
    if (report::HoldsControlCharacters(name))
        return QStringLiteral("--name '%1' holds control characters: use a name of printable characters").arg(name);
    return QString();
}

// Reads --print into `parsed`: the printer it names, which must be there,
// and none of the options that name or place files. False, with `error`
// set, on a usage error.
bool ReadPrinter(const CommandLine& line, ConvertArguments& parsed, QString& error)
{
    // Option names paired with how the message writes them: "output" is written "-o", as it is
    // usually typed.
    const std::pair<const char*, const char*> fileOptions[] = {
        {"output", "-o"}, {"beside", "--beside"}, {"format", "--format"}, {"name", "--name"}};
    // The first of these that is set, in this order, is the one the error names.
    for (const auto& [option, shown] : fileOptions) {
        if (line.IsSet(QLatin1String(option))) {
            error = QStringLiteral("--print prints the pages instead of writing files: %1 does not go with it")
                        .arg(QLatin1String(shown));
            return false;
        }
    }
    // FindPrinter fills `error` when it finds no printer; the prefix below says which option it
    // came from.
    const std::optional<QString> printer = batch::FindPrinter(line.Value(QStringLiteral("print")), &error);
    if (!printer) {
        error = QStringLiteral("--print: ") + error;
        return false;
    }
    parsed.printer = *printer;
    return true;
}

// Reads what Parse found; on a usage error returns nothing and sets `error`.
std::optional<ConvertArguments> ReadArguments(CommandLine& line, QString& error)
{
    // The checks run in a fixed order and each returns at its first error, so a run reports one
    // usage error. Later checks rely on earlier ones: --start needs the stock, --document needs
    // --format and --fill, --back design needs --design, and --flip needs --back.
    ConvertArguments parsed;
    parsed.help = line.IsSet(QStringLiteral("help"));
    if (parsed.help)
        return parsed;
    if (line.IsSet(QStringLiteral("output")))
        parsed.outputFolder = line.Value(QStringLiteral("output"));
    parsed.beside = line.IsSet(QStringLiteral("beside"));
    parsed.quiet = line.IsSet(QStringLiteral("quiet"));
    // Checked early so that a file option used with --print is reported before that option's own
    // value is examined.
    if (line.IsSet(QStringLiteral("print")) && !ReadPrinter(line, parsed, error))
        return std::nullopt;
    if (line.IsSet(QStringLiteral("format"))) {
        const QString name = line.Value(QStringLiteral("format"));
        const std::optional<output::SheetFormat> format = output::ParseSheetFormat(name);
        if (!format) {
            error = QStringLiteral("unknown format '%1' (use %2)")
                        .arg(name, output::FormatNames().join(QStringLiteral(", ")));
            return std::nullopt;
        }
        parsed.format = *format;
    }
    // Every choice value is taken in any case, as the format and stock
    // names always were.
    if (line.IsSet(QStringLiteral("stock"))) {
        const QString name = line.Value(QStringLiteral("stock"));
        // Listing still checks the other options: a mistake is said, not
        // passed over.
        parsed.listStocks = IsChoice(name, "list");
        if (!parsed.listStocks)
            parsed.stock = page::FindStock(name);
        if (!parsed.listStocks && !parsed.stock) {
            error = page::UnknownStockMessage(name);
            return std::nullopt;
        }
    }
    // `error` is assigned on both paths. While listing, ProblemWithStockCategory decides (empty
    // when the category is accepted). Without --stock list the message is never empty, so e.g.
    // "--category mail" alone is a usage error.
    if (line.IsSet(QStringLiteral("category"))) {
        parsed.stockCategory = line.Value(QStringLiteral("category"));
        error = parsed.listStocks ? ProblemWithStockCategory(parsed.stockCategory)
                                  : QStringLiteral("--category chooses what --stock list lists: use it with --stock list");
        if (!error.isEmpty())
            return std::nullopt;
    }
    if (line.IsSet(QStringLiteral("design"))) {
        const QString name = line.Value(QStringLiteral("design"));
        parsed.listDesigns = IsChoice(name, "list");
        if (!parsed.listDesigns) {
            // FindDesign sets `error` itself on failure, so a bare return suffices here.
            const std::optional<design::CardDesign> found = design::FindDesign(name, &error);
            if (!found)
                return std::nullopt;
            parsed.design = design::RunDesign(*found);
        }
    }
    parsed.frontQr = line.IsSet(QStringLiteral("front-qr"));
    parsed.verbose = line.IsSet(QStringLiteral("verbose"));
    if (line.IsSet(QStringLiteral("from"))) {
        parsed.from = line.Value(QStringLiteral("from")).trimmed();
        // Any two letters pass as a country code without a lookup, e.g. "DE". Anything else, such
        // as "Germany", must be known to address::CountryCodeFor.
        const bool code = parsed.from.size() == 2 && parsed.from[0].isLetter() && parsed.from[1].isLetter();
        if (!code && address::CountryCodeFor(parsed.from).isEmpty()) {
            error = QStringLiteral("--from needs a country: a two-letter code such as DE or a country's name, not "
                                   "'%1'")
                        .arg(parsed.from);
            return std::nullopt;
        }
    }
    if (line.IsSet(QStringLiteral("offset"))) {
        const QString text = line.Value(QStringLiteral("offset"));
        // ParseOffset gives nothing for malformed text or values outside plus or minus
        // kMaxOffsetMm, which the message states.
        parsed.offset = batch::ParseOffset(text);
        if (!parsed.offset) {
            error = QStringLiteral("--offset needs X,Y in millimetres, each between -%1 and %1, not '%2'")
                        .arg(QString::number(batch::kMaxOffsetMm), text);
            return std::nullopt;
        }
    }
    if (line.IsSet(QStringLiteral("scale"))) {
        const QString text = line.Value(QStringLiteral("scale"));
        const std::optional<double> percent = batch::ParseScale(text);
        if (!percent) {
            error = QStringLiteral("--scale needs a percentage from %1 to %2, not '%3'")
                        .arg(QString::number(batch::kMinScalePercent), QString::number(batch::kMaxScalePercent), text);
            return std::nullopt;
        }
        parsed.scalePercent = percent;
    }
    // The stock the run will use, default included, for the --start range below.
    const page::Stock& stock = parsed.stock ? *parsed.stock : page::DefaultStock();
    parsed.outline = line.IsSet(QStringLiteral("outline"));
    parsed.cropMarks = line.IsSet(QStringLiteral("crop-marks"));
    if (line.IsSet(QStringLiteral("fill"))) {
        const QString fill = line.Value(QStringLiteral("fill"));
        // "same" changes nothing, since Same is the default; any other word than same or mixed is
        // refused.
        if (IsChoice(fill, "mixed")) {
            parsed.fill = batch::Fill::Mixed;
        } else if (!IsChoice(fill, "same")) {
            error = QStringLiteral("unknown fill '%1' (use same or mixed)").arg(fill);
            return std::nullopt;
        }
    }
    // Forced before --document is read, so "--fill mixed --document run" is accepted and "--fill
    // mixed --document file" is refused at the check below.
    if (parsed.fill == batch::Fill::Mixed)
        parsed.document = batch::Document::Run;
    if (line.IsSet(QStringLiteral("document"))) {
        const QString document = line.Value(QStringLiteral("document"));
        if (IsChoice(document, "contact")) {
            parsed.document = batch::Document::Contact;
        } else if (IsChoice(document, "file")) {
            parsed.document = batch::Document::File;
        } else if (IsChoice(document, "run")) {
            parsed.document = batch::Document::Run;
        } else {
            error = QStringLiteral("unknown document '%1' (use contact, file or run)").arg(document);
            return std::nullopt;
        }
        // --format was read earlier. With --print, --format cannot be given, so the format stays
        // BMP and --document is refused there as well.
        if (parsed.format != output::SheetFormat::Pdf) {
            error = QStringLiteral("--document gathers the pages of PDF documents: use it with --format pdf");
            return std::nullopt;
        }
        if (parsed.fill == batch::Fill::Mixed && parsed.document != batch::Document::Run) {
            error = QStringLiteral("--fill mixed makes one document for the run: --document %1 does not go with it")
                        .arg(document);
            return std::nullopt;
        }
    }
    // No print shop is also nothing, so failure is told by a non-empty `error`, not by the
    // optional.
    parsed.printShop = ReadPrintShopOptions(line, error);
    if (!error.isEmpty())
        return std::nullopt;
    // One document for the run, as mixed fill and a print shop's PDF write it.
    const bool oneOutput = parsed.printShop || parsed.fill == batch::Fill::Mixed
        || (parsed.format == output::SheetFormat::Pdf && parsed.document == batch::Document::Run);
    if (line.IsSet(QStringLiteral("start"))) {
        const QString text = line.Value(QStringLiteral("start"));
        bool ok = false;
        const int start = text.toInt(&ok);
        // E.g. with the six-card default sheet, "--start 6" is taken, while "--start 7", "0" or
        // "abc" are refused. letter-10 takes 1 to 10.
        if (!ok || start < 1 || start > stock.CardCount()) {
            error = QStringLiteral("--start %1 is not a card position of %2, which has %3 cards a page (1 to %3)")
                        .arg(text, stock.name, QString::number(stock.CardCount()));
            return std::nullopt;
        }
        parsed.start = start;
    }
    // output::IsNamePattern decides whether the value holds fields; a pattern is only checked
    // here, not passed through ProblemWithName.
    if (line.IsSet(QStringLiteral("name")) && output::IsNamePattern(line.Value(QStringLiteral("name")))) {
        parsed.namePattern = line.Value(QStringLiteral("name"));
        error = output::ProblemWithNamePattern(parsed.namePattern);
        // A pattern names each contact's output, so it only goes with per-contact outputs: fill
        // same and document contact.
        if (error.isEmpty() && (parsed.fill == batch::Fill::Mixed || parsed.document != batch::Document::Contact))
            error = QStringLiteral("--name with fields names the output of each contact; --fill mixed and "
                                   "--document file or run do not write one: give a plain name");
        if (!error.isEmpty())
            return std::nullopt;
    } else if (line.IsSet(QStringLiteral("name"))) {
        parsed.name = line.Value(QStringLiteral("name"));
        // A plain name needs one output for the run or a "-" among the paths, e.g. "--name cards
        // contacts/" alone is refused, while "--name cards -" names the sheets of standard input.
        if (!oneOutput && !line.Paths().contains(QLatin1String(batch::kStandardInputEntry))) {
            error = QStringLiteral("--name names the one output of --fill mixed or --document run, or the sheets of "
                                   "standard input (-); a name with fields, such as {name}, names each output");
            return std::nullopt;
        }
        error = ProblemWithName(parsed.name);
        if (!error.isEmpty())
            return std::nullopt;
    }
    // An empty filter when neither --select nor --match is given; a malformed list or blank term
    // gives nothing and `error`.
    std::optional<batch::ContactFilter> filter = ReadContactFilter(line, error);
    if (!filter)
        return std::nullopt;
    parsed.filter = std::move(*filter);
    // The vCard reader when --input is absent; nothing only for an unknown name.
    parsed.input = ReadInputOption(line, error);
    if (!parsed.input)
        return std::nullopt;
    if (line.IsSet(QStringLiteral("back"))) {
        const QString back = line.Value(QStringLiteral("back"));
        if (IsChoice(back, "qr")) {
            parsed.back = batch::BackSide::QrCode;
        } else if (IsChoice(back, "design")) {
            parsed.back = batch::BackSide::Design;
            // With no --design the built-in classic card is used, which has no back here, so
            // "--back design" needs a design file with a back.
            if (!parsed.design || !parsed.design->HasBack()) {
                error = QStringLiteral("--back design prints the design's own back, and the design %1 has none (a "
                                       "<back> in its file); use --back qr, or a design with a back")
                            .arg(parsed.design ? parsed.design->name : QLatin1String(design::kDefaultDesign));
                return std::nullopt;
            }
        } else {
            error = QStringLiteral("unknown back '%1' (use qr or design)").arg(back);
            return std::nullopt;
        }
    }
    if (line.IsSet(QStringLiteral("flip"))) {
        const QString flip = line.Value(QStringLiteral("flip"));
        // The value is checked before the --back requirement, so a bad word is reported first.
        if (!IsChoice(flip, "long") && !IsChoice(flip, "short")) {
            error = QStringLiteral("unknown flip '%1' (use long or short)").arg(flip);
            return std::nullopt;
        }
        if (parsed.back == batch::BackSide::None) {
            error = QStringLiteral("--flip says how back pages are printed: use it with --back");
            return std::nullopt;
        }
        // "long" leaves the default false.
        parsed.flipShortEdge = IsChoice(flip, "short");
    }
    if (line.IsSet(QStringLiteral("company"))) {
        // ReadCompany sets `error` on failure; the prefix is added here.
        std::optional<contacts::Contact> company = batch::ReadCompany(line.Value(QStringLiteral("company")), &error);
        if (!company) {
            error = QStringLiteral("--company: %1").arg(error);
            return std::nullopt;
        }
        parsed.company = std::make_shared<const contacts::Contact>(std::move(*company));
    }
    // The fallback is the default dpi. --jobs is only read when --dpi passed, so Error() holds the
    // message of whichever failed first.
    const std::optional<int> dpi = line.Number(QStringLiteral("dpi"), kMinDpi, kMaxDpi, parsed.dpi);
    const std::optional<int> jobs = dpi ? line.Number(QStringLiteral("jobs"), 1, batch::kMaxJobs, 0) : std::nullopt;
    if (!dpi || !jobs) {
        error = line.Error();
        return std::nullopt;
    }
    parsed.dpi = *dpi;
    parsed.jobs = *jobs;
    // The positional arguments in the order typed, options removed.
    parsed.paths = line.Paths();
    // Listing returns before the path and output checks, so "--stock list" needs no PATH.
    if (parsed.listStocks || parsed.listDesigns)
        return parsed;  // PATHs, -o and --beside play no part
    if (parsed.outputFolder && parsed.beside) {
        error = QStringLiteral("-o and --beside cannot be used together");
        return std::nullopt;
    }
    // A one-output run has no single source folder to write beside.
    if (oneOutput && parsed.beside) {
        error = QStringLiteral("%1 writes one output for all files: use -o, not --beside")
                    .arg(parsed.fill == batch::Fill::Mixed ? QStringLiteral("--fill mixed")
                                                           : QStringLiteral("--document run"));
        return std::nullopt;
    }
    if (parsed.paths.isEmpty()) {
        error = QStringLiteral("no contact file or folder given");
        return std::nullopt;
    }
    return parsed;
}

// Fixed text around the option list, which CommandLine builds from DeclareOptions' declarations.
QString ConvertHelp(const CommandLine& line)
{
    return QStringLiteral(
               "Usage: quorlin-cli convert [-o DIR | --beside] [--format FORMAT] [--dpi N] [--jobs N]\n"
               "                          [--stock NAME | --stock list [--category CATEGORY]]\n"
               "                          [--design NAME|FILE | --design list] [--front-qr]\n"
               "                          [--from COUNTRY] [--verbose]\n"
               "                          [--offset X,Y] [--scale P]\n"
               "                          [--fill same|mixed] [--document contact|file|run]\n"
               "                          [--start N] [--name BASE]\n"
               "                          [--outline] [--crop-marks] [--back qr] [--select LIST]\n"
               "                          [--print-shop [--bleed LENGTH] [--card WxH] [--pdfx [--icc FILE]]]\n"
               "                          [--match TEXT]... [--input vcard|csv] [--user USER]\n"
               "                          [--ca-file FILE] [--quiet] PATH...\n"
               "       quorlin-cli convert --print PRINTER [--stock NAME] [other options] PATH...\n"
               "\n"
               "Turns every contact of the vCard and CSV files into a sheet of six business\n"
               "cards, written as a 24-bit BMP named after its source (card.vcf gives\n"
               "card.bmp; a file with several contacts gives card-1.bmp, card-2.bmp, ...).\n"
               "A file named *.csv is read as CSV (a header row, then a contact per row;\n"
               "README.md lists the columns read), any other file as a vCard. A PATH that\n"
               "is a folder is scanned with its sub-folders for \".vcf\", \".vcard\" and\n"
               "\".csv\" files, leaving out names that start with \"~\" and hidden files. A\n"
               "PATH of \"-\" reads one vCard file (or with --input csv one CSV file) from\n"
               "standard input; its sheets are named stdin.bmp (or after --name).\n"
               "A PATH that is an https:// URL reads a CardDAV address book (or every address\n"
               "book of the account it names); its sheets are named after the address book\n"
               "(https://host/dav/work/ gives work-1.bmp, ...) in the output folder. The user\n"
               "name comes from the URL (https://USER@host/...) or --user, the password from\n"
               "QUORLIN_PASSWORD or, on a terminal, a prompt. Certificates are verified\n"
               "(--ca-file adds an authority); plain http:// is taken only for localhost.\n"
               "A PATH of \"thunderbird:\" reads every Thunderbird address book of the user's\n"
               "profiles (but the collected addresses), \"thunderbird:NAME\" the books of that\n"
               "name; their sheets are named thunderbird-1.bmp or NAME-1.bmp, ...\n"
               "A PATH that is an ldap:// or ldaps:// URL (ldap://host/BASE?attributes?scope?\n"
               "filter) reads the people of an LDAP directory, bound as --user (a DN) with the\n"
               "password given as for address books; TLS as ldaps:// or StartTLS (plain only\n"
               "to localhost), referrals never followed.\n"
               "\n"
               "For printing, --format png writes 24-bit PNG sheets with their resolution\n"
               "recorded (use --dpi 300), and --format pdf one PDF page per contact, true to\n"
               "size (7.5 x 6.59 in), with the cards' text as searchable text and photos kept\n"
               "at 300 dpi (or --dpi, when higher). At any resolution a sheet is the 96-dpi\n"
               "design scaled. --document file gathers the pages into one PDF per vCard\n"
               "file (named after it), --document run into one PDF for the run (named after\n"
               "the first file, or --name); their outline (bookmarks) lists each page's\n"
               "contacts by name.\n"
               "\n"
               "Business-card stock: --stock letter-10 or a4-10 puts ten cards on a Letter or\n"
               "A4 page, each card the design fitted into the stock's 3.5 x 2 in or 85 x 54 mm\n"
               "card (see --stock list). Any stock of the label designer's template database\n"
               "(package glabels-data) is chosen by brand and part, \"Avery 8371\" or\n"
               "avery-8371; your own stock files of the same form go in\n"
               "~/.local/share/quorlin/stocks. --stock list lists the business-card stocks,\n"
               "--category mail (label, all, ...) the others.\n"
               "\n"
               "--fill mixed puts consecutive contacts side by side: with --format pdf one\n"
               "document for the whole run (named after the first file, or --name), else one\n"
               "numbered picture per page (BASE-0001.png, ...). --start N leaves the first\n"
               "N-1 cards of the first page empty, for a part-used sheet.\n"
               "--back qr follows each page with its back: on the back of every card a QR\n"
               "code of its contact, placed for printing on both sides (long-edge flip).\n"
               "\n"
               "Print shops: --print-shop writes one PDF for the run with a page per card\n"
               "face, each the card with its bleed on every side (--bleed, default 3mm; mm,\n"
               "in or pt), the card marked as the page's TrimBox and the card with its bleed\n"
               "as its BleedBox, each back page after its front (--back qr). The card is the\n"
               "design's own size or --card WxH (85x55, 3.5x2in). --crop-marks puts marks\n"
               "outside the bleed. --pdfx converts the PDF to CMYK PDF/X-3 with Ghostscript\n"
               "(gs), the output intent --icc FILE or Ghostscript's CMYK profile; its time is\n"
               "said apart.\n"
               "\n"
               "Printing: --print PRINTER sends the run to a print queue (as lpstat names\n"
               "it; 'default' is the default printer) as one document instead of writing\n"
               "files: stock on its own paper at 100 %, the six-card sheet centred on the\n"
               "printer's default paper. Every other option applies; -o, --beside, --format\n"
               "and --name do not go with it.\n"
               "\n"
               "Choosing contacts: --select 1,4,7-9 converts the contacts at those positions,\n"
               "counted across the run's files in order (quorlin-cli inspect --list shows\n"
               "them); --match TEXT those whose name, organisation or e-mail holds TEXT,\n"
               "ignoring case and accents (repeat it: any match counts). Given both, a\n"
               "contact must satisfy both. A selection that chooses nothing, or positions\n"
               "past the last contact, is an error (exit 1); the others are converted.\n"
               "--name with fields names each output after its contact: {name}, {org},\n"
               "{file} (the source's base name), {n} (the contact's number in its file),\n"
               "{page} (the output's number in the run); \"/\", control characters and\n"
               "leading dots become \"_\".\n"
               "\n"
               "Options:\n")
        + line.OptionList()
        + QStringLiteral(
               "\n"
               "An existing file of the same name is replaced; two sheets of one run never\n"
               "replace each other, back pages included (the later one gets \" (2)\" before\n"
               "\".bmp\"). Errors are printed as they happen, on standard error; the run\n"
               "goes on. --jobs N is lowered, with a word on standard error, to the cores\n"
               "and to what the free memory holds at the resolution asked for.\n"
               "\n"
               "Exit status: 0 when every file was converted without error, 1 when any\n"
               "file reported an error or --select and --match chose nothing or named\n"
               "positions past the last contact, 2 for a usage error (unknown option,\n"
               "format or stock, --dpi out of range, --start beyond the page, --fill\n"
               "mixed or --document run with --beside, --document without PDF, a --name that is blank, hidden or holds control characters,\n"
               "a malformed --select list, an empty --match, an unknown --name field,\n"
               "output folder that cannot be made or takes no files, an address book whose\n"
               "password cannot be had, a --ca-file that cannot be read, --print with an\n"
               "unknown printer or with -o, --beside, --format or --name, --bleed outside\n"
               "0 to 10 mm, a --card size not taken, --pdfx without Ghostscript or with an\n"
               "--icc profile that is not a CMYK output profile).\n"
               "\n"
               "Example:\n"
               "  quorlin-cli convert -o ~/cards --jobs 2 contacts/ extra/john.vcf\n"
               "  quorlin-cli convert -o ~/print --stock letter-10 --fill mixed --format pdf contacts/\n"
               "  quorlin-cli convert --format pdf --document file --match acme contacts/\n");
}

// What a run writes, as the summary counts it.
struct Unit {
    // Singular word, used when the count is 1.
    const char* one;   // "sheet"
    const char* many;  // "sheets"
};

// "1 sheet", "2 sheets", "0 sheets".
QString Count(qint64 n, const char* one, const char* many)
{
    // Only exactly 1 takes the singular: 0 and 2 take the plural.
    return QString::number(n) + u' ' + QLatin1String(n == 1 ? one : many);
}

// Prints what the batch reports: errors as they come, a live progress line
// on a terminal, nothing for the closing "Done." (the summary says it).
// Names and texts from the data are printed with their control characters
// escaped (report::EscapeControls): a vCard or a file name must not retitle
// or clear the terminal.
class ConsoleObserver final : public batch::BatchObserver {
public:
    // The clock starts here, so the rate in the progress line counts from the observer's creation.
    ConsoleObserver(CliStreams& io, int total, bool showProgress, Unit unit)
        : m_io(io), m_total(total), m_showProgress(showProgress), m_unit(unit)
    {
        m_clock.start();
    }

    void ErrorReportAt(const QString& source, int contact, const QString& prefix, const QString& description,
                       int line) override
    {
        // The progress line is erased first, so the error starts on a clean line instead of being
        // appended to the redrawn one.
        ClearProgressLine();
        PrintErrorReport(m_io.err, description, Where(source, contact), prefix, line);
    }

    // Warnings go to standard error but leave the exit status alone: the
    // sheet was made.
    void WarningAt(const QString& source, int contact, const QString& text) override
    {
        ClearProgressLine();
        m_io.err << "quorlin-cli: warning: " << report::EscapeControls(Where(source, contact)) << ": "
                 << report::EscapeControls(text) << "\n";
        m_io.err.flush();
    }

    // Every notice but Done is printed as a plain message.
    void Notify(batch::Notice notice, const QString& text) override
    {
        // The summary line says the run is done.
        if (notice != batch::Notice::Done)
            PlainMessage(text);
    }

    void PlainMessage(const QString& text) override
    {
        ClearProgressLine();
        m_io.err << "quorlin-cli: " << report::EscapeControls(text, report::LineBreaks::Keep) << "\n";
        m_io.err.flush();
    }

    // m_sheets counts every output reported, repeats included, while m_outputs keeps each path
    // once, in first-seen order (a linear search per output).
    void EntryFinished(const batch::EntryResult& result) override
    {
        ++m_finished;
        m_sheets += static_cast<int>(result.outputs.size());
        for (const QString& output : result.outputs) {
            if (!m_outputs.contains(output))
                m_outputs.append(output);
        }
        // Drawn for the first finished entry (m_lastDraw still -1), for the last one, and
        // otherwise at most every kProgressIntervalMs. E.g. entries finishing at 30, 80 and 140 ms
        // draw at 30 and 140.
        if (m_showProgress && (m_finished == m_total || m_lastDraw < 0
                               || m_clock.elapsed() - m_lastDraw >= kProgressIntervalMs))
            DrawProgressLine(result.source);
    }

    void Finish() { ClearProgressLine(); }
    // Every output written, in the order they were.
    const QStringList& Outputs() const { return m_outputs; }

private:
    // "card.vcf, contact 2", or the file alone for what concerns all of it.
    static QString Where(const QString& source, int contact)
    {
        // A contact number of 0 or less means the report concerns the whole source.
        return contact > 0 ? QStringLiteral("%1, contact %2").arg(source, QString::number(contact)) : source;
    }

    void DrawProgressLine(const QString& source)
    {
        m_lastDraw = m_clock.elapsed();
        const double seconds = m_lastDraw / 1000.0;
        // Truncated, e.g. 2 of 3 gives 66%. With no total, 100% is shown.
        const int percent = m_total > 0 ? static_cast<int>(100.0 * m_finished / m_total) : 100;
        // Outputs per second with no decimals; "-" at 0 ms, where the rate has no divisor.
        const QString rate = seconds > 0 ? QString::number(m_sheets / seconds, 'f', 0) : QStringLiteral("-");
        // "\r" returns to the line's start and "\x1b[K" erases what a longer earlier line left
        // after it; only the source's file name is shown.
        m_io.err << "\r[" << m_finished << "/" << m_total << "] " << percent << "% " << rate << " " << m_unit.many
                 << "/s  " << report::EscapeControls(paths::GetFileName(source)) << "\x1b[K";
        m_io.err.flush();
        m_lineShown = true;
    }

    void ClearProgressLine()
    {
        if (!m_lineShown)
            return;
        // The same carriage return and erase sequence, leaving the cursor at the start of an empty
        // line.
        m_io.err << "\r\x1b[K";
        m_io.err.flush();
        m_lineShown = false;
    }

    CliStreams& m_io;
    int m_total;
    bool m_showProgress;
    Unit m_unit;
    QElapsedTimer m_clock;
    // -1 means not drawn yet, which forces the first draw.
    qint64 m_lastDraw = -1;
    bool m_lineShown = false;
    int m_finished = 0;
    int m_sheets = 0;
    QStringList m_outputs;
};

// Why the output folder cannot take the sheets, for a usage error; empty
// when it can. Said before anything runs, as the desktop program does,
// instead of once for every sheet. A folder that is not there is made,
// with the folders it is in (as mkdir -p makes them).
QString ProblemWithOutputFolder(const QString& folder)
{
    // An existing file that is not a folder cannot be turned into one.
    if (paths::FileExists(folder) && !paths::IsFolder(folder))
        return QStringLiteral("output folder is not a folder: ") + folder;
    // mkpath makes the missing parent folders too; an existing folder skips it.
    if (!paths::IsFolder(folder) && !QDir().mkpath(folder))
        return QStringLiteral("output folder cannot be made: ") + folder;
    // A folder may exist and still refuse files, e.g. for lack of permission, so creating a file
    // there is tried as well.
    const QString reason = paths::ProblemCreatingFilesIn(folder);
    if (!reason.isEmpty())
        return QStringLiteral("output folder cannot be written to: %1 (creating a file there fails: %2)")
            .arg(folder, reason);
    return QString();
}

// How many jobs the run takes (batch::ChooseJobs); says what it did when
// that is fewer than asked for, unless `quiet`.
int ChooseJobs(const batch::BatchOptions& options, int asked, bool quiet, CliStreams& io)
{
    // Test hooks in CliStreams override the core count (when above 0) and the free memory (when 0
    // or more). The core count is at least 1.
    const int cores = std::max(1, io.cores > 0 ? io.cores : QThread::idealThreadCount());
    const qint64 available = io.availableMemory >= 0 ? io.availableMemory : batch::AvailableMemoryBytes();
    const batch::JobChoice choice = batch::ChooseJobs(options, asked, cores, available);
    // --quiet hides only the explanation; the lowered count still applies.
    if (!choice.why.isEmpty() && !quiet) {
        io.err << "quorlin-cli: " << choice.why << "\n";
        io.err.flush();
    }
    return choice.jobs;
}

// Converts the print shop's PDFs of `outputs` to PDF/X with Ghostscript,
// saying Ghostscript's time apart from the run's. False when one failed
// (said, with the PDF left as it was).
bool MakePdfX(const PrintShopArguments& shop, const QStringList& outputs, bool quiet, CliStreams& io)
{
    // Every PDF is tried even after a failure, and one failure makes the result false.
    bool ok = true;
    for (const QString& pdf : outputs) {
        const output::PdfXResult result =
            output::ConvertToPdfX(pdf, shop.iccProfile, shop.ghostscript, paths::GetFileName(pdf));
        if (!result.ok) {
            io.err << "quorlin-cli: " << report::EscapeControls(result.error)
                   << " (the PDF is left as written, not PDF/X)\n";
            io.err.flush();
            ok = false;
        } else if (!quiet) {
            io.out << "PDF/X-3: " << report::EscapeControls(paths::GetFileName(pdf)) << " converted by Ghostscript in "
                   << QString::number(result.milliseconds / 1000.0, 'f', 2) << " s.\n";
            io.out.flush();
        }
    }
    return ok;
}

}  // namespace

// Steps in order: parse, warn about stock files, report usage errors, then help, then lists, then
// the run. Output options are only set up once the listing cases have returned.
int RunConvert(const QStringList& arguments, CliStreams& io)
{
    CommandLine line;
    DeclareOptions(line);
    QString error;
    std::optional<ConvertArguments> parsed;
    // A Parse error and a ReadArguments error end in the same usage message below.
    if (line.Parse(arguments))
        parsed = ReadArguments(line, error);
    else
        error = line.Error();
    // A stock beyond the built-in ones was looked for: what kept a stock
    // file from being read is said, before the stock is used or found
    // missing.
    const QString stockName = line.IsSet(QStringLiteral("stock")) ? line.Value(QStringLiteral("stock")) : QString();
    const bool listing = IsChoice(stockName, "list");
    // A built-in stock name, matched in any case, needs no stock files, so no warnings. "list" is
    // no built-in name, so listing warns, with `listing` set.
    if (!stockName.isEmpty() && !page::StockNames().contains(stockName, Qt::CaseInsensitive))
        WarnAboutStockFiles(io.err, listing, line.IsSet(QStringLiteral("verbose")));
    if (!parsed) {
        io.err << "quorlin-cli convert: " << report::EscapeControls(error) << "\n"
               << "Run 'quorlin-cli convert --help' for the options.\n";
        io.err.flush();
        return kExitUsage;
    }
    if (parsed->help) {
        io.out << ConvertHelp(line);
        io.out.flush();
        return kExitOk;
    }
    // --from holds for this run only (a caller may run several).
    struct HomeCountryScope {
        explicit HomeCountryScope(const QString& country) : before(address::HomeCountry())
        {
            if (!country.isEmpty())
                address::SetHomeCountry(country);
        }
        ~HomeCountryScope() { address::SetHomeCountry(before); }
        QString before;
    } homeCountry(parsed->from);
    if (parsed->listStocks) {
        WriteStockList(io.out, parsed->stockCategory);
        return kExitOk;
    }

    if (parsed->listDesigns) {
        PrintDesignList(io);
        return kExitOk;
    }

    batch::BatchOptions options;
    // --beside writes next to each source; otherwise -o's folder, or the current folder when -o is
    // absent.
    options.destination = parsed->beside
        ? output::Destination::BesideSource()
        : output::Destination::IntoFolder(parsed->outputFolder.value_or(QDir::currentPath()));
    options.format = parsed->format;
    options.dpi = parsed->dpi;
    options.stock = parsed->stock;
    options.pageStyle.outline = parsed->outline;
    options.pageStyle.cropMarks = parsed->cropMarks;
    options.pageStyle.design = parsed->design;
    // The calibration the desktop program keeps, unless the command line
    // gives its own.
    {
        // The store is only needed while reading; the calibration is then overridden field by
        // field, e.g. --offset 1,2 keeps the stored scale.
        const settings::SettingsStore store;
        options.calibration = batch::ReadCalibration(store);
    }
    if (parsed->offset) {
        options.calibration.offsetX = parsed->offset->x();
        options.calibration.offsetY = parsed->offset->y();
    }
    if (parsed->scalePercent)
        options.calibration.scalePercent = *parsed->scalePercent;
    options.pageStyle.frontQr = parsed->frontQr;
    options.fill = parsed->fill;
    options.startPosition = parsed->start;
    options.outputName = parsed->name;
    options.namePattern = parsed->namePattern;
    options.document = parsed->document;
    options.filter = parsed->filter;
    options.standardInputFormat = parsed->input->name;
    options.back = parsed->back;
    options.pageStyle.flipShortEdge = parsed->flipShortEdge;
    options.company = parsed->company;
    // --print-shop: one card a page, the page the card and its bleed.
    std::optional<page::Stock> printShopPage;
    if (parsed->printShop) {
        const batch::PrintShopRequest& request = parsed->printShop->request;
        printShopPage = page::PrintShopPage(batch::PrintShopCardSize(options, request), request.bleedMm,
                                            request.cropMarks);
        // SetUpPrintShop adjusts `options` for the page built here from the card size, bleed and
        // crop marks.
        batch::SetUpPrintShop(options, *printShopPage, request);
    }
    // --print: the run is one document on the printer, on its paper.
    std::optional<QPrinter> printer;
    if (!parsed->printer.isEmpty()) {
        // options.printer points into this optional, which lives until RunConvert returns and so
        // outlives the run.
        printer.emplace(QPrinter::HighResolution);
        batch::PrepareNamedPrinter(*printer, parsed->printer, parsed->stock ? *parsed->stock : page::DefaultStock());
        options.printer = &*printer;
        options.printerName = parsed->printer;
    }
    // The folder is only checked, and made, when files go into a folder: not for --beside and not
    // when printing.
    if (!options.printer && !options.destination.IsBesideSource()) {
        const QString problem = ProblemWithOutputFolder(options.destination.folder);
        if (!problem.isEmpty()) {
            io.err << "quorlin-cli convert: " << report::EscapeControls(problem) << "\n";
            io.err.flush();
            return kExitUsage;
        }
    }
    {
        // May edit parsed->paths, removing passwords from URLs, so the loop below and every
        // message see them without.
        const std::optional<carddav::Access> access = ReadAddressBookAccess(line, parsed->paths, io, error);
        if (!access) {
            io.err << "quorlin-cli convert: " << report::EscapeControls(error) << "\n";
            io.err.flush();
            return kExitUsage;
        }
        options.addressBooks = *access;
    }
    // Chosen last, as it takes the finished options into account.
    options.jobs = ChooseJobs(options, parsed->jobs, parsed->quiet, io);

    // Inputs that give no file to convert: each is said here, and fails the
    // run, but the others are converted.
    bool inputFailed = false;
    bool inputRead = false;  // standard input, which is read once for every "-"
    bool inputUnreadable = false;
    int unopenable = 0;
    // Counts each name that could not be decoded; the count turns the run's exit status into
    // failure and is summarised at the end.
    const auto leaveOut = [&](const QString& shown) {
        ++unopenable;
        io.err << "quorlin-cli: left out \"" << report::EscapeControls(shown) << "\": " << kUnopenableName << "\n";
        io.err.flush();
    };
    paths::ScanOptions scan;
    for (const QString& path : parsed->paths) {
        // Rebound for each path so that folder scan errors name the PATH they came from.
        scan.reporter = [&io, &path](const QString& prefix, const QString& description, int line) {
            PrintErrorReport(io.err, description, path, prefix, line);
        };
        // Arguments that were not valid UTF-8 map to a shown form; they are left out, not opened.
        if (io.undecodableArguments.contains(path)) {
            leaveOut(io.undecodableArguments.value(path));
        } else if (path == QLatin1String(batch::kStandardInputEntry)) {
            if (!inputRead) {
                inputRead = true;
                QString readError;
                options.standardInput = ReadStandardInput(io, &readError);
                // --name replaces the stdin name of standard input's outputs.
                if (!parsed->name.isEmpty())
                    options.standardInputName = parsed->name;
                if (!readError.isEmpty()) {
                    io.err << "quorlin-cli: " << report::EscapeControls(readError) << "\n";
                    io.err.flush();
                    inputUnreadable = inputFailed = true;
                }
            }
            // Each readable "-" is appended, so "- -" lists standard input twice; after a failed
            // read none is.
            if (!inputUnreadable)
                options.files.append(path);
        } else if (paths::IsFolder(path)) {
            // Unreadable names found in the tree are left out one by one; the readable files are
            // still converted.
            paths::TreeFiles tree = contacts::ContactFilesInTree(path, scan);
            for (const QString& name : tree.unreadableNames)
                leaveOut(name);
            // A folder that gives neither files nor unreadable names fails the run, but the other
            // paths go on.
            if (tree.files.isEmpty() && tree.unreadableNames.isEmpty()) {
                io.err << "quorlin-cli: the folder " << report::EscapeControls(path)
                       << " holds no contact file (" << contacts::FilePatterns().join(QStringLiteral(", "))
                       << "; its sub-folders included)\n";
                io.err.flush();
                inputFailed = true;
            }
            options.files.append(tree.files);
        } else {
            // Files, URLs and "thunderbird:" entries are passed on as typed; the batch decides how
            // to read each.
            options.files.append(path);
        }
    }
    // Each input that gave nothing has been named above.
    if (options.files.isEmpty())
        return kExitFailure;

    // A run onto card stock (or mixed) writes pages; the plain run writes sheets.
    const Unit unit = batch::UsesStockRun(options) ? Unit{"page", "pages"} : Unit{"sheet", "sheets"};
    batch::BatchConverter converter;
    // The total is the number of entries, repeats of "-" included. The progress line is shown only
    // when standard error is a terminal and --quiet is absent.
    ConsoleObserver observer(io, static_cast<int>(options.files.size()),
                             io.errIsTerminal && !parsed->quiet, unit);
    const batch::BatchSummary summary =
        printer ? batch::PrintRun(*printer, options, observer) : converter.Run(options, observer);
    // Erases the progress line so the messages and summary that follow start on a clean line.
    observer.Finish();
    // A run the batch refused is a usage error, with no summary.
    if (summary.refused)
        return kExitUsage;
    bool pdfxFailed = false;
    // Converts the observer's outputs, which are every file the run wrote; skipped when the run
    // was cancelled.
    if (parsed->printShop && parsed->printShop->pdfx && !summary.cancelled)
        pdfxFailed = !MakePdfX(*parsed->printShop, observer.Outputs(), parsed->quiet, io);
    // A selection that chose nothing, or positions the run does not have,
    // are said, not passed over.
    const QStringList filterProblems = summary.cancelled
        ? QStringList()
        : FilterProblems(options.filter, summary.contactsRead, summary.contactsSelected);
    for (const QString& problem : filterProblems)
        io.err << "quorlin-cli: " << report::EscapeControls(problem) << "\n";
    io.err.flush();
    if (unopenable > 0 && !parsed->quiet)
        io.out << Count(unopenable, "file", "files") << " left out: name not valid UTF-8.\n";
    if (!parsed->quiet) {
        // E.g. "Converted 3 of 4 files (3 sheets), 1 failed, in 0.52 s (6 sheets/s)."
        io.out << (printer ? "Printed " : "Converted ") << summary.converted << " of "
               << Count(summary.entries, "file", "files") << " (" << Count(summary.sheets, unit.one, unit.many);
        if (printer)
            io.out << " to " << report::EscapeControls(options.printerName);
        if (!options.filter.IsEmpty())
            io.out << ", " << summary.contactsSelected << " of " << Count(summary.contactsRead, "contact", "contacts")
                   << " chosen";
        io.out << "), " << summary.failed << " failed, in "
               << QString::number(summary.seconds, 'f', 2) << " s";
        // The rate is left out at 0 s, which would divide by zero.
        if (summary.seconds > 0)
            io.out << " (" << QString::number(summary.sheets / summary.seconds, 'f', 0) << " " << unit.many << "/s)";
        io.out << ".\n";
        io.out.flush();
    }
    // Any failed entry, left-out name, failed input, cancellation, filter problem or PDF/X failure
    // gives kExitFailure.
    return summary.failed == 0 && unopenable == 0 && !inputFailed && !summary.cancelled && filterProblems.isEmpty()
            && !pdfxFailed
        ? kExitOk
        : kExitFailure;
}

}  // namespace cli
