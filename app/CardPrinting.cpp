/*
 * Drives printing from the desktop window: the print and calibration dialogs, printing a batch
 * onto a QPrinter, and drawing the calibration test page. The print action gathers options with
 * OptionsToPrint and lets the active PrintChooser set up the printer. It then runs PrintCards,
 * which hands the batch to batch::PrintRun with a ProblemObserver that collects each file's
 * problems for one message at the end. The calibration dialog edits offsets and scale, can print a
 * test page with the values being edited, and returns what to store in the settings. The test page
 * is drawn in millimetres after the calibration transform, so the paper shows the correction in
 * effect.
 */
#include "CardPrinting.h"

#include "MainWindow.h"
#include "FileListView.h"
#include "OutputChoices.h"

#include "batch/BatchConverter.h"
#include "batch/Placement.h"
#include "contacts/ContactSource.h"
#include "paths/PathHelpers.h"
#include "report/Messages.h"
#include "settings/SettingsStore.h"
#include "vcard/VCardReader.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace app {
namespace {

// Tick lengths in millimetres, chosen in PaintCalibrationPage by position: 30 gets 5, 35 gets 3.5,
// 31 gets 2.
constexpr double kRulerMajor = 5;    // mm: tick every 10 mm
constexpr double kRulerMiddle = 3.5;  // every 5 mm
constexpr double kRulerMinor = 2;    // every mm
constexpr double kCrossAt = 20;      // mm from the top and left edges
constexpr double kCrossArm = 4;
// The length the user measures; the help text turns a measurement m into the scale 100 x 100 / m.
constexpr double kMeasuredLength = 100;
constexpr double kLineOffset = 10;   // the long lines, from the cross
// Depth of the top and left ruler bands, numbers included; text is kept out of them.
constexpr double kRulerRoom = 12;    // the rulers with their numbers
constexpr double kTextMargin = 4;    // between the text and its card's outline
// Font pixel sizes are whole, so text sizes are counted on a grid ten times finer than a
// millimetre: 40 steps is 4 mm, 15 is 1.5 mm.
constexpr int kTextSteps = 10;       // text sizes are worked out in 0.1 mm
constexpr int kLargestText = 40;     // 4 mm
constexpr int kSmallestText = 15;

// The test page's rulers, cross and long lines (millimetres on the page).
QList<QRectF> CalibrationMarks(const page::Stock& stock)
{
    // The long lines get 2 mm of height around them, so a card that only touches a line still
    // counts as marked.
    return {
        QRectF(0, 0, stock.pageWidth, kRulerRoom),
        QRectF(0, 0, kRulerRoom, stock.pageHeight),
        QRectF(kCrossAt - kCrossArm, kCrossAt - kCrossArm, 2 * kCrossArm, 2 * kCrossArm),
        QRectF(kCrossAt, kCrossAt + kLineOffset - 1, kMeasuredLength, 2),
        QRectF(kCrossAt + kLineOffset - 1, kCrossAt, 2, kMeasuredLength),
    };
}

}  // namespace

QRectF CalibrationTextBox(const page::Stock& stock)
{
    const QList<QRectF> marks = CalibrationMarks(stock);
    // Cards are tried in index order, and the first one no mark touches wins.
    for (int i = 0; i < stock.CardCount(); ++i) {
        const QRectF card = stock.CardRect(i);
        const bool free = std::none_of(marks.begin(), marks.end(), [&](const QRectF& mark) {
            return mark.intersects(card);
        });
        if (free)
            return card.adjusted(kTextMargin, kTextMargin, -kTextMargin, -kTextMargin);
    }
    // Every card is marked: the room below the long lines, across the page.
    const double top = kCrossAt + kMeasuredLength + kTextMargin;
    return QRectF(kRulerRoom + kTextMargin, top, stock.pageWidth - kRulerRoom - 2 * kTextMargin,
                  std::max(10.0, stock.pageHeight - top - kTextMargin));
}

bool QtPrintChooser::ChoosePrinter(QWidget* owner, QPrinter& printer)
{
    QPrintDialog dialog(&printer, owner);
    dialog.setWindowTitle(QPrintDialog::tr("Print"));
    // Only an accepted dialog counts; closing it any other way is a cancel.
    return dialog.exec() == QDialog::Accepted;
}

