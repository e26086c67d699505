/*
 * Turns stored setting text into checked values and back. Each ParseValue trims the text, reads it
 * as its kind and then applies the table's rule: a choice list for ints and Choice words,
 * otherwise the range, with OutOfRange choosing between clamping and nothing. An empty optional
 * means the caller falls back to the setting's default, so malformed text and rejected values
 * behave the same. ValueText and BoolText give the forms that ParseValue reads back.
 */
#include "settings/Settings.h"

#include "paths/PathHelpers.h"

#include <cmath>

namespace settings {
namespace {

// "True"/"False" in any letter case, or a number; nothing for other text.
std::optional<bool> BoolFromText(const QString& text)
{
    // Trimming first lets " true " from a hand-edited file match; the words are tried before the
    // number parse.
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    const double number = trimmed.toDouble(&isNumber);
    if (!isNumber)
        return std::nullopt;
    // Any text that parses as a number counts, so "0.0" gives false while "-3" and "0.5" give
    // true.
    return number != 0.0;
}

// `value` within [low, high] under the setting's rule for values outside.
template <typename T>
std::optional<T> WithinRange(T value, T low, T high, OutOfRange outOfRange)
{
    if (value >= low && value <= high)
        return value;
    // With a range of 1 to 9999 and Clamp, 0 gives 1 and 12000 gives 9999; with Default both give
    // nothing.
    if (outOfRange == OutOfRange::Clamp)
        return value < low ? low : high;
    return std::nullopt;
}

}  // namespace

QString DesktopFolderDefault()
{
    return paths::GetDesktopFolder();
}

QString DefaultOf(const Setting<QString>& setting)
{
    // computedDefault is called on every lookup, so the default follows its function's current
    // result rather than being fixed once.
    return setting.computedDefault ? setting.computedDefault() : QString::fromUtf8(setting.defaultValue);
}

QString DefaultOf(const Choice& setting)
{
    Q_ASSERT(!setting.values.empty());
    // A Choice's default is its first listed word.
    return QString::fromUtf8(setting.values.front());
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool ParseBool(const QString& text, bool fallback)
{
    return BoolFromText(text).value_or(fallback);
}

std::optional<bool> ParseValue(const Setting<bool>&, const QString& text)
{
    return BoolFromText(text);
}

std::optional<int> ParseValue(const Setting<int>& setting, const QString& text)
{
    // Read wider than int, so that a huge number is clamped like any other
    // out-of-range one rather than taken as malformed.
    bool ok = false;
    const qlonglong number = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // A choice list replaces the range check: for kOutputDpi "300" gives 300, but "200" gives
    // nothing although it lies within 96 to 600.
    if (!setting.choices.empty()) {
        for (int choice : setting.choices) {
            if (number == choice)
                return choice;
        }
        return std::nullopt;
    }
    const std::optional<qlonglong> within = WithinRange<qlonglong>(number, setting.low, setting.high, setting.outOfRange);
    if (!within)
        return std::nullopt;
    // The narrowing cast cannot lose anything here: the result lies between low and high, which
    // are ints.
    return int(*within);
}

std::optional<double> ParseValue(const Setting<double>& setting, const QString& text)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    // Infinite and NaN results are rejected here, so they read as the default instead of reaching
    // the range comparisons.
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return WithinRange(number, setting.low, setting.high, setting.outOfRange);
}

std::optional<QString> ParseValue(const Choice& setting, const QString& text)
{
    const QString trimmed = text.trimmed();
    for (const char* value : setting.values) {
        const QString word = QString::fromUtf8(value);
        // The table's spelling is returned, so " PNG " reads as "png".
        if (trimmed.compare(word, Qt::CaseInsensitive) == 0)
            return word;
    }
    return std::nullopt;
}

QString ValueText(bool value)
{
    return BoolText(value);
}

QString ValueText(int value)
{
    return QString::number(value);
}

QString ValueText(double value)
{
    return QString::number(value);
}

}  // namespace settings
