#pragma once

// The units the card design and its outputs are measured in, and the
// conversions between them. Layouts are designed in twips (1440 per inch);
// fonts in points (72 per inch); paper in millimetres; images in pixels at a
// resolution in dots per inch, 96 unless chosen otherwise.
namespace display {

inline constexpr int kDefaultDpi = 96;
inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kTwipsPerPoint = 20;
inline constexpr int kPointsPerInch = 72;
inline constexpr int kCentipointsPerInch = 100 * kPointsPerInch;
inline constexpr double kMillimetresPerInch = 25.4;

// Twips to pixels at `dpi`, rounded to nearest with halves to even: 15 twips
// are one pixel at 96 dpi.
int TwipsToPixels(int twips, int dpi);

// A font size in 1/100 point to whole pixels at `dpi`, rounded half away
// from zero as the platform's point-to-pixel conversion does: 8.25 pt is
// 11 px at 96 dpi and 14 px at 120 dpi.
int CentipointsToPixels(int centipoints, int dpi);

// Millimetres to pixels at `dpi`, unrounded, and back.
double MillimetresToPixels(double millimetres, int dpi);
double PixelsToMillimetres(double pixels, int dpi);

// Dots per metre of `dpi`, rounded, as images store their resolution.
int DotsPerMetre(int dpi);

}  // namespace display
