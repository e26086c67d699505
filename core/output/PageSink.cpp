#include "output/PageSink.h"

#include "display/Units.h"
#include "output/BmpWriter.h"
#include "output/PdfText.h"
#include "output/PngEncoder.h"
#include "output/SheetWriter.h"
#include "paths/AtomicFile.h"
#include "report/ErrorReport.h"
#include "report/VisibleText.h"

#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <mutex>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace output {
namespace {

// Paints one page through `paint` on a painter whose state was saved for it,
// and restores that state. Returns why the page could not be painted (a line
// the PDF text layer refused, or anything thrown), or empty.
QString PaintSavedPage(QPainter& painter, const PagePaint& paint)
{
    TakeTextFailure();
    try {
        paint(painter);
        painter.restore();
        return TakeTextFailure();
    } catch (...) {
        painter.restore();
        return report::DescribeCurrentException();
    }
}

// Puts the painter's origin at a page's top-left corner with `calibration`
// applied, on its device's pixels.
void ApplyCalibration(QPainter& painter, const Calibration& calibration)
{
    if (calibration.IsIdentity())
        return;
    const QPaintDevice* device = painter.device();
    painter.setTransform(calibration.OnDevice(device->logicalDpiX(), device->logicalDpiY()), true);
}

// Qt's PDF engine compresses each page through buffers of 10 MB, taken and
// given back page after page. glibc would map them afresh from the kernel
// each time (or trim the heap below them), so every page paid for the
// kernel's clearing of new memory: about a fifth of the thread that paints
// a PDF. Such blocks are kept in the heap instead; only the parts written
// are ever resident. For the whole process, once. (Pictures of pages reuse
// one canvas per thread instead: see RasterSink::Render.)
void KeepLargeBlocksInTheHeap()
{
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr int kLargestMapped = 32 * 1024 * 1024;
        mallopt(M_MMAP_THRESHOLD, kLargestMapped);
        mallopt(M_TRIM_THRESHOLD, 2 * kLargestMapped);
    });
#endif
}

}  // namespace

QTransform Calibration::OnDevice(double dpiX, double dpiY) const
{
    const double scale = scalePercent > 0 ? scalePercent / 100.0 : 1.0;
    QTransform t;
    t.translate(offsetX * dpiX / display::kMillimetresPerInch, offsetY * dpiY / display::kMillimetresPerInch);
    t.scale(scale, scale);
    return t;
}

// --- PdfSink ------------------------------------------------------------------

struct PdfSink::Document {
    explicit Document(const QString& path) : file(path) {}
    paths::AtomicFile file;
    std::unique_ptr<TextPdfWriter> writer;
    QPainter painter;
};

PdfSink::PdfSink() = default;

PdfSink::~PdfSink()
{
    Discard();
}

bool PdfSink::Open(const QString& path, const QPageSize& pageSize, const QString& title, const Calibration& calibration,
                   QString* error)
{
    Discard();
    KeepLargeBlocksInTheHeap();
    auto document = std::make_unique<Document>(path);
    if (!document->file.Open(error))
        return false;
    document->writer = std::make_unique<TextPdfWriter>(&document->file);
    // A title is one line of text: a NUL or an escape from the data would
    // reach every viewer's title bar.
    document->writer->setTitle(report::WithoutControls(title));
    document->writer->setCreator(CreatorName());
    document->writer->setResolution(kPdfResolution);
    document->writer->setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF()));
    m_document = std::move(document);
    m_path = path;
    m_calibration = calibration;
    m_pages = 0;
    m_titles.clear();
    return true;
}

bool PdfSink::IsOpen() const
{
    return m_document != nullptr;
}

void PdfSink::SetPageSize(const QPageSize& pageSize)
{
    if (m_document)
        m_document->writer->setPageSize(pageSize);
}

void PdfSink::SetPageBoxes(const QRectF& trimMm, const QRectF& bleedMm)
{
    if (!m_document)
        return;
    constexpr double kPointsPerMm = 72.0 / display::kMillimetresPerInch;
    const auto points = [](const QRectF& mm) {
        return QRectF(mm.topLeft() * kPointsPerMm, mm.size() * kPointsPerMm);
    };
    m_document->writer->SetPageBoxes(points(trimMm), points(bleedMm));
}

bool PdfSink::AddPage(const PagePaint& paint, const QString& name, QString* error)
{
    if (!m_document) {
        if (error)
            *error = QStringLiteral("Cannot write a PDF page: no document is open.");
        return false;
    }
    QPainter& painter = m_document->painter;
    if (!painter.isActive()) {
        if (!painter.begin(m_document->writer.get())) {
            if (error)
                *error = QStringLiteral("Cannot write \"%1\": the PDF could not be started.").arg(m_path);
            return false;
        }
    } else {
        m_document->writer->newPage();
    }
    m_titles.append(name);
    ++m_pages;
    painter.save();
    ApplyCalibration(painter, m_calibration);
    const QString why = PaintSavedPage(painter, paint);
    if (!why.isEmpty()) {
        // Half a page is in the document: it goes, and its file with it.
        Discard();
        if (error)
            *error = QStringLiteral("Cannot write \"%1\": its page could not be painted: %2.").arg(m_path, why);
        return false;
    }
    return true;
}

