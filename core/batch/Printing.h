#pragma once

#include "batch/BatchConverter.h"
#include "page/Stock.h"

#include <QString>
#include <QStringList>

#include <optional>

class QPrinter;

// Printing a run on a printer, for the desktop program and the command
// line alike: the printer chosen by name, prepared for the stock (its paper
// at 100 %, the whole sheet as the page), and the run painted into it as one
// document. Qt PrintSupport's QPrinter is a paint device without widgets;
// the print dialog stays in the desktop program.
namespace batch {

// The documents' names: print queues show them, and a print to file is
// named after them ("<name>.pdf").
inline constexpr const char* kCardsDocumentName = "Quorlin business cards";
inline constexpr const char* kCalibrationDocumentName = "Quorlin print calibration";

// What stands for the system's default printer where a printer is named
// (any case).
inline constexpr const char* kDefaultPrinterChoice = "default";

// Sets `printer` to the stock's paper, portrait, the whole sheet as the
// page (no margins), so painter units map to the paper at 100 %; the
// document is called `documentName`. The six-card sheet keeps the paper
// the printer has: it is printed centred on any paper.
void PreparePrinter(QPrinter& printer, const page::Stock& stock, const char* documentName = kCardsDocumentName);

// The printers the system offers (CUPS's queues, or whatever the platform
// has), as they are named there.
QStringList PrinterNames();

// The printer `choice` names: a printer of PrinterNames() (its name in any
// case, the exact spelling first), or kDefaultPrinterChoice for the
// system's default printer. Nothing when there is no such printer, with
// `error` saying why, for a person: no printers at all, no default printer,
// or an unknown name with the printers there are.
std::optional<QString> FindPrinter(const QString& choice, QString* error);

// Points `printer` at the system's printer `name` (as FindPrinter gives
// it) and prepares it for `stock` (PreparePrinter): the stock's paper, or
// for the six-card sheet the paper the printer takes by default.
void PrepareNamedPrinter(QPrinter& printer, const QString& name, const page::Stock& stock);

// A run with backs (`backs`) is printed on both sides, flipped on the long
// edge as its back pages are laid out, unless the short edge was chosen (in
// the print dialog); a printer that prints one side only is left so. A run
// without backs keeps what was chosen.
void RequestBothSides(QPrinter& printer, bool backs);

// Runs the batch `options` describe (files, stock, design, fill, start
// position, backs, the contacts chosen, outline, crop marks, calibration)
// as convert would make it, but onto `printer` as one document; format,
// destination and names play no part. Everything the run reports goes to
// `observer`; a printer that cannot be opened is an error of the run. The
// printer is first set to the stock's paper (PreparePrinter's, whatever a
// print dialog chose since; the six-card sheet keeps the paper chosen) and
// to both sides for a run with backs (RequestBothSides).
BatchSummary PrintRun(QPrinter& printer, const BatchOptions& options, BatchObserver& observer);

}  // namespace batch
