#pragma once

#include "output/PageSink.h"
#include "settings/Settings.h"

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

// The range of the calibration, as the settings table declares it
// (settings::kPrintOffsetX, kPrintOffsetY, kPrintScale): offsets in
// millimetres either way, the scale in percent.
inline constexpr double kMaxOffsetMm = settings::kMaxPrintOffsetMm;
inline constexpr double kMinScalePercent = settings::kPrintScale.low;
inline constexpr double kMaxScalePercent = settings::kPrintScale.high;

// The calibration kept in `store`; each value out of its range, or not a
// number, reads as its default (0 mm, 100 %), as the table says.
output::Calibration ReadCalibration(const settings::SettingsStore& store);
void WriteCalibration(settings::SettingsStore& store, const output::Calibration& calibration);

// "X,Y" in millimetres (a decimal point, either sign), each within
// kMaxOffsetMm; nothing when `text` is not that.
std::optional<QPointF> ParseOffset(const QString& text);
// "P" or "P%" (spaces allowed), a percentage from kMinScalePercent to
// kMaxScalePercent; nothing when `text` is not that.
std::optional<double> ParseScale(const QString& text);

}  // namespace batch
