/*
 * Implements the unit conversions declared in the header, each scaling through one inch in double
 * precision and rounding only where an integer is returned.
 */
#include "display/Units.h"

#include <cmath>

namespace display {

int TwipsToPixels(int twips, int dpi)
{
    // nearbyint rounds halves to even in the default rounding mode.
    return static_cast<int>(std::nearbyint(static_cast<double>(twips) * dpi / kTwipsPerInch));
}

int CentipointsToPixels(int centipoints, int dpi)
{
    return static_cast<int>(std::lround(static_cast<double>(centipoints) * dpi / kCentipointsPerInch));
}

double MillimetresToPixels(double millimetres, int dpi)
{
    return millimetres * dpi / kMillimetresPerInch;
}

double PixelsToMillimetres(double pixels, int dpi)
{
    return pixels * kMillimetresPerInch / dpi;
}

int DotsPerMetre(int dpi)
{
    // At 96 dpi this is 96000 / 25.4 = 3779.53, which rounds to 3780.
    return static_cast<int>(std::lround(dpi * 1000.0 / kMillimetresPerInch));
}

}  // namespace display