bool PdfSink::Finish(QString* error)
{
    if (!m_document) {
        if (error)
            *error = QStringLiteral("Cannot write a PDF: no document is open.");
        return false;
    }
    std::unique_ptr<Document> document = std::move(m_document);
    if (m_pages == 0) {
        document->file.Discard();
        if (error)
            *error = QStringLiteral("Cannot write \"%1\": there is no page to write.").arg(m_path);
        return false;
    }
    if (document->painter.isActive())
        document->painter.end();
    document->writer->SetPageTitles(m_titles);
    document->writer->Finish();
    document->writer.reset();
    return document->file.Commit(error);
}

void PdfSink::Discard()
{
    if (!m_document)
        return;
    if (m_document->painter.isActive())
        m_document->painter.end();
    m_document->writer.reset();
    m_document->file.Discard();
    m_document.reset();
}

bool PdfSink::WriteFailed() const
{
    return m_document && m_document->file.WriteFailed();
}

// --- PrinterSink --------------------------------------------------------------

PrinterSink::PrinterSink(QPagedPaintDevice& device, const QSizeF& pageMm, Placement placement,
                         const Calibration& calibration, const QString& label)
    : m_device(device), m_pageMm(pageMm), m_placement(placement), m_calibration(calibration), m_label(label)
{
}

PrinterSink::~PrinterSink()
{
    Discard();
}

bool PrinterSink::AddPage(const PagePaint& paint, const QString&, QString* error)
{
    if (m_failed)
        return false;
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(&m_device)) {
            m_painter.reset();
            m_failed = true;
            if (error)
                *error = QStringLiteral("The printer %1 could not be opened.").arg(m_label);
            return false;
        }
    } else {
        m_device.newPage();
    }
    ++m_pages;
    QPainter& painter = *m_painter;
    painter.save();
    if (m_placement == Placement::Centred) {
        const QSizeF paper = m_device.pageLayout().fullRect(QPageLayout::Millimeter).size();
        const double x = std::max(0.0, (paper.width() - m_pageMm.width()) / 2);
        const double y = std::max(0.0, (paper.height() - m_pageMm.height()) / 2);
        painter.translate(x * m_device.logicalDpiX() / display::kMillimetresPerInch,
                          y * m_device.logicalDpiY() / display::kMillimetresPerInch);
    }
    ApplyCalibration(painter, m_calibration);
    const QString why = PaintSavedPage(painter, paint);
    if (!why.isEmpty()) {
        m_failed = true;
        if (error)
            *error = QStringLiteral("A page for the printer %1 could not be painted: %2.").arg(m_label, why);
        return false;
    }
    return true;
}

bool PrinterSink::Finish(QString* error)
{
    const bool ended = !m_painter || m_painter->end();
    m_painter.reset();
    if (!ended && error)
        *error = QStringLiteral("The printer did not take the pages.");
    return ended && !m_failed;
}

void PrinterSink::Discard()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
}

// --- RasterSink ---------------------------------------------------------------

RasterSink::RasterSink(SheetFormat format, int dpi, const QSizeF& pageMm, const Calibration& calibration)
    : m_format(format),
      m_dpi(std::max(1, dpi)),
      m_pixels(static_cast<int>(std::lround(pageMm.width() * m_dpi / display::kMillimetresPerInch)),
               static_cast<int>(std::lround(pageMm.height() * m_dpi / display::kMillimetresPerInch))),
      m_calibration(calibration)
{
}

EncodedPage RasterSink::Render(const PagePaint& paint) const
{
    EncodedPage page;
    // One picture per thread, painted page after page: a page of 34 MB
    // (letter at 300 dpi) taken afresh each time cost more in the kernel's
    // clearing of new memory than its painting.
    thread_local QImage canvas;
    try {
        if (canvas.size() != m_pixels || canvas.format() != QImage::Format_RGB32) {
            canvas = QImage();  // the old one goes first
            canvas = QImage(m_pixels, QImage::Format_RGB32);
            if (canvas.isNull()) {
                page.tooLarge = true;
                return page;
            }
        }
        const int dotsPerMetre = display::DotsPerMetre(m_dpi);
        canvas.setDotsPerMeterX(dotsPerMetre);
        canvas.setDotsPerMeterY(dotsPerMetre);
        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            ApplyCalibration(painter, m_calibration);
            paint(painter);
        }
        if (m_format == SheetFormat::Bmp)
            EncodeBmp(canvas, page.bytes);
        else
            EncodePng(canvas, page.bytes);
    } catch (...) {
        page.failure = report::DescribeCurrentException();
    }
    return page;
}

bool RasterSink::Write(const EncodedPage& page, const QString& path, QString* error)
{
    if (!page.failure.isEmpty()) {
        if (error)
            *error = page.failure;
        return false;
    }
    if (page.tooLarge)
        return WriteImage(QImage(), path, m_format, error);
    if (!paths::WriteFileReplacing(path, page.bytes, error))
        return false;
    ++m_pages;
    return true;
}

bool RasterSink::AddPage(const PagePaint& paint, const QString& name, QString* error)
{
    return Write(Render(paint), name, error);
}

}  // namespace output
