// "Export for Print Shop...": the listed contacts as one PDF a print shop
// prints from, the same batch as quorlin-cli convert --print-shop.
#include "CardPrinting.h"
#include "FileListView.h"
#include "MainWindow.h"
#include "OutputChoices.h"

#include "batch/BatchConverter.h"
#include "output/OutputPath.h"
#include "output/PdfX.h"
#include "paths/PathHelpers.h"
#include "report/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace app {
// Shows a modal dialog for the bleed, card size, crop marks and PDF/X conversion, then a save
// dialog for the PDF. It returns nullopt when either dialog is cancelled, and otherwise returns
// what the widgets hold at that moment.
std::optional<PrintShopChoice> PrintChooser::ChoosePrintShopExport(QWidget* owner, const PrintShopChoice& suggested)
{
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("PrintShopExport"));
    dialog.setWindowTitle(MainWindow::tr("Export for Print Shop"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    auto* bleed = new QDoubleSpinBox(&dialog);
    bleed->setObjectName(QStringLiteral("Bleed"));
    bleed->setRange(0, batch::kMaxBleedMm);
    bleed->setDecimals(2);
    bleed->setSingleStep(0.5);
    bleed->setSuffix(QStringLiteral(" mm"));
    bleed->setValue(suggested.request.bleedMm);
    auto* card = new QComboBox(&dialog);
    card->setObjectName(QStringLiteral("CardSize"));
    // The first entry carries a default-constructed QSizeF, standing for the design's own size.
    // The inch entry is kept in millimetres: 3.5 × 25.4 = 88.9 and 2 × 25.4 = 50.8.
    card->addItem(MainWindow::tr("The design's own size"), QSizeF());
    card->addItem(QStringLiteral("85 x 55 mm"), QSizeF(85, 55));
    card->addItem(QStringLiteral("85 x 54 mm"), QSizeF(85, 54));
    card->addItem(QStringLiteral("90 x 50 mm"), QSizeF(90, 50));
    card->addItem(QStringLiteral("90 x 55 mm"), QSizeF(90, 55));
    card->addItem(QStringLiteral("3.5 x 2 in"), QSizeF(88.9, 50.8));
    auto* cropMarks = new QCheckBox(MainWindow::tr("&Crop marks outside the bleed"), &dialog);
    cropMarks->setObjectName(QStringLiteral("CropMarks"));
    cropMarks->setChecked(suggested.request.cropMarks);
    auto* pdfx = new QCheckBox(MainWindow::tr("Convert to CMYK &PDF/X-3 (Ghostscript)"), &dialog);
    pdfx->setObjectName(QStringLiteral("PdfX"));
    // Conversion is offered only when Ghostscript is found and the default CMYK profile reports no
    // problem. Otherwise the box is disabled and unchecked, whatever `suggested.pdfx` says.
    const bool canConvert = !output::FindGhostscript().isEmpty()
        && output::ProblemWithCmykProfile(QLatin1String(output::kDefaultCmykProfile)).isEmpty();
    pdfx->setEnabled(canConvert);
    pdfx->setChecked(canConvert && suggested.pdfx);
    if (!canConvert)
        pdfx->setToolTip(MainWindow::tr("Ghostscript and its CMYK profile are not installed"));
    form->addRow(MainWindow::tr("&Bleed on every side:"), bleed);
    form->addRow(MainWindow::tr("Card &size:"), card);
    layout->addLayout(form);
    layout->addWidget(cropMarks);
    layout->addWidget(pdfx);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // The widgets belong to the stack-held dialog, so they can still be read after exec returns
    // and until the function ends. The path is asked for only after OK.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QString path = QFileDialog::getSaveFileName(owner, MainWindow::tr("Export for Print Shop"), suggested.path,
                                                      MainWindow::tr("PDF documents (*.pdf)"));
    if (path.isEmpty())
        return std::nullopt;
    PrintShopChoice chosen;
    chosen.path = path;
    chosen.request.bleedMm = bleed->value();
    chosen.request.cardMm = card->currentData().toSizeF();
    chosen.request.cropMarks = cropMarks->isChecked();
    chosen.pdfx = pdfx->isChecked();
    return chosen;
}

// Runs the print-shop batch for the listed contacts into the one PDF the user names, optionally
// converts each output to PDF/X-3, and reports the result in a plain message.
void MainWindow::ExportForPrintShop()
{
    std::optional<batch::BatchOptions> runOptions = OptionsToPrint();
    // OptionsToPrint returning nothing ends the export before any dialog is shown.
    if (!runOptions)
        return;
    batch::BatchOptions& options = *runOptions;
    PrintShopChoice suggested;
    // The suggested file sits in the folder from the folder box when that text names a folder, or
    // in the home folder otherwise. It is named after the first listed entry.
    const QString folder = paths::IsFolder(m_folderEdit->text()) ? m_folderEdit->text() : QDir::homePath();
    suggested.path = QDir(folder).filePath(output::OutputBaseName(m_list->Entries().first()) + QStringLiteral(".pdf"));
    const std::optional<PrintShopChoice> chosen = ActivePrintChooser()->ChoosePrintShopExport(this, suggested);
    if (!chosen)
        return;
    const QFileInfo target(chosen->path);
    // The card size comes from the run options together with the chosen request. The page built
    // from it adds the bleed and the crop marks, and SetUpPrintShop then puts that page into the
    // options.
    const page::Stock shopPage = page::PrintShopPage(batch::PrintShopCardSize(options, chosen->request),
                                                     chosen->request.bleedMm, chosen->request.cropMarks);
    batch::SetUpPrintShop(options, shopPage, chosen->request);
    // The output goes into the chosen file's folder under its complete base name, with the name
    // pattern cleared.
    options.destination = output::Destination::IntoFolder(target.absolutePath());
    options.outputName = target.completeBaseName();
    options.namePattern.clear();
    // Busy covers both the batch run and every Ghostscript conversion.
    SetBusy(true);
    ProblemObserver observer;
    const batch::BatchSummary summary = batch::BatchConverter().Run(options, observer);
    QStringList said = observer.problems;
    QString converted;
    // Each written PDF is converted in turn. Only the last success's time is reported (2345 ms
    // reads "2.3 s"), and every failure is added to the problems.
    if (chosen->pdfx) {
        for (const QString& pdf : std::as_const(observer.outputs)) {
            const output::PdfXResult result = output::ConvertToPdfX(
                pdf, QLatin1String(output::kDefaultCmykProfile), output::FindGhostscript(), paths::GetFileName(pdf));
            if (result.ok)
                converted = tr("Converted to PDF/X-3 by Ghostscript in %1 s.")
                                .arg(QString::number(result.milliseconds / 1000.0, 'f', 1));
            else
                said << result.error;
        }
    }
    SetBusy(false);
    // The page count comes from `summary.sheets`, and the files are joined with ", ". Problems
    // follow after a blank line.
    QString text = observer.outputs.isEmpty()
        ? tr("Nothing was exported.")
        : tr("Exported %n page(s) to %1.", nullptr, summary.sheets).arg(observer.outputs.join(QStringLiteral(", ")));
    if (!converted.isEmpty())
        text += QLatin1Char(' ') + converted;
    if (!said.isEmpty())
        text += QStringLiteral("\n\n") + said.join(QLatin1Char('\n'));
    report::ShowPlainMessage(text);
}

}  // namespace app
