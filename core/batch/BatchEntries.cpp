/*
 * Reads each batch entry into a contact sink and works out what its outputs are named after.
 * ReadEntry takes standard input's bytes or reads the source path. When the options hold a
 * company, it wraps the caller's sink so that each contact is filled from the company first.
 * NamingPath and NameFieldsOf supply the naming side, and NoFolderMessage the text for a missing
 * output folder.
 */
#include "batch/BatchEntries.h"

#include "batch/BatchObserver.h"
#include "batch/CardFields.h"
#include "batch/CompanyDetails.h"
#include "contacts/ContactSource.h"

namespace batch {

std::optional<report::Error> ReadEntry(const BatchOptions& options, const QString& path,
                                       const contacts::ContactSink& given)
{
    // Every contact takes what it lacks from the company's details.
    const contacts::ContactSink withCompany = [&](contacts::ContactReading&& reading, qsizetype index, qsizetype count) {
        FillFromCompany(reading.contact, *options.company);
        return given(std::move(reading), index, count);
    };
    // The wrapper dereferences options.company, so it is chosen only when a company is set; it
    // captures by reference and is used only within this call.
    const contacts::ContactSink& sink = options.company ? withCompany : given;
    if (options.standardInput && path == QLatin1String(kStandardInputEntry)) {
        // A format name ReaderNamed does not know falls back to the first reader in
        // contacts::Readers().
        const contacts::Reader* reader = contacts::ReaderNamed(options.standardInputFormat);
        return contacts::ReadContactBytes(*options.standardInput, reader ? *reader : contacts::Readers().first(), path,
                                          sink);
    }
    return contacts::ReadContacts(path, sink, options.addressBooks);
}

QString NamingPath(const BatchOptions& options, const QString& path)
{
    if (options.standardInput && path == QLatin1String(kStandardInputEntry))
        return options.standardInputName;
    return contacts::NamingPath(path);
}

output::NameFields NameFieldsOf(const contacts::Contact& contact, const QString& namingPath, qsizetype index, int page)
{
    const CardFields card = CardTextFieldsOf(contact);
    // n is 1-based while index is 0-based: the file's third contact (index 2) gets n = 3.
    return {.name = card.name,
            .org = card.organisation.join(QStringLiteral(", ")),
            .file = output::OutputBaseName(namingPath),
            .n = static_cast<int>(index + 1),
            .page = page};
}

QString NoFolderMessage(const QString& folder)
{
    const QString text = QString::fromLatin1(kNoFolderText);
    // An empty folder gives the text alone; a folder "out" gives the text, a line break, then
    // "out".
    return folder.isEmpty() ? text : text + QLatin1Char('\n') + folder;
}

}  // namespace batch
