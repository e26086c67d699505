#pragma once

#include "batch/BatchOptions.h"
#include "page/Stock.h"

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

// The PDF a print shop prints from: one page per card face, the page the
// card and its bleed, fronts and backs in turn.
namespace batch {

// The bleed when none is given, and the most there may be, in millimetres.
inline constexpr double kDefaultBleedMm = 3;
inline constexpr double kMaxBleedMm = 10;
// Photos and pictures on a print shop's page are prepared at their printed
// size at up to this resolution (pixels per inch).
inline constexpr int kPrintShopPictureDpi = 600;
// The card sizes taken, in millimetres on each side.
inline constexpr double kMinPrintCardMm = 20;
inline constexpr double kMaxPrintCardMm = 300;
// The card of a print shop's PDF for the built-in classic card, which has
// no size of its own print shops make: the common European card.
inline constexpr double kClassicPrintWidthMm = 85;
inline constexpr double kClassicPrintHeightMm = 55;

// A length with its unit, in millimetres: "3mm", "3 mm", "0.125in",
// "9pt"; a bare number is millimetres. Nothing for anything else, a
// negative length included.
std::optional<double> ParseLengthMm(const QString& text);

// A card size "WxH" with one unit for both ("85x55", "85x55mm",
// "3.5x2in", "3.5 x 2 in"), in millimetres. Nothing when malformed or
// outside kMinPrintCardMm..kMaxPrintCardMm.
std::optional<QSizeF> ParseCardSize(const QString& text);

// The sizes print shops commonly take, as --card accepts them.
QStringList CommonCardSizes();

struct PrintShopRequest {
    QSizeF cardMm;  // empty: the design's own size
    double bleedMm = kDefaultBleedMm;
    bool cropMarks = false;
};

// The card of `options`' design (or the classic card) for a print shop's
// PDF: `request.cardMm` when given, else the design's own size.
QSizeF PrintShopCardSize(const BatchOptions& options, const PrintShopRequest& request);

// Sets `options` up for one print shop's PDF for the run on `page`
// (made by page::PrintShopPage, kept alive by the caller for the run):
// PDF, consecutive cards (one a page), one document, no printer's
// correction, pictures at up to kPrintShopPictureDpi, crop marks as asked.
// Photos with alpha are flattened on white (nothing on the page is
// transparent).
void SetUpPrintShop(BatchOptions& options, const page::Stock& page, const PrintShopRequest& request);

}  // namespace batch
