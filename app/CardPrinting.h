#pragma once

#include "batch/BatchConverter.h"
#include "batch/Printing.h"
#include "batch/PrintShop.h"
#include "page/PageComposer.h"
#include "page/Stock.h"

#include <QStringList>

#include <functional>
#include <optional>

class QPainter;
class QPrinter;
class QWidget;

// Printing cards from the desktop program: the listed contacts on the
// chosen card stock at their true size (never "fit to page"), with the print
// calibration from the settings applied, and a calibration test page with
// rulers. MainWindow's "Print..." and "Print Calibration..." actions are
// defined here too, beside the printing they drive.
namespace app {

// What "Export for Print Shop..." makes: the PDF written, the page's bleed,
// the card's size and crop marks, and whether it is converted to PDF/X.
struct PrintShopChoice {
    QString path;
    batch::PrintShopRequest request;
    bool pdfx = false;
};

// The print dialogs. The program uses QtPrintChooser; tests put in answers
// of their own (for instance a PDF file as the printer), so nothing ever
// waits on a real dialog.
class PrintChooser {
public:
    virtual ~PrintChooser() = default;
    // The print dialog for `printer`, prepared for the stock; false when
    // cancelled.
    virtual bool ChoosePrinter(QWidget* owner, QPrinter& printer) = 0;
    // The calibration dialog, starting at `current`. `printTestPage` prints
    // the test page with the values being edited. Returns the values to
    // keep, or nothing when cancelled.
    virtual std::optional<output::Calibration> ChooseCalibration(
        QWidget* owner, const output::Calibration& current,
        const std::function<void(const output::Calibration&)>& printTestPage) = 0;
    // The print shop's dialog (bleed, card size, crop marks, PDF/X), then
    // where to save, starting at `suggested`; nothing when cancelled.
    // Qt's dialogs unless a chooser answers otherwise.
    virtual std::optional<PrintShopChoice> ChoosePrintShopExport(QWidget* owner, const PrintShopChoice& suggested);
};

// QPrintDialog and a small dialog of spin boxes.
class QtPrintChooser final : public PrintChooser {
public:
    bool ChoosePrinter(QWidget* owner, QPrinter& printer) override;
    std::optional<output::Calibration> ChooseCalibration(
        QWidget* owner, const output::Calibration& current,
        const std::function<void(const output::Calibration&)>& printTestPage) override;
};

// Preparing a printer for a stock (PreparePrinter) and the documents' names
// live in the engine (batch/Printing.h), where the command line prints too.
using batch::kCalibrationDocumentName;
using batch::kCardsDocumentName;
using batch::PreparePrinter;

// Gathers what a batch run for the desktop's print actions reports: each
// problem as "<file>: <reason>" ("<file>, contact N: <reason>"), and the
// outputs written.
class ProblemObserver final : public batch::BatchObserver {
public:
    void ErrorReportAt(const QString& source, int contact, const QString& prefix, const QString& description,
                       int line) override;
    void PlainMessage(const QString&) override {}
    void EntryFinished(const batch::EntryResult& result) override;

    QStringList problems;
    QStringList outputs;
};

struct PrintResult {
    int pages = 0;
    // "<file>: <reason>" for each file or contact not printed as it is.
    QStringList problems;
    bool started = true;  // false when the printer could not be opened
};

// Prints the run `options` describe (files, stock, design, fill, start
// position, backs, the contacts chosen, outline, crop marks, calibration)
// as convert would make it, one document on `printer`; format, destination
// and names play no part. Each file or contact that cannot be printed as it
// is (a file that cannot be read, a photo that cannot be decoded) is listed
// in the result; everything else is printed.
PrintResult PrintCards(QPrinter& printer, const batch::BatchOptions& options);
// Prints every contact of `files` that `filter` accepts (positions count
// every contact across the files, as a batch counts them), one page each,
// the contact on every card of the stock (as a converted sheet shows it),
// with `style` (outline, crop marks, calibration). A file that cannot be
// read, or a photo that cannot be decoded, is listed in the result;
// everything else is printed.
PrintResult PrintCards(QPrinter& printer, const QStringList& files, const page::Stock& stock,
                       const page::PageStyle& style, const batch::ContactFilter& filter = {});

// The calibration test page for `stock`: millimetre rulers along the top and
// left edges, a cross 20 mm from both edges, a 100 mm line each way, and the
// stock's card outlines, all through `calibration`, with what to measure.
// The painter's origin is the paper's top-left corner, its units device
// pixels.
void PaintCalibrationPage(QPainter& painter, const page::Stock& stock, const output::Calibration& calibration);
// Where the test page's text goes on `stock` (millimetres on the page,
// before calibration): inside the first card that neither the rulers nor
// the cross and its lines touch, clear of the card's outline. The text is
// made as large as fits, up to 4 mm.
QRectF CalibrationTextBox(const page::Stock& stock);
bool PrintCalibrationPage(QPrinter& printer, const page::Stock& stock, const output::Calibration& calibration);

}  // namespace app
