/*
 * Declares the print-shop options on a command line and reads them back into a PrintShopArguments,
 * turning misuse into one error message. DeclarePrintShopOptions has to run before
 * ReadPrintShopOptions so the options exist to be queried. The reader checks rules in a fixed
 * order: options that need --print-shop, --icc that needs --pdfx, then options that clash with
 * print-shop output. After that it parses the bleed and the card size, and last it looks for
 * Ghostscript and checks the profile. The first broken rule returns, leaving its message in
 * `error`.
 */
#include "PrintShopOptions.h"

#include "CommandLine.h"

#include "output/PdfX.h"

namespace cli {

void DeclarePrintShopOptions(CommandLine& line)
{
    line.AddFlag({QStringLiteral("print-shop")},
                 QStringLiteral("one PDF for a print shop: a page per card face, the card with its bleed, backs "
                                "after their fronts"));
    line.AddValue({QStringLiteral("bleed")}, QStringLiteral("LENGTH"),
                  QStringLiteral("with --print-shop: the bleed on every side, 0 to %1 mm (default %2mm; mm, in or pt)")
                      .arg(QString::number(batch::kMaxBleedMm), QString::number(batch::kDefaultBleedMm)));
    line.AddValue({QStringLiteral("card")}, QStringLiteral("WxH"),
                  QStringLiteral("with --print-shop: the card's size in mm or in (%1; default the design's own)")
                      .arg(batch::CommonCardSizes().join(QStringLiteral(", "))));
    line.AddFlag({QStringLiteral("pdfx")},
                 QStringLiteral("with --print-shop: convert the PDF to CMYK PDF/X-3 with Ghostscript"));
    line.AddValue({QStringLiteral("icc")}, QStringLiteral("FILE"),
                  QStringLiteral("with --pdfx: the CMYK output profile of the print (default Ghostscript's %1)")
                      .arg(QLatin1String(output::kDefaultCmykProfile)));
}

std::optional<PrintShopArguments> ReadPrintShopOptions(const CommandLine& line, QString& error)
{
    // Both "not asked for" and a usage error return nothing, so an empty error is what tells the
    // caller the first case.
    error.clear();
    const bool asked = line.IsSet(QStringLiteral("print-shop"));
    // --icc is not in this loop because the next check covers it: without --print-shop, --icc
    // alone fails there, since --pdfx cannot be set either.
    for (const char* own : {"bleed", "card", "pdfx"}) {
        if (!asked && line.IsSet(QLatin1String(own))) {
            error = QStringLiteral("--%1 goes with --print-shop").arg(QLatin1String(own));
            return std::nullopt;
        }
    }
    // This runs even without --print-shop, so a lone --icc gets this message rather than the
    // --print-shop one.
    if (line.IsSet(QStringLiteral("icc")) && !line.IsSet(QStringLiteral("pdfx"))) {
        error = QStringLiteral("--icc gives the profile of --pdfx: use it with --pdfx");
        return std::nullopt;
    }
    // This is reached only when no print-shop option at all was given, so `error` stays empty.
    if (!asked)
        return std::nullopt;
    // The page, the document and where it goes are the print shop's.
    const std::pair<const char*, const char*> others[] = {
        {"stock", "--stock"},   {"format", "--format"},   {"fill", "--fill"},     {"document", "--document"},
        {"start", "--start"},   {"print", "--print"},     {"beside", "--beside"}, {"outline", "--outline"},
        {"offset", "--offset"}, {"scale", "--scale"},     {"dpi", "--dpi"}};
    // When several clashing options are given, the first one in the table's order is the one
    // reported.
    for (const auto& [option, shown] : others) {
        if (line.IsSet(QLatin1String(option))) {
            error = QStringLiteral("--print-shop makes one PDF of card-sized pages for the run: %1 does not go with it")
                        .arg(QLatin1String(shown));
            return std::nullopt;
        }
    }
    PrintShopArguments parsed;
    // --crop-marks is not among the options declared above and is not checked against
    // --print-shop; it only sets the request's flag.
    parsed.request.cropMarks = line.IsSet(QStringLiteral("crop-marks"));
    if (line.IsSet(QStringLiteral("bleed"))) {
        const QString text = line.Value(QStringLiteral("bleed"));
        const std::optional<double> bleed = batch::ParseLengthMm(text);
        // A hair over the limit is the limit written in another unit.
        if (!bleed || *bleed > batch::kMaxBleedMm + 1e-9) {
            error = QStringLiteral("--bleed needs a length from 0 to %1 mm (3mm, 0.125in, 9pt), not '%2'")
                        .arg(QString::number(batch::kMaxBleedMm), text);
            return std::nullopt;
        }
        // Without --bleed, bleedMm keeps whatever PrintShopRequest starts with.
        parsed.request.bleedMm = *bleed;
    }
    if (line.IsSet(QStringLiteral("card"))) {
        const QString text = line.Value(QStringLiteral("card"));
        const std::optional<QSizeF> card = batch::ParseCardSize(text);
        if (!card) {
            error = QStringLiteral("--card needs the card's WxH in mm or in (%1), each side %2 to %3 mm, not '%4'")
                        .arg(batch::CommonCardSizes().join(QStringLiteral(", ")),
                             QString::number(batch::kMinPrintCardMm), QString::number(batch::kMaxPrintCardMm), text);
            return std::nullopt;
        }
        // Without --card, cardMm keeps the request's own value, which the help text describes as
        // the design's size.
        parsed.request.cardMm = *card;
    }
    parsed.pdfx = line.IsSet(QStringLiteral("pdfx"));
    if (parsed.pdfx) {
        // Ghostscript is looked up while the options are read, so a missing gs is a usage error
        // rather than a failure during conversion.
        parsed.ghostscript = output::FindGhostscript();
        if (parsed.ghostscript.isEmpty()) {
            error = QStringLiteral("--pdfx converts the PDF with Ghostscript (gs), which is not installed");
            return std::nullopt;
        }
        // The default profile name goes through the same check as a file given with --icc.
        parsed.iccProfile = line.IsSet(QStringLiteral("icc")) ? line.Value(QStringLiteral("icc"))
                                                               : QString::fromLatin1(output::kDefaultCmykProfile);
        const QString problem = output::ProblemWithCmykProfile(parsed.iccProfile);
        if (!problem.isEmpty()) {
            error = QStringLiteral("--pdfx: ") + problem;
            return std::nullopt;
        }
    }
    return parsed;
}

}  // namespace cli
