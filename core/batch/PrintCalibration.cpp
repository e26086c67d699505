/*
 * Moves the print calibration between the settings store and output::Calibration, and parses typed
 * offsets and scales with the rules the settings apply. Reading and writing go key by key: two
 * offsets and one scale. The parsers split or strip the text and hand each part to
 * settings::ParseValue, so any value it refuses comes back as nothing.
 */
#include "batch/PrintCalibration.h"

#include "settings/SettingsStore.h"

namespace batch {

output::Calibration ReadCalibration(const settings::SettingsStore& store)
{
    output::Calibration c;
    c.offsetX = store.Get(settings::kPrintOffsetX);
    c.offsetY = store.Get(settings::kPrintOffsetY);
    c.scalePercent = store.Get(settings::kPrintScale);
    return c;
}

void WriteCalibration(settings::SettingsStore& store, const output::Calibration& calibration)
{
    store.Set(settings::kPrintOffsetX, calibration.offsetX);
    store.Set(settings::kPrintOffsetY, calibration.offsetY);
    store.Set(settings::kPrintScale, calibration.scalePercent);
}

std::optional<QPointF> ParseOffset(const QString& text)
{
    // Exactly one comma: "1.5,-2" gives two parts, while "1", "1,2,3" or an empty text are
    // refused.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return std::nullopt;
    // The stored offsets' rules: a value the settings would not keep is
    // refused here too.
    const std::optional<double> x = settings::ParseValue(settings::kPrintOffsetX, parts[0]);
    const std::optional<double> y = settings::ParseValue(settings::kPrintOffsetY, parts[1]);
    if (!x || !y)
        return std::nullopt;
    return QPointF(*x, *y);
}

std::optional<double> ParseScale(const QString& text)
{
    // Every percent sign is removed, wherever it stands, so "95%" and "95" reach ParseValue alike.
    return settings::ParseValue(settings::kPrintScale, QString(text).remove(QLatin1Char('%')));
}

}  // namespace batch
