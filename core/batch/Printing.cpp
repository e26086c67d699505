#include "Printing.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

namespace batch {
namespace {

// The stock's paper, portrait, the whole sheet as the page; the six-card
// sheet keeps the paper the printer has.
void SetStockPaper(QPrinter& printer, const page::Stock& stock)
{
    if (!stock.screenSheet)
        printer.setPageSize(stock.PageSize());
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

void PreparePrinter(QPrinter& printer, const page::Stock& stock, const char* documentName)
{
    SetStockPaper(printer, stock);
    printer.setDocName(QString::fromLatin1(documentName));
    printer.setCreator(QStringLiteral("Quorlin %1").arg(QStringLiteral(QUORLIN_VERSION)));
}

QStringList PrinterNames()
{
    return QPrinterInfo::availablePrinterNames();
}

std::optional<QString> FindPrinter(const QString& choice, QString* error)
{
    const QStringList names = PrinterNames();
    const auto fail = [&](const QString& why) -> std::optional<QString> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (names.isEmpty())
        return fail(QStringLiteral("there are no printers here to print to"));
    const QString listed = names.join(QStringLiteral(", "));
    if (choice.compare(QLatin1String(kDefaultPrinterChoice), Qt::CaseInsensitive) == 0) {
        const QString name = QPrinterInfo::defaultPrinterName();
        if (name.isEmpty())
            return fail(QStringLiteral("there is no default printer: name one of %1").arg(listed));
        return name;
    }
    if (names.contains(choice))
        return choice;
    // Print queues are told apart without regard to case (CUPS's are).
    for (const QString& name : names) {
        if (name.compare(choice, Qt::CaseInsensitive) == 0)
            return name;
    }
    return fail(QStringLiteral("unknown printer '%1' (use %2, or '%3')")
                    .arg(choice, listed, QLatin1String(kDefaultPrinterChoice)));
}

void PrepareNamedPrinter(QPrinter& printer, const QString& name, const page::Stock& stock)
{
    // Naming the printer first: a printer takes only its own paper sizes,
    // and choosing one keeps the paper set before only where it can.
    printer.setPrinterName(name);
    if (stock.screenSheet) {
        const QPageSize paper = QPrinterInfo::printerInfo(name).defaultPageSize();
        if (paper.isValid())
            printer.setPageSize(paper);
    }
    PreparePrinter(printer, stock);
}

void RequestBothSides(QPrinter& printer, bool backs)
{
    if (!backs || printer.duplex() == QPrinter::DuplexShortSide)
        return;
    printer.setDuplex(QPrinter::DuplexLongSide);
}

BatchSummary PrintRun(QPrinter& printer, const BatchOptions& options, BatchObserver& observer)
{
    BatchOptions run = options;
    // The stock's paper and the whole paper as the page, whatever a print
    // dialog left set (it puts in the paper it offers first, the printer's
    // default), and both sides for a run with backs.
    SetStockPaper(printer, options.stock ? *options.stock : page::DefaultStock());
    RequestBothSides(printer, options.back != BackSide::None);
    run.printer = &printer;
    run.printerName = printer.printerName().isEmpty() ? printer.outputFileName() : printer.printerName();
    BatchConverter converter;
    return converter.Run(run, observer);
}

}  // namespace batch
