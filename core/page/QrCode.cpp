#include "page/QrCode.h"

#include <QPainter>
#include <QPainterPath>

#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace page {

namespace {

// ECI assignment number of UTF-8.
constexpr unsigned kEciUtf8 = 26;

bool IsAscii(const QByteArray& data)
{
    return std::all_of(data.begin(), data.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The symbol of `data` at `level`: with the UTF-8 marker (ECI 26) ahead of
// the bytes when they are not plain ASCII, since readers without it guess the
// encoding of 8-bit data, often as Shift JIS or Latin-1.
QRcode* Encode(const QByteArray& data, QRecLevel level)
{
    const std::unique_ptr<QRinput, decltype(&QRinput_free)> input(QRinput_new2(0, level), &QRinput_free);
    if (!input)
        return nullptr;
    if (!IsAscii(data) && QRinput_appendECIheader(input.get(), kEciUtf8) != 0)
        return nullptr;
    if (QRinput_append(input.get(), QR_MODE_8, static_cast<int>(data.size()),
                       reinterpret_cast<const unsigned char*>(data.constData()))
        != 0)
        return nullptr;
    return QRcode_encodeInput(input.get());
}

}  // namespace

std::optional<QrSymbol> EncodeQr(const QByteArray& data)
{
    if (data.isEmpty())
        return std::nullopt;
    for (QRecLevel level : {QR_ECLEVEL_M, QR_ECLEVEL_L}) {
        const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(Encode(data, level), &QRcode_free);
        if (!code)
            continue;
        QrSymbol symbol;
        symbol.size = code->width;
        symbol.modules.resize(static_cast<size_t>(code->width) * code->width);
        for (size_t i = 0; i < symbol.modules.size(); ++i)
            symbol.modules[i] = (code->data[i] & 1) != 0;
        return symbol;
    }
    return std::nullopt;
}

QRectF QrSquare(const QRectF& area, int modules)
{
    if (modules <= 0)
        return {};
    const double module = std::min(area.width(), area.height()) / (modules + 2 * kQrQuietModules);
    QRectF square(0, 0, module * modules, module * modules);
    square.moveCenter(area.center());
    return square;
}

void PaintQr(QPainter& painter, const QrSymbol& symbol, const QRectF& square, const QColor& colour)
{
    if (symbol.size <= 0)
        return;
    const double module = square.width() / symbol.size;
    // One path filled once: on PDF viewers that smooth edges, rectangles
    // filled one by one show faint seams where they meet.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (int y = 0; y < symbol.size; ++y) {
        for (int x = 0; x < symbol.size;) {
            if (!symbol.Dark(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < symbol.size && symbol.Dark(x, y))
                ++x;
            path.addRect(QRectF(square.left() + start * module, square.top() + y * module, (x - start) * module,
                                module));
        }
    }
    painter.fillPath(path, colour);
}

}  // namespace page
