#pragma once

#include "contacts/Contact.h"

#include <QString>

#include <optional>

// The company's own details (--company FILE.vcf, the desktop's company
// vCard) fill in what a staff member's contact lacks: the organisation, a
// work address, a work telephone number, a web address and the logo. What
// the contact has always wins; nothing else is taken from the company.
namespace batch {

// Reads the company's vCard file: exactly one contact. `error` names the
// file and the problem (unreadable, no vCard, more than one contact).
std::optional<contacts::Contact> ReadCompany(const QString& path, QString* error);

// Fills in `contact` what it lacks from `company`, as above.
void FillFromCompany(contacts::Contact& contact, const contacts::Contact& company);

}  // namespace batch
