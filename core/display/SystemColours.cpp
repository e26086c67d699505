#include "display/SystemColours.h"

#include <array>

namespace display {
namespace {

constexpr qint32 Rgb(int r, int g, int b)
{
    return r + 256 * g + 65536 * b;
}

// The default desktop colour scheme, by system colour index.
constexpr std::array<qint32, kSystemColourCount> kSystemColours = {
    Rgb(200, 200, 200),  //  0 scroll bar
    Rgb(0, 0, 0),        //  1 desktop background
    Rgb(153, 180, 209),  //  2 active caption
    Rgb(191, 205, 219),  //  3 inactive caption
    Rgb(240, 240, 240),  //  4 menu
    Rgb(255, 255, 255),  //  5 window background
    Rgb(100, 100, 100),  //  6 window frame
    Rgb(0, 0, 0),        //  7 menu text
    Rgb(0, 0, 0),        //  8 window text
    Rgb(0, 0, 0),        //  9 caption text
    Rgb(180, 180, 180),  // 10 active border
    Rgb(244, 247, 252),  // 11 inactive border
    Rgb(171, 171, 171),  // 12 application workspace
    Rgb(0, 120, 215),    // 13 highlight
    Rgb(255, 255, 255),  // 14 highlight text
    Rgb(240, 240, 240),  // 15 button face
    Rgb(160, 160, 160),  // 16 button shadow
    Rgb(109, 109, 109),  // 17 grey text
    Rgb(0, 0, 0),        // 18 button text
    Rgb(0, 0, 0),        // 19 inactive caption text
    Rgb(255, 255, 255),  // 20 button highlight
    Rgb(105, 105, 105),  // 21 3D dark shadow
    Rgb(227, 227, 227),  // 22 3D light
    Rgb(0, 0, 0),        // 23 tooltip text
    Rgb(255, 255, 225),  // 24 tooltip background
};

}  // namespace

qint32 GetSysColor(int index)
{
    if (index < 0 || index >= kSystemColourCount)
        return 0;
    return kSystemColours[std::size_t(index)];
}

bool IsSystemColour(qint32 value)
{
    return value < 0 && (quint32(value) & 0x7FFFFFFFu) < quint32(kSystemColourCount);
}

qint32 TranslateSystemColour(qint32 value)
{
    return IsSystemColour(value) ? GetSysColor(int(quint32(value) & 0x7FFFFFFFu)) : value;
}

QRgb ToRgb(qint32 value)
{
    const quint32 c = quint32(TranslateSystemColour(value));
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QColor ToQColor(qint32 value)
{
    return QColor::fromRgb(ToRgb(value));
}

}  // namespace display
