#pragma once

#include "batch/RunContext.h"

#include <QString>

namespace batch {

// True when `options` need pages composed on stock rather than the
// one-sheet-per-contact run: mixed fill, stock other than the six-card
// sheet, a start position past the first card, crop marks, card backs, a
// card design of its own (PageStyle::design), or
// PDF pages gathered into documents (Document::File, Document::Run).
bool UsesStockRun(const BatchOptions& options);

// Pages of cards on a stock (BatchOptions::stock), the run beside the
// one-sheet-per-contact run (see UsesStockRun). Contacts are read one
// at a time and pages written as they fill, so memory does not grow with the
// number of contacts or pages.
//
// Fill::Same: each contact gets a page of its own with every card showing
// it, named as sheets are ("<base>.pdf", "<base>-2.pdf", ... in the
// destination, or by BatchOptions::namePattern). A PDF with Document::File
// gathers the pages of each entry into one document named as a sheet of a
// one-contact file ("<base>.pdf"), written once the entry is read; with
// Document::Run into one document for the run, named as a mixed PDF. The
// pages of such a document, mixed ones included, are listed in its outline
// by the names of their contacts. Fill::Mixed: consecutive contacts fill the card positions of
// consecutive pages; a PDF is one document for the whole run,
// "<base>.pdf" in the destination folder (beside the first source when
// results go beside their sources), a raster format one file per page,
// "<base>-0001.png", "<base>-0002.png", ...; the base is
// BatchOptions::outputName, else the first entry's file name without its
// extension. Every name goes through the run's claims (OutputNames), back
// pages ("<name>-back.png") and numbered pages included, so no page replaces
// another of the same run. BatchOptions::startPosition leaves the positions
// before it empty on the first page. A PDF appears whole or not at all.
// Numbered pages left from an earlier, longer run of the same base are
// named in a warning, not removed.
//
// The observer hears of every entry and contact as in the per-contact run;
// an entry is finished once every page holding one of its cards has been
// written (for a mixed PDF: painted into the document), and its outputs are
// the files those pages went to. A page that cannot be written is reported
// under the contact that completed it, and the run goes on; a card back
// whose contact is too long for a QR code is reported under that contact. A
// mixed PDF is stopped at the first write that fails (a full disk), reported
// with its path, and nothing more is painted. An entry none of whose cards
// reached a file counts as failed, error or not (so does every entry of a
// mixed PDF that could not be completed, finished before or not).
// BatchSummary::sheets counts the pages written.
//
// With BatchOptions::jobs > 1, worker threads prepare the pages ahead of the
// one written next (a few per job): each card's fields, photo, warnings, QR
// code and layout, and a picture format's rendering and encoding. The
// calling thread reads, places, paints PDF pages and writes, in reading
// order, so the observer hears the same, in the same order, and the same
// names and pages are written as with one job. A stop asked for while the
// workers are ahead still places the contacts already read.
void RunStockPages(const RunContext& run, BatchSummary& summary);

// The output base name of a mixed run: `name` when given, else
// output::OutputBaseName of `firstSource`.
QString MixedBaseName(const QString& name, const QString& firstSource);

}  // namespace batch
