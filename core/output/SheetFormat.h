#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace output {

// The file formats a sheet (or a page of cards) is written in. BMP is the
// program's standard output; PNG and PDF are for printing.
enum class SheetFormat {
    Bmp,  // 24-bit Windows bitmap
    Png,  // 24-bit PNG with its resolution recorded
    Pdf,  // vector PDF, page size true to the paper
};

// "bmp", "png", "pdf": the name the command line and the settings use.
QString FormatName(SheetFormat format);
// ".bmp", ".png", ".pdf".
QString FormatSuffix(SheetFormat format);
// The format called `name` (any letter case), or nothing.
std::optional<SheetFormat> ParseSheetFormat(const QString& name);
// Every format's name, the default first.
QStringList FormatNames();

// True for the formats written as one picture per page.
inline bool IsRaster(SheetFormat format)
{
    return format != SheetFormat::Pdf;
}

}  // namespace output
