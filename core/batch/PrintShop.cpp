/*
 * Turns typed lengths and card sizes into millimetres and prepares BatchOptions for a print shop's
 * PDF. Text is matched by a regular expression and its unit converted through MmPer.
 * PrintShopCardSize picks the size from the request, then the design's own, then the classic card.
 */
#include "batch/PrintShop.h"

#include "design/CardDesign.h"
#include "display/Units.h"

#include <QRegularExpression>

#include <cmath>

namespace batch {
namespace {

// Millimetres in one `unit` ("mm", "in", "pt"; empty: mm); 0 for an unknown
// unit.
double MmPer(const QString& unit)
{
    const QString u = unit.trimmed().toLower();
    if (u.isEmpty() || u == QLatin1String("mm"))
        return 1;
    if (u == QLatin1String("in"))
        return display::kMillimetresPerInch;
    if (u == QLatin1String("pt"))
        return display::kMillimetresPerInch / display::kPointsPerInch;
    return 0;
}

}  // namespace

std::optional<double> ParseLengthMm(const QString& text)
{
    static const QRegularExpression kLength(QStringLiteral("^\\s*(\\d+(?:\\.\\d+)?|\\.\\d+)\\s*([a-zA-Z]*)\\s*$"));
    const QRegularExpressionMatch match = kLength.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // An unknown unit such as "3cm" gets 0 here and is refused below instead of reading as 0 mm.
    const double per = MmPer(match.captured(2));
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok);
    // The pattern allows no sign, so a negative length never matches; a value that is not finite
    // is refused too.
    if (!ok || per <= 0 || !std::isfinite(value))
        return std::nullopt;
    return value * per;
}

std::optional<QSizeF> ParseCardSize(const QString& text)
{
    static const QRegularExpression kSize(
        QStringLiteral("^\\s*(\\d+(?:\\.\\d+)?)\\s*[xX×]\\s*(\\d+(?:\\.\\d+)?)\\s*([a-zA-Z]*)\\s*$"));
    const QRegularExpressionMatch match = kSize.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const double per = MmPer(match.captured(3));
    if (per <= 0)
        return std::nullopt;
    // The pattern guarantees digits, so the conversions are not checked; "3.5x2in" multiplies both
    // sides by the millimetres per inch.
    const QSizeF size(match.captured(1).toDouble() * per, match.captured(2).toDouble() * per);
    const auto inRange = [](double mm) { return mm >= kMinPrintCardMm && mm <= kMaxPrintCardMm; };
    // Both sides are checked after conversion, so "10x10" is refused for being under
    // kMinPrintCardMm.
    if (!inRange(size.width()) || !inRange(size.height()))
        return std::nullopt;
    return size;
}

QStringList CommonCardSizes()
{
    return {QStringLiteral("85x55"), QStringLiteral("85x54"), QStringLiteral("90x50"), QStringLiteral("90x55"),
            QStringLiteral("3.5x2in")};
}

QSizeF PrintShopCardSize(const BatchOptions& options, const PrintShopRequest& request)
{
    if (!request.cardMm.isEmpty())
        return request.cardMm;
    if (options.pageStyle.design) {
        const QSizeF own = options.pageStyle.design->SizeMm();
        // A design with an empty size falls through to the classic card.
        if (!own.isEmpty())
            return own;
    }
    return QSizeF(kClassicPrintWidthMm, kClassicPrintHeightMm);
}

void SetUpPrintShop(BatchOptions& options, const page::Stock& page, const PrintShopRequest& request)
{
    options.stock = &page;
    options.format = output::SheetFormat::Pdf;
    options.fill = Fill::Mixed;
    options.document = Document::Run;
    options.startPosition = 1;
    // The default calibration: no printer's correction, whatever the options held.
    options.calibration = output::Calibration();
    // Pictures are kept at up to this resolution at their printed size.
    options.dpi = kPrintShopPictureDpi;
    options.pageStyle.cropMarks = request.cropMarks;
    options.pageStyle.outline = false;
}

}  // namespace batch
