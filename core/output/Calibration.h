#pragma once

class QTransform;

namespace output {

// Corrects what a printer does to a page: an offset in millimetres
// (positive moves the print right and down) and a scale in percent, applied
// to the whole page about its top-left corner.
struct Calibration {
    double offsetX = 0;
    double offsetY = 0;
    double scalePercent = 100;

    bool IsIdentity() const { return offsetX == 0 && offsetY == 0 && scalePercent == 100; }
    // The correction on a device of `dpiX` x `dpiY` pixels per inch, in its
    // pixels: the offset, then the scale (a scale of 0 or less counts as 100 %).
    QTransform OnDevice(double dpiX, double dpiY) const;
};

}  // namespace output
