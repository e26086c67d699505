#pragma once

#include <QColor>
#include <QRgb>
#include <QtGlobal>

namespace display {

// Colour values are 32-bit: red + 256 * green + 65536 * blue. A negative
// value whose low 31 bits are 0 to 24 names a system display colour.
inline constexpr int kSystemColourCount = 25;
inline constexpr qint32 kSystemColourFlag = qint32(0x80000000u);

// System colour indexes used by the strip and the card.
inline constexpr int kColourWindow = 5;
inline constexpr int kColourWindowText = 8;
inline constexpr int kColourButtonFace = 15;
inline constexpr int kColourButtonShadow = 16;
inline constexpr int kColourButtonText = 18;
inline constexpr int kColourButtonHighlight = 20;
inline constexpr int kColor3DDarkShadow = 21;
inline constexpr int kColor3DLight = 22;

// The value naming system colour `index`.
constexpr qint32 SystemColour(int index)
{
    return qint32(quint32(kSystemColourFlag) | quint32(index));
}

// The colour of system display element `index` (0 to 24) in the default
// desktop colour scheme; black for any other index. The table is fixed so
// that a sheet looks the same on every machine.
qint32 GetSysColor(int index);

// True for a value that names a system colour (top bit set, index <= 24).
bool IsSystemColour(qint32 value);

// A system colour value becomes the colour it names; every other value
// (including top-bit values with an index above 24) is returned unchanged.
qint32 TranslateSystemColour(qint32 value);

// The opaque Qt colour of a value after system-colour translation. The top
// byte of a concrete colour is ignored.
QRgb ToRgb(qint32 value);
QColor ToQColor(qint32 value);

}  // namespace display
