#pragma once

#include <QByteArray>
#include <QColor>
#include <QRectF>

#include <optional>
#include <vector>

class QPainter;

namespace page {

// A QR code symbol: `size` x `size` modules, row by row, true for dark.
struct QrSymbol {
    int size = 0;
    std::vector<bool> modules;

    bool Dark(int x, int y) const { return modules[static_cast<size_t>(y) * size + x]; }
};

// Encodes `data` as bytes (8-bit mode, marked as UTF-8 when it is not plain
// ASCII) with medium error correction, or low when that is what lets it fit;
// nothing when the data is too long for any QR code (about 2,900 bytes) or
// encoding fails.
std::optional<QrSymbol> EncodeQr(const QByteArray& data);

// Modules that must stay light around a symbol for readers to find it.
inline constexpr int kQrQuietModules = 4;

// The largest square a symbol of `modules` modules fits into inside `area`
// with its quiet zone, centred; the module size is the square's side over
// `modules`.
QRectF QrSquare(const QRectF& area, int modules);

// Paints the dark modules of `symbol` into `square` (painter units) as
// filled rectangles, one per horizontal run, in `colour`. The light modules and
// the quiet zone are left unpainted.
void PaintQr(QPainter& painter, const QrSymbol& symbol, const QRectF& square, const QColor& colour = Qt::black);

}  // namespace page
