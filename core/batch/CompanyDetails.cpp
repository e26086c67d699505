/*
 * Reads the company's own contact from a vCard file and fills a contact's gaps from it.
 * ReadCompany must succeed first, and its result is passed to FillFromCompany for each contact.
 * That call changes the contact in place, one part at a time: organisation, work address, work
 * telephone, web addresses and logo. Each part is copied only when the contact lacks it, so what
 * the contact has is kept.
 */
#include "batch/CompanyDetails.h"

#include "vcard/VCardReader.h"

#include <algorithm>

namespace batch {
namespace {

bool IsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

bool HasWorkAddress(const contacts::Contact& contact)
{
    return std::any_of(contact.Addresses().cbegin(), contact.Addresses().cend(), [](const contacts::PostalAddress& a) {
        // A work-marked address counts only when it has components or a non-blank label.
        return (a.kinds & contacts::kKindWork) && (!a.IsEmpty() || !IsBlank(a.label));
    });
}

bool IsWorkVoice(const contacts::ContactValue& v)
{
    // A work voice number: marked work, not a mobile, fax or pager, with a non-blank value.
    return !(v.kinds & (contacts::kKindFax | contacts::kKindPager | contacts::kKindCell))
           && (v.kinds & contacts::kKindWork) && !IsBlank(v.value);
}

}  // namespace

// Fails when the file cannot be read, holds no vCard, or holds more than one contact. On failure
// `*error` gets the reason when `error` is not null; on success it is left untouched.
std::optional<contacts::Contact> ReadCompany(const QString& path, QString* error)
{
    const contacts::FileReading reading = vcard::ReadVCardFile(path);
    QString problem;
    if (reading.fileError)
        problem = reading.fileError->Description();
    else if (reading.contacts.isEmpty())
        problem = vcard::NoVCardFoundText(path);
    else if (reading.contacts.size() > 1)
        problem = QStringLiteral("%1 holds %2 contacts; the company's vCard file holds the company alone")
                      .arg(path)
                      .arg(reading.contacts.size());
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return std::nullopt;
    }
    return reading.contacts.first().contact;
}

void FillFromCompany(contacts::Contact& contact, const contacts::Contact& company)
{
    // The units are copied only together with the name, so a contact that has its own organisation
    // keeps its own units.
    if (IsBlank(contact.Organization())) {
        contact.SetOrganization(company.Organization());
        if (contact.OrganizationUnits().isEmpty())
            contact.SetOrganizationUnits(company.OrganizationUnits());
    }
    if (!HasWorkAddress(contact)) {
        // The company's work addresses; a company's address written without
        // a kind is its work address all the same.
        const bool marked = HasWorkAddress(company);
        // Each address is a copy, so adding the work kind leaves the company's unchanged. When the
        // company has no marked work address, every one of its addresses is copied, HOME ones too.
        for (contacts::PostalAddress address : company.Addresses()) {
            if (marked && !(address.kinds & contacts::kKindWork))
                continue;
            address.kinds |= contacts::kKindWork;
            contact.Addresses().append(address);
        }
        // The flat business fields are copied only when all six checked ones are blank; the post
        // office box and extended address are copied as well, even though they are not checked.
        const bool flatEmpty = IsBlank(contact.BusinessAddress1()) && IsBlank(contact.BusinessAddress2())
                               && IsBlank(contact.BusinessCity()) && IsBlank(contact.BusinessPostal())
                               && IsBlank(contact.BusinessCountry()) && IsBlank(contact.BusinessState());
        if (flatEmpty) {
            contact.SetBusinessAddress1(company.BusinessAddress1());
            contact.SetBusinessAddress2(company.BusinessAddress2());
            contact.SetBusinessCity(company.BusinessCity());
            contact.SetBusinessState(company.BusinessState());
            contact.SetBusinessPostal(company.BusinessPostal());
            contact.SetBusinessCountry(company.BusinessCountry());
            contact.SetBusinessPostOfficeBox(company.BusinessPostOfficeBox());
            contact.SetBusinessExtendedAddress(company.BusinessExtendedAddress());
        }
    }
    if (std::none_of(contact.PhoneNumbers().cbegin(), contact.PhoneNumbers().cend(), IsWorkVoice)) {
        // The company's voice numbers, as work numbers; its mobiles, faxes
        // and pagers are people's, not the company's.
        for (contacts::ContactValue phone : company.PhoneNumbers()) {
            // Mobiles, faxes, pagers and blank numbers are skipped; the rest become work numbers,
            // even those the company marked home.
            if ((phone.kinds & (contacts::kKindFax | contacts::kKindPager | contacts::kKindCell)) || IsBlank(phone.value))
                continue;
            phone.kinds |= contacts::kKindWork;
            contact.PhoneNumbers().append(phone);
        }
        if (contact.BusinessPhones().isEmpty())
            contact.SetBusinessPhones(company.BusinessPhones());
    }
    // all_of is true on an empty list, so a contact with no web addresses, or only blank ones,
    // takes the company's.
    if (std::all_of(contact.Urls().cbegin(), contact.Urls().cend(), IsBlank))
        contact.SetUrls(company.Urls());
    if (contact.Logo().isEmpty())
        contact.SetLogo(company.Logo());
}

}  // namespace batch
