#include "output/SheetWriter.h"

#include "output/BmpWriter.h"
#include "output/PageSink.h"
#include "output/PngEncoder.h"
#include "paths/AtomicFile.h"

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
    PdfSink pdf;
    if (!pdf.Open(path, pages.PageSize(0), settings.title, settings.calibration, error))
        return false;
    const qreal scale = kPdfResolution / double(display::kDefaultDpi);
    for (int i = 0; i < pages.PageCount(); ++i) {
        if (i > 0)
            pdf.SetPageSize(pages.PageSize(i));
        const bool added = pdf.AddPage(
            [&](QPainter& painter) {
                painter.scale(scale, scale);
                pages.PaintPage(i, painter);
            },
            QString(), error);
        if (!added)
            return false;
    }
    return pdf.Finish(error);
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
    EncodePng(image, buffer);
    return paths::WriteFileReplacing(path, buffer, error);
}

bool WritePages(PageSource& pages, const QString& path, const OutputSettings& settings, QString* error)
{
    if (pages.PageCount() < 1)
        return Fail(error, QStringLiteral("Cannot write \"%1\": there is no page to write.").arg(path));
    if (settings.format == SheetFormat::Pdf)
        return WritePdf(pages, path, settings, error);
    return WriteImage(pages.PageImage(0, settings.dpi > 0 ? settings.dpi : display::kDefaultDpi), path, settings.format, error);
}

}  // namespace output
