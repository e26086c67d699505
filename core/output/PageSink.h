#pragma once

#include "output/Calibration.h"
#include "output/SheetFormat.h"

#include <QByteArray>
#include <QPageSize>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QTransform;

namespace paths {
class AtomicFile;
}

// Where pages go: a PDF document, a printer, or picture files. A run paints
// its pages the same way whichever it is; the sink sets the device up, puts
// the page where it belongs on it, and applies the printer's correction.
namespace output {

// Paints one page onto `painter`: its origin is the page's top-left corner
// and its units the device's pixels (QPaintDevice::logicalDpiX/Y tell how
// many per inch). Nothing need be painted where the page stays white.
using PagePaint = std::function<void(QPainter& painter)>;

// The pages of one output, in order. A sink belongs to one thread.
class PageSink {
public:
    virtual ~PageSink() = default;

    // Adds a page painted by `paint`. `name` is the page's entry in a
    // document's outline (none when empty); for picture files, the path the
    // page is written to. False, with `*error` naming the output, when the
    // page could not be added.
    virtual bool AddPage(const PagePaint& paint, const QString& name, QString* error) = 0;
    // Pages added so far.
    virtual int Pages() const = 0;
    // Completes the output: a PDF replaces its target now, a printer is
    // handed its document. False, with `*error`, when that fails (nothing
    // then replaces the target).
    virtual bool Finish(QString* error) = 0;
    // Abandons what was added; a file's target stays as it was.
    virtual void Discard() {}
    // True once a write into the output has failed (a full disk): nothing
    // added from then on can reach it.
    virtual bool WriteFailed() const { return false; }
};

// A PDF document of pages of one size, written into a file that replaces
// its target only when complete (paths::AtomicFile). Its pages are painted
// at kPdfResolution (SheetWriter.h); text stays text.
class PdfSink final : public PageSink {
public:
    PdfSink();
    ~PdfSink() override;
    PdfSink(const PdfSink&) = delete;
    PdfSink& operator=(const PdfSink&) = delete;

    // Starts the document at `path`; `title` is its title (control
    // characters become spaces). Ends any document begun before, unfinished.
    bool Open(const QString& path, const QPageSize& pageSize, const QString& title, const Calibration& calibration,
              QString* error);
    bool IsOpen() const;
    // The page size of the pages added from now on.
    void SetPageSize(const QPageSize& pageSize);
    // The TrimBox (`trimMm`, the card as cut) and BleedBox (`bleedMm`) of
    // every page, in millimetres from the page's top-left corner, for a
    // print shop; empty rectangles give none. Call before Finish.
    void SetPageBoxes(const QRectF& trimMm, const QRectF& bleedMm);

    bool AddPage(const PagePaint& paint, const QString& name, QString* error) override;
    int Pages() const override { return m_pages; }
    bool Finish(QString* error) override;
    void Discard() override;
    bool WriteFailed() const override;

private:
    struct Document;
    std::unique_ptr<Document> m_document;
    QString m_path;
    Calibration m_calibration;
    int m_pages = 0;
    QStringList m_titles;  // one per page
};

// A printer's document (a QPrinter, or any paged device), ended (and so
// sent) by Finish.
class PrinterSink final : public PageSink {
public:
    // Where a page goes on the printer's paper: at its corner (a page of
    // stock, printed on that stock's paper), or centred on it, clear of the
    // unprintable margins at the paper's edges (a page smaller than any
    // paper it is printed on, the six-card sheet).
    enum class Placement { Corner, Centred };

    // `pageMm`: the size of the pages painted, in millimetres. `label`
    // names the printer in messages.
    PrinterSink(QPagedPaintDevice& device, const QSizeF& pageMm, Placement placement, const Calibration& calibration,
                const QString& label);
    ~PrinterSink() override;
    PrinterSink(const PrinterSink&) = delete;
    PrinterSink& operator=(const PrinterSink&) = delete;

    bool AddPage(const PagePaint& paint, const QString& name, QString* error) override;
    int Pages() const override { return m_pages; }
    bool Finish(QString* error) override;
    void Discard() override;

private:
    QPagedPaintDevice& m_device;
    QSizeF m_pageMm;
    Placement m_placement;
    Calibration m_calibration;
    QString m_label;
    std::unique_ptr<QPainter> m_painter;
    int m_pages = 0;
    bool m_failed = false;
};

// A page made into a picture file's bytes, or why it could not be.
struct EncodedPage {
    QByteArray bytes;
    bool tooLarge = false;  // no picture of that size could be made
    QString failure;        // what stopped the painting, when it threw
};

// Picture files, one per page (BMP or PNG), each replacing its path whole.
// Rendering and encoding (Render) is apart from writing (Write), so pages
// can be made ahead on any thread and written in order.
class RasterSink final : public PageSink {
public:
    // Pages of `pageMm` at `dpi` in `format` (BMP or PNG).
    RasterSink(SheetFormat format, int dpi, const QSizeF& pageMm, const Calibration& calibration);

    // The page painted by `paint` on a white picture of the page's size,
    // encoded. Safe to call from several threads at once: each thread
    // paints on a picture of its own, kept from page to page.
    EncodedPage Render(const PagePaint& paint) const;
    // Writes a rendered page to `path`.
    bool Write(const EncodedPage& page, const QString& path, QString* error);

    // Render, then Write to `name`.
    bool AddPage(const PagePaint& paint, const QString& name, QString* error) override;
    int Pages() const override { return m_pages; }
    bool Finish(QString*) override { return true; }

    QSize PagePixels() const { return m_pixels; }

private:
    SheetFormat m_format;
    int m_dpi;
    QSize m_pixels;
    Calibration m_calibration;
    int m_pages = 0;
};

}  // namespace output
