/*
 * Writes one output file from a PageSource. PDF output paints every page through a TextPdfWriter
 * into an AtomicFile. BMP and PNG output renders page 0 to a picture and hands it to WriteBmp, or
 * to EncodePng followed by a replacing write. Every failure returns false through Fail, which
 * fills the error only when one is given.
 */
#include "output/SheetWriter.h"

#include "output/BmpWriter.h"
#include "output/PdfText.h"
#include "output/PngEncoder.h"
#include "paths/AtomicFile.h"
#include "report/VisibleText.h"

#include <QPageLayout>
#include <QPainter>

namespace output {
namespace {

bool Fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

bool WritePdf(PageSource& pages, const QString& path, const OutputSettings& settings, QString* error)
{
    if (pages.PageCount() < 1)
        return Fail(error, QStringLiteral("Cannot write \"%1\": there is no page to write.").arg(path));
    paths::AtomicFile file(path);
    if (!file.Open(error))
        return false;
    {
        // The writer and painter live in this inner scope, so they are finished and destroyed
        // before Commit makes the file appear.
        TextPdfWriter writer(&file);
        // A title is one line of text: a NUL or an escape from the data
        // would reach every viewer's title bar.
        writer.setTitle(report::WithoutControls(settings.title));
        writer.setCreator(CreatorName());
        writer.setResolution(kPdfResolution);
        writer.setPageLayout(QPageLayout(pages.PageSize(0), QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer))
            return Fail(error, QStringLiteral("Cannot write \"%1\": the PDF could not be started.").arg(path));
        // Pages paint at one unit per 1/96 inch, so with 96 as the default this is 1200 / 96 =
        // 12.5 PDF units per page unit.
        const qreal scale = kPdfResolution / double(display::kDefaultDpi);
        for (int i = 0; i < pages.PageCount(); ++i) {
            if (i > 0) {
                // Each later page takes its own paper size before newPage. The first page's size
                // was set in the layout above.
                writer.setPageSize(pages.PageSize(i));
                writer.newPage();
            }
            painter.save();
            // The offset is converted to PDF units before the scale is applied, so it is not
            // scaled itself: 2 mm gives 2 / 25.4 * 1200 ≈ 94.5 units.
            painter.translate(settings.offsetXMm / display::kMillimetresPerInch * kPdfResolution,
                              settings.offsetYMm / display::kMillimetresPerInch * kPdfResolution);
            // A scale of zero or below counts as 100 percent.
            const qreal correction = settings.scalePercent > 0 ? settings.scalePercent / 100.0 : 1.0;
            painter.scale(scale * correction, scale * correction);
            pages.PaintPage(i, painter);
            painter.restore();
        }
        painter.end();
        writer.Finish();
    }
    return file.Commit(error);
}

}  // namespace

QString CreatorName()
{
    return QStringLiteral("Quorlin %1").arg(QStringLiteral(QUORLIN_VERSION));
}

bool WriteImage(const QImage& image, const QString& path, SheetFormat format, QString* error)
{
    if (format == SheetFormat::Bmp)
        return WriteBmp(image, path, error);
    if (format != SheetFormat::Png)
        return Fail(error, QStringLiteral("Cannot write \"%1\": a PDF is not written from a picture.").arg(path));
    if (image.isNull())
        return Fail(error, QStringLiteral("Cannot write \"%1\": there is no picture to write.").arg(path));
    // One encoding buffer per thread, reused.
    thread_local QByteArray buffer;
    // Each thread keeps its own buffer, whose storage EncodePng reuses.
    EncodePng(image, buffer);
    return paths::WriteFileReplacing(path, buffer, error);
}

bool WritePages(PageSource& pages, const QString& path, const OutputSettings& settings, QString* error)
{
    if (settings.format == SheetFormat::Pdf)
        return WritePdf(pages, path, settings, error);
    if (pages.PageCount() < 1)
        return Fail(error, QStringLiteral("Cannot write \"%1\": there is no page to write.").arg(path));
    // A dpi of zero or below falls back to the default resolution.
    return WriteImage(pages.PageImage(0, settings.dpi > 0 ? settings.dpi : display::kDefaultDpi), path, settings.format, error);
}

}  // namespace output