std::optional<output::Calibration> QtPrintChooser::ChooseCalibration(
    QWidget* owner, const output::Calibration& current,
    const std::function<void(const output::Calibration&)>& printTestPage)
{
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("PrintCalibration"));
    dialog.setWindowTitle(MainWindow::tr("Print Calibration"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* help = new QLabel(MainWindow::tr(
        "Print the test page on plain paper at 100 % (no \"fit to page\") and measure it:\n"
        "- the cross should sit 20 mm from the left and 20 mm from the top edge of the paper;\n"
        "  enter 20 minus what you measure to the right and down (e.g. 18.5 mm measured: 1.5);\n"
        "- each long line should be 100 mm; enter 100 x 100 / what you measure as the scale.\n"
        "The values apply to every print and PDF."));
    // Kept unwrapped so each instruction stays on its own line as written.
    help->setWordWrap(false);
    layout->addWidget(help);
    auto* form = new QFormLayout;
    // Every box shows one decimal and steps by 0.1, matching the tenths the user measures.
    auto spin = [&](const char* name, double low, double high, double value, const QString& suffix) {
        auto* box = new QDoubleSpinBox(&dialog);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(low, high);
        box->setDecimals(1);
        box->setSingleStep(0.1);
        box->setSuffix(suffix);
        box->setValue(value);
        return box;
    };
    QDoubleSpinBox* x = spin("OffsetX", -kMaxOffsetMm, kMaxOffsetMm, current.offsetX, QStringLiteral(" mm"));
    QDoubleSpinBox* y = spin("OffsetY", -kMaxOffsetMm, kMaxOffsetMm, current.offsetY, QStringLiteral(" mm"));
    QDoubleSpinBox* scale =
        spin("Scale", kMinScalePercent, kMaxScalePercent, current.scalePercent, QStringLiteral(" %"));
    form->addRow(MainWindow::tr("Move the print &right by:"), x);
    form->addRow(MainWindow::tr("Move the print &down by:"), y);
    form->addRow(MainWindow::tr("&Scale the print to:"), scale);
    layout->addLayout(form);
    // Reads the boxes when called, so each call sees the values as edited at that moment.
    auto values = [&] {
        output::Calibration c;
        c.offsetX = x->value();
        c.offsetY = y->value();
        c.scalePercent = scale->value();
        return c;
    };
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QPushButton* test = buttons->addButton(MainWindow::tr("Print &Test Page..."), QDialogButtonBox::ActionRole);
    // Prints with the values being edited without closing the dialog. The by-reference captures
    // hold because clicks arrive only while exec() runs.
    QObject::connect(test, &QPushButton::clicked, &dialog, [&] { printTestPage(values()); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // On cancel nothing is returned, so the stored calibration stays as it was.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return values();
}

void ProblemObserver::ErrorReportAt(const QString& source, int contact, const QString&, const QString& description,
                                    int)
{
    // Contact 0 means the file as a whole, so only positive positions are named, as in "a.vcf,
    // contact 3: reason".
    const QString where = contact > 0 ? QStringLiteral("%1, contact %2").arg(paths::GetFileName(source)).arg(contact)
                                      : paths::GetFileName(source);
    problems << QStringLiteral("%1: %2").arg(where, description);
}

void ProblemObserver::EntryFinished(const batch::EntryResult& result)
{
    for (const QString& output : result.outputs) {
        // Each output is listed once, in the order first reported.
        if (!outputs.contains(output))
            outputs << output;
    }
}

PrintResult PrintCards(QPrinter& printer, const batch::BatchOptions& options)
{
    ProblemObserver observer;
    const batch::BatchSummary summary = batch::PrintRun(printer, options, observer);
    PrintResult result;
    result.pages = summary.sheets;
    result.problems = observer.problems;
    // Only a run that made no sheet while the printer is in its error state counts as not started.
    // Problems with single files still leave it started.
    result.started = !(summary.sheets == 0 && printer.printerState() == QPrinter::Error);
    return result;
}

PrintResult PrintCards(QPrinter& printer, const QStringList& files, const page::Stock& stock,
                       const page::PageStyle& style, const batch::ContactFilter& filter)
{
    batch::BatchOptions options;
    options.files = files;
    // The stock is passed by address, so `stock` must outlive the PrintCards call below. A
    // screen-sheet stock leaves options.stock null.
    options.stock = stock.screenSheet ? nullptr : &stock;
    options.pageStyle = style;
    options.filter = filter;
    return PrintCards(printer, options);
}

void PaintCalibrationPage(QPainter& painter, const page::Stock& stock, const output::Calibration& calibration)
{
    const QPaintDevice* device = painter.device();
    // Paired with restore() at the end, so the caller's transform, pen and font come back
    // unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The printer's correction as every printed page gets it (the sinks'),
    // then millimetres.
    painter.setTransform(calibration.OnDevice(device->logicalDpiX(), device->logicalDpiY()), true);
    // Pixels per inch over millimetres per inch gives pixels per millimetre, about 23.6 at 600
    // dpi. From here on one unit is 1 mm.
    painter.scale(device->logicalDpiX() / page::kMmPerInch, device->logicalDpiY() / page::kMmPerInch);
    const double width = stock.pageWidth;
    const double height = stock.pageHeight;

    // The stock's cards, dashed, to hold the page against a sheet of stock.
    QPen dashed(QColor(150, 150, 150), 0.2, Qt::DashLine);
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < stock.CardCount(); ++i)
        painter.drawRect(stock.CardRect(i));

    QPen pen(Qt::black, 0.15);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    QFont font(QStringLiteral("Arial"));
    // With one unit per millimetre, a pixel size of 3 is 3 mm text.
    font.setPixelSize(3);  // millimetres
    painter.setFont(font);
    // Rulers: a tick every millimetre from the paper's edges.
    for (int mm = 0; mm <= int(width); ++mm) {
        const double length = mm % 10 == 0 ? kRulerMajor : mm % 5 == 0 ? kRulerMiddle : kRulerMinor;
        painter.drawLine(QPointF(mm, 0), QPointF(mm, length));
        // A number beside each 10 mm tick, except the one at the corner.
        if (mm % 10 == 0 && mm > 0)
            painter.drawText(QPointF(mm + 0.5, kRulerMajor + 2.5), QString::number(mm));
    }
    for (int mm = 0; mm <= int(height); ++mm) {
        const double length = mm % 10 == 0 ? kRulerMajor : mm % 5 == 0 ? kRulerMiddle : kRulerMinor;
        painter.drawLine(QPointF(0, mm), QPointF(length, mm));
        if (mm % 10 == 0 && mm > 0)
            painter.drawText(QPointF(kRulerMajor + 0.8, mm + 1.1), QString::number(mm));
    }
    // The cross, and a 100 mm line each way from it.
    painter.drawLine(QPointF(kCrossAt - kCrossArm, kCrossAt), QPointF(kCrossAt + kCrossArm, kCrossAt));
    painter.drawLine(QPointF(kCrossAt, kCrossAt - kCrossArm), QPointF(kCrossAt, kCrossAt + kCrossArm));
    // Flat caps keep the pen from overhanging the line's ends, so a line printed at scale measures
    // exactly 100 mm.
    QPen line(Qt::black, 0.3);
    line.setCapStyle(Qt::FlatCap);
    painter.setPen(line);
    painter.drawLine(QPointF(kCrossAt, kCrossAt + kLineOffset),
                     QPointF(kCrossAt + kMeasuredLength, kCrossAt + kLineOffset));
    painter.drawLine(QPointF(kCrossAt + kLineOffset, kCrossAt),
                     QPointF(kCrossAt + kLineOffset, kCrossAt + kMeasuredLength));

    // What to measure, inside a card no mark crosses, as large as fits (a
    // font's pixel size is whole: the text is laid out in tenths of mm).
    const QString text = MainWindow::tr("Quorlin print calibration (%1)\n"
                                        "The cross should be 20 mm from the left and 20 mm from the top edge.\n"
                                        "The two long lines should each be 100 mm long.\n"
                                        "Now: right %2 mm, down %3 mm, scale %4 %.")
                             .arg(stock.name)
                             .arg(calibration.offsetX)
                             .arg(calibration.offsetY)
                             .arg(calibration.scalePercent);
    const QRectF box = CalibrationTextBox(stock);
    // The box in tenths of a millimetre, to match the scale set on the next line.
    const QRectF scaledBox(box.topLeft() * kTextSteps, box.size() * kTextSteps);
    painter.scale(1.0 / kTextSteps, 1.0 / kTextSteps);
    for (int size = kLargestText; size >= kSmallestText; --size) {
        font.setPixelSize(size);
        painter.setFont(font);
        // Measures the wrapped text at this size without drawing it.
        const QRectF needed = painter.boundingRect(scaledBox, Qt::TextWordWrap, text);
        if (needed.width() <= scaledBox.width() && needed.height() <= scaledBox.height())
            break;
    }
    painter.drawText(scaledBox, Qt::TextWordWrap, text);
    painter.restore();
}

bool PrintCalibrationPage(QPrinter& printer, const page::Stock& stock, const output::Calibration& calibration)
{
    // Full page puts the origin at the paper's corner, which is where the rulers and the 20 mm
    // cross are measured from.
    printer.setFullPage(true);
    QPainter painter;
    // A printer that cannot be opened gives false, and nothing is drawn.
    if (!painter.begin(&printer))
        return false;
    PaintCalibrationPage(painter, stock, calibration);
    return painter.end();
}

// --- MainWindow's print actions ---------------------------------------------

std::optional<batch::BatchOptions> MainWindow::OptionsToPrint()
{
    // No printing while a conversion runs; nothing is shown.
    if (IsConverting())
        return std::nullopt;
    if (m_list->Entries().isEmpty()) {
        report::ShowPlainMessage(QString::fromLatin1(batch::kNoFilesText));
        return std::nullopt;
    }
    bool nothingChosen = false;
    // CurrentOptions sets nothingChosen when it finds no contact checked; printing is then refused
    // with a message.
    batch::BatchOptions options = CurrentOptions(&nothingChosen);
    if (nothingChosen) {
        report::ShowPlainMessage(tr(kNoContactCheckedText));
        return std::nullopt;
    }
    return options;
}

void MainWindow::PrintContacts()
{
    const std::optional<batch::BatchOptions> chosen = OptionsToPrint();
    if (!chosen)
        return;
    const batch::BatchOptions& options = *chosen;
    PrintChooser* chooser = ActivePrintChooser();
    const page::Stock& stock = m_outputChoices->ChosenStock();
    QPrinter printer(QPrinter::HighResolution);
    // Prepared before the dialog, so the dialog opens with the stock's page settings.
    PreparePrinter(printer, stock);
    if (!chooser->ChoosePrinter(this, printer))
        return;
    // The print runs on this thread and blocks it; the window is marked busy for that time.
    SetBusy(true);
    const PrintResult result = PrintCards(printer, options);
    SetBusy(false);
    if (!result.started) {
        report::ShowPlainMessage(tr("The printer could not be opened."));
        return;
    }
    // Handed over: the print queue (or the file) has it now. The window's
    // status line, the progress bar, says so.
    const QString target = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    SetProgress(100, tr("Sent %n page(s) to %1.", nullptr, result.pages).arg(target));
    if (!result.problems.isEmpty()) {
        report::ShowPlainMessage(tr("Printed %n page(s). Not everything could be printed as it is:\n%1", nullptr,
                                    result.pages)
                                     .arg(result.problems.join(QLatin1Char('\n'))));
    }
}

PrintChooser* MainWindow::ActivePrintChooser()
{
    // The one the environment brings (tests bring their own), else Qt's
    // print dialog, made on first use.
    if (m_env.printChooser)
        return m_env.printChooser;
    // Made once and owned by the window; later calls reuse it.
    if (!m_ownPrintChooser)
        m_ownPrintChooser = std::make_unique<QtPrintChooser>();
    return m_ownPrintChooser.get();
}

void MainWindow::EditPrintCalibration()
{
    PrintChooser* chooser = ActivePrintChooser();
    const page::Stock& stock = m_outputChoices->ChosenStock();
    // Captures by reference; it is only called while ChooseCalibration runs, below.
    const auto printTestPage = [&](const output::Calibration& calibration) {
        QPrinter printer(QPrinter::HighResolution);
        // Its own name, so a print to file does not take the cards' file.
        PreparePrinter(printer, stock, kCalibrationDocumentName);
        if (chooser->ChoosePrinter(this, printer) && !PrintCalibrationPage(printer, stock, calibration))
            report::ShowPlainMessage(tr("The printer could not be opened."));
    };
    const std::optional<output::Calibration> chosen =
        chooser->ChooseCalibration(this, ReadCalibration(*m_env.store), printTestPage);
    // Written only when the dialog was accepted.
    if (chosen)
        WriteCalibration(*m_env.store, *chosen);
}

}  // namespace app
