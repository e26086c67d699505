#pragma once

#include "batch/PrintShop.h"

#include <QString>

#include <optional>

namespace cli {

class CommandLine;

// What --print-shop and its options ask of `convert`.
struct PrintShopArguments {
    batch::PrintShopRequest request;
    bool pdfx = false;
    QString iccProfile;   // with pdfx: the output intent's profile
    QString ghostscript;  // with pdfx: the program that converts
};

// Declares --print-shop, --bleed, --card, --pdfx and --icc.
void DeclarePrintShopOptions(CommandLine& line);

// Reads them: nothing (and `error` left empty) when --print-shop is not
// given and none of its options is; nothing with `error` set on a usage
// error (an option of its own without it, one that does not go with it, a
// bleed or card size out of range, --pdfx without Ghostscript, a profile
// that is not a CMYK output profile).
std::optional<PrintShopArguments> ReadPrintShopOptions(const CommandLine& line, QString& error);

}  // namespace cli
