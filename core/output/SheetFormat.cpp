/*
 * Maps each SheetFormat to its lowercase name through one table, kFormats, which every function
 * here walks in order, so its first row is the default.
 */
#include "output/SheetFormat.h"

#include <array>

namespace output {
namespace {

struct FormatRow {
    SheetFormat format;
    const char* name;
};

constexpr std::array<FormatRow, 3> kFormats{{
    {SheetFormat::Bmp, "bmp"},
    {SheetFormat::Png, "png"},
    {SheetFormat::Pdf, "pdf"},
}};

}  // namespace

QString FormatName(SheetFormat format)
{
    for (const FormatRow& row : kFormats) {
        if (row.format == format)
            return QString::fromLatin1(row.name);
    }
    // An enum value with no row in the table falls back to the first row's name.
    return QString::fromLatin1(kFormats[0].name);
}

QString FormatSuffix(SheetFormat format)
{
    return QLatin1Char('.') + FormatName(format);
}

std::optional<SheetFormat> ParseSheetFormat(const QString& name)
{
    for (const FormatRow& row : kFormats) {
        // The comparison ignores case, so "PNG" and "Png" both give Png; an unknown name gives
        // nothing.
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0)
            return row.format;
    }
    return std::nullopt;
}

QStringList FormatNames()
{
    QStringList names;
    for (const FormatRow& row : kFormats)
        names << QString::fromLatin1(row.name);
    return names;
}

}  // namespace output
