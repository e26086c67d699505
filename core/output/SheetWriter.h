#pragma once

#include "output/SheetFormat.h"
#include "display/Units.h"

#include <QByteArray>
#include <QImage>
#include <QPageSize>
#include <QString>

class QPainter;

namespace output {

// The pages of one output file, painted on demand, so a writer never holds
// more than the page it is writing.
class PageSource {
public:
    virtual ~PageSource() = default;

    virtual int PageCount() const = 0;
    // The paper size of page `index`.
    virtual QPageSize PageSize(int index) const = 0;
    // Paints page `index` onto `painter` with the page's top-left corner at
    // the origin and one painter unit per 1/96 inch (one pixel of the 96-dpi
    // sheet), whatever the device: the writer scales the painter to its
    // device. Vector devices (PDF, printers) keep text as text.
    virtual void PaintPage(int index, QPainter& painter) = 0;
    // Page `index` as a picture at `dpi` (for BMP and PNG). The reference
    // stays valid until the next call.
    virtual const QImage& PageImage(int index, int dpi) = 0;
};

// How one output file is written.
struct OutputSettings {
    SheetFormat format = SheetFormat::Bmp;
    int dpi = display::kDefaultDpi;  // resolution of BMP and PNG pictures
    QString title;   // PDF: the document's title (control characters become spaces)
    // PDF: a printer's correction, applied to the whole page about its
    // top-left corner: an offset in millimetres (positive moves right and
    // down), then a scale in percent.
    double offsetXMm = 0;
    double offsetYMm = 0;
    double scalePercent = 100;
};

// Writes `pages` to `path` in `settings.format`: BMP and PNG write page 0
// (one picture per file), PDF writes every page. The file appears whole or
// not at all (paths::AtomicFile); an existing file is replaced. On failure
// returns false and sets `*error` (when given) to a reason naming the path.
// Safe to call from several threads at once with separate page sources.
bool WritePages(PageSource& pages, const QString& path, const OutputSettings& settings, QString* error);

// The picture writers behind WritePages, for a picture already rendered.
// BMP and PNG only; a PDF is refused with a reason.
bool WriteImage(const QImage& image, const QString& path, SheetFormat format, QString* error);

// The creator named in PDF document information: "Quorlin <version>".
QString CreatorName();

// Resolution of PDF painter units: 1200 per inch, fine enough that text,
// rules and image placement lose nothing to rounding.
inline constexpr int kPdfResolution = 1200;

}  // namespace output
