#pragma once

#include "batch/ContactFilter.h"
#include "contacts/Contact.h"
#include "contacts/SourceAccess.h"
#include "display/Units.h"
#include "output/Calibration.h"
#include "output/OutputPath.h"
#include "output/SheetFormat.h"
#include "page/PageStyle.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QPagedPaintDevice;

namespace page {
struct Stock;
}

namespace batch {

// Most threads one batch renders and writes sheets on.
inline constexpr int kMaxJobs = 64;

// How the cards of a page are filled: one contact repeated on every card
// (each contact its own page), or consecutive contacts on consecutive cards.
enum class Fill { Same, Mixed };

// How the pages of a PDF run are gathered into documents: one per contact,
// one per source file (a page per contact), or one for the whole run.
// Mixed fill always makes one document for the run.
enum class Document { Contact, File, Run };

// What the back of each card shows when back pages are made.
// QrCode: a QR code of the contact; Design: the design's own back (its
// <back>), for a design that has one.
enum class BackSide { None, QrCode, Design };

struct BatchOptions {
    QStringList files;  // the list entries, in order (paths)
    // "Save results to this folder:" (the output folder box) or "Save
    // results in folder of original file".
    output::Destination destination;
    output::SheetFormat format = output::SheetFormat::Bmp;
    int dpi = display::kDefaultDpi;  // resolution of BMP and PNG sheets, and of PDF photos above 300 dpi
    int jobs = 1;                    // threads rendering and writing sheets (1 to kMaxJobs)
    // Card stock; nullptr is the six-card sheet.
    const page::Stock* stock = nullptr;
    page::PageStyle pageStyle;  // outline, crop marks, design
    // A printer's correction, applied to pages on stock (pictures, PDF,
    // printer) and to every PDF and printed page.
    output::Calibration calibration;
    Fill fill = Fill::Same;
    // Card position (1-based) the first page starts at; the positions
    // before it stay empty (a part-used sheet of stock).
    int startPosition = 1;
    // Mixed fill: base name of the output; empty for the first source's.
    QString outputName;
    // Fill same: the outputs named by this pattern (ExpandNamePattern in
    // output/OutputNames.h) instead of after their sources; empty: after
    // their sources.
    QString namePattern;
    // PDF with fill same: the documents the pages go into (Document).
    Document document = Document::Contact;
    BackSide back = BackSide::None;
    // The company's own contact (CompanyDetails.h): what a contact lacks of
    // its organisation, work address and telephone, web address and logo
    // is taken from it. None: contacts are taken as they are.
    std::shared_ptr<const contacts::Contact> company;
    // The bytes of standard input, when the caller has read them: a list
    // entry that is exactly "-" is then read from them (instead of a file
    // named "-"), and its outputs are named after `standardInputName`
    // ("stdin.bmp") in the output folder (the current folder beside source).
    std::optional<QByteArray> standardInput;
    QString standardInputName = QStringLiteral("stdin");
    // The format of standard input's bytes: a reader's name
    // (contacts::Readers, "vcard" or "csv").
    QString standardInputFormat = QStringLiteral("vcard");
    // Print instead of writing files: the pages go to this device (a
    // QPrinter, prepared for the stock's paper; for the six-card sheet any
    // paper, the sheet centred on it) as one document for the run; format,
    // destination and names play no part. `printerName` names it in
    // messages and in EntryResult::outputs.
    QPagedPaintDevice* printer = nullptr;
    QString printerName;
    // The contacts made into cards (ContactFilter); the others are read,
    // counted for the positions, and left out without a word.
    ContactFilter filter;
    // How the entries reached over a network (address book URLs) are
    // reached: user, passwords, CA file, timeout.
    contacts::SourceAccess addressBooks;
};

// The list entry that stands for standard input.
inline constexpr const char* kStandardInputEntry = "-";

}  // namespace batch
