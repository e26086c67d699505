#include "batch/PrintCalibration.h"

#include "settings/SettingsStore.h"

#include <cmath>

namespace batch {
namespace {

double ReadNumber(const settings::SettingsStore& store, const char* key, double fallback, double low, double high)
{
    bool ok = false;
    const double value = store.Read(QString::fromLatin1(key), QString()).toDouble(&ok);
    return ok && std::isfinite(value) && value >= low && value <= high ? value : fallback;
}

}  // namespace

output::Calibration ReadCalibration(const settings::SettingsStore& store)
{
    output::Calibration c;
    c.offsetX = ReadNumber(store, kPrintOffsetXKey, 0, -kMaxOffsetMm, kMaxOffsetMm);
    c.offsetY = ReadNumber(store, kPrintOffsetYKey, 0, -kMaxOffsetMm, kMaxOffsetMm);
    c.scalePercent = ReadNumber(store, kPrintScaleKey, 100, kMinScalePercent, kMaxScalePercent);
    return c;
}

void WriteCalibration(settings::SettingsStore& store, const output::Calibration& calibration)
{
    store.Write(QString::fromLatin1(kPrintOffsetXKey), QString::number(calibration.offsetX));
    store.Write(QString::fromLatin1(kPrintOffsetYKey), QString::number(calibration.offsetY));
    store.Write(QString::fromLatin1(kPrintScaleKey), QString::number(calibration.scalePercent));
}

std::optional<QPointF> ParseOffset(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return std::nullopt;
    double values[2];
    for (int i = 0; i < 2; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(values[i]) || std::abs(values[i]) > kMaxOffsetMm)
            return std::nullopt;
    }
    return QPointF(values[0], values[1]);
}

}  // namespace batch
