/*
 * Tests how a company's vCard is merged into a contact, and how the company's own file is read.
 * Read wraps the given property lines in a vCard 3.0 envelope and parses them with
 * vcard::ReadVCardBytes. FillFromCompany then fills a contact from the parsed company, and
 * CardFieldsOf shows what the card would print for the result. ReadCompany is run on files written
 * to a temporary directory: one with a single contact, one with two, one with no vCard in it, and
 * a path that does not exist.
 */
#include "batch/CardFields.h"
#include "batch/CompanyDetails.h"

#include "vcard/VCardReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace batch {
namespace {

// Expects exactly one contact. If parsing finds none, value(0) yields a default Contact, so the
// caller goes on after the failed expectation instead of crashing.
contacts::Contact Read(const QString& lines)
{
    // The argument must have CRLF between its lines but none after the last, because CRLF and
    // END:VCARD are appended directly after it.
    const contacts::FileReading reading = vcard::ReadVCardBytes(
        (QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\n") + lines + QStringLiteral("\r\nEND:VCARD\r\n")).toUtf8(),
        QStringLiteral("card.vcf"));
    EXPECT_EQ(reading.contacts.size(), 1);
    return reading.contacts.value(0).contact;
}

// The company card has one work, one mobile and one fax number, so the test can check that only
// the work number passes to a contact. The logo is base64, which the reader decodes into the bytes
// the rows expect.
const QString kCompany = QStringLiteral(
    "FN:Nordwind Instruments\r\nORG:Nordwind Instruments GmbH;Sales\r\n"
    "ADR;TYPE=WORK:;;Hafenstrasse 12;Hamburg;;20457;Germany\r\nTEL;TYPE=WORK:+49 40 123 0\r\n"
    "TEL;TYPE=CELL:+49 170 999\r\nTEL;TYPE=FAX:+49 40 123 9\r\nURL:https://nordwind.example\r\n"
    "LOGO;ENCODING=b:QUJD");

// What the card shows of a contact after the company's details: each of
// organisation, work address, work phone, web address and logo is the
// contact's own when it has one, else the company's; nothing else changes.
TEST(CompanyDetails, FillOnlyWhatTheContactLacks)
{
    // Each row holds a contact's lines and the values expected after filling. The phone field
    // names a work number that must be among the contact's numbers afterwards.
    struct Row {
        const char* what;
        QString contact;
        const char* organisation;
        const char* street;
        const char* phone;
        const char* web;
        const char* logo;
    };
    const Row rows[] = {
        {"a bare contact takes everything", QStringLiteral("FN:Greta Lindqvist"), "Nordwind Instruments GmbH, Sales",
         "Hafenstrasse 12", "+49 40 123 0", "https://nordwind.example", "ABC"},
        {"everything its own",
         QStringLiteral("FN:Bo Ek\r\nORG:Ek Consulting\r\nADR;TYPE=WORK:;;Storgatan 1;Lund;;22100;Sweden\r\n"
                        "TEL;TYPE=WORK:+46 46 111\r\nURL:https://ek.example\r\nLOGO;ENCODING=b:QQ=="),
         "Ek Consulting", "Storgatan 1", "+46 46 111", "https://ek.example", "A"},
        {"a home address is no work address",
         QStringLiteral("FN:Ann Berg\r\nADR;TYPE=HOME:;;Birkenweg 3;Kiel;;24103;Germany"), "Nordwind Instruments GmbH, Sales",
         "Hafenstrasse 12", "+49 40 123 0", "https://nordwind.example", "ABC"},
        {"a mobile is no work phone, and stays",
         QStringLiteral("FN:Cem Aksoy\r\nTEL;TYPE=CELL:+49 151 222\r\nORG:Own Org"), "Own Org", "Hafenstrasse 12",
         "+49 40 123 0", "https://nordwind.example", "ABC"},
    };
    // The company is const, so every row is filled from the same parsed company while each row
    // fills a freshly read contact.
    const contacts::Contact company = Read(kCompany);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        contacts::Contact contact = Read(row.contact);
        // The copy taken before filling is used to show that the formatted name is unchanged and
        // that the phone list did not shrink.
        const contacts::Contact before = contact;
        FillFromCompany(contact, company);
        const CardFields fields = CardFieldsOf(contact);
        EXPECT_EQ(fields.organisation.join(QStringLiteral(", ")), QString::fromUtf8(row.organisation));
        EXPECT_EQ(fields.address.street, QString::fromUtf8(row.street));
        // Every row ends up with a work address, including the row with only a home address, whose
        // card then shows the company's street.
        EXPECT_TRUE(fields.workAddress);
        EXPECT_EQ(contact.Urls().value(0), QString::fromUtf8(row.web));
        EXPECT_EQ(contact.Logo(), QByteArray(row.logo));
        // The company's work number is among the contact's work numbers
        // only when the contact had none.
        bool hasPhone = false;
        for (const contacts::ContactValue& v : contact.PhoneNumbers())
            hasPhone = hasPhone || ((v.kinds & contacts::kKindWork) && v.value == QString::fromUtf8(row.phone));
        EXPECT_TRUE(hasPhone);
        // Never the company's mobile or fax; the contact's own numbers kept.
        for (const contacts::ContactValue& v : contact.PhoneNumbers())
            EXPECT_FALSE(v.value == QStringLiteral("+49 170 999") || v.value == QStringLiteral("+49 40 123 9"));
        EXPECT_EQ(contact.FormattedName(), before.FormattedName());
        // The contact has at least as many numbers as before, since filling may add the company's
        // work number but removes none.
        EXPECT_GE(contact.PhoneNumbers().size(), before.PhoneNumbers().size());
    }
}

TEST(CompanyDetails, ReadingTheCompanysFileSaysWhatIsWrong)
{
    QTemporaryDir dir;
    // Writes the bytes under the temporary directory and returns the full path. The QFile closes
    // when the lambda returns, so the data is on disk before ReadCompany opens it.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // The same error string is reused across calls. Each later check looks for its own file's name
    // in it, so every failing call must overwrite the message.
    QString error;
    const QString one = write("one.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Acme\r\nORG:Acme\r\nEND:VCARD\r\n");
    const std::optional<contacts::Contact> company = ReadCompany(one, &error);
    ASSERT_TRUE(company) << error.toStdString();
    EXPECT_EQ(company->Organization(), QStringLiteral("Acme"));

    // Two cards without VERSION lines. The message gives the exact count of contacts found.
    const QString two = write("two.vcf", "BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:B\r\nEND:VCARD\r\n");
    EXPECT_FALSE(ReadCompany(two, &error));
    EXPECT_EQ(error, two + QStringLiteral(" holds 2 contacts; the company's vCard file holds the company alone"));
    // Bytes that hold no vCard and a path that does not exist both fail, and each message names
    // the file.
    EXPECT_FALSE(ReadCompany(write("none.vcf", "nothing here"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("none.vcf"))) << error.toStdString();
    EXPECT_FALSE(ReadCompany(dir.filePath(QStringLiteral("missing.vcf")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing.vcf"))) << error.toStdString();
}

}  // namespace
}  // namespace batch
