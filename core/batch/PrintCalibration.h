#pragma once

#include "output/PageSink.h"

#include <QPointF>
#include <QString>

#include <optional>

namespace settings {
class SettingsStore;
}

// The print calibration as the settings keep it: one value, set in the
// desktop program's "Print Calibration..." and used by every print, PDF and
// page on stock, the desktop program's and quorlin-cli's alike.
namespace batch {

// Settings keys (text): millimetres, millimetres, percent.
inline constexpr const char* kPrintOffsetXKey = "PrintOffsetX";
inline constexpr const char* kPrintOffsetYKey = "PrintOffsetY";
inline constexpr const char* kPrintScaleKey = "PrintScale";

// The range of the calibration: offsets in millimetres either way, the
// scale in percent.
inline constexpr double kMaxOffsetMm = 50;
inline constexpr double kMinScalePercent = 50;
inline constexpr double kMaxScalePercent = 200;

// The calibration kept in `store`; each value out of its range, or not a
// number, reads as its default (0 mm, 100 %).
output::Calibration ReadCalibration(const settings::SettingsStore& store);
void WriteCalibration(settings::SettingsStore& store, const output::Calibration& calibration);

// "X,Y" in millimetres (a decimal point, either sign), each within
// kMaxOffsetMm; nothing when `text` is not that.
std::optional<QPointF> ParseOffset(const QString& text);

}  // namespace batch
