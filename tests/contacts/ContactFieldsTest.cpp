#include "contacts/ContactFields.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using contacts::Contact;
using contacts::ContactField;
using contacts::FieldGroup;
using contacts::FieldKind;

namespace {

// A member's value as texts, whatever its kind, to compare the kinds alike.
QStringList Texts(const QString& text)
{
    return {text};
}
QStringList Texts(const QStringList& list)
{
    return list;
}
QStringList Texts(const QByteArray& bytes)
{
    return {QString::fromLatin1(bytes)};
}

struct NamedField {
    const char* name;
    FieldKind kind;
    FieldGroup group;
    std::function<QStringList(const Contact&)> read;  // through the named accessor
};

// Every plain member, written out here apart from the list the record is
// made from, each read through the accessor its callers use: the names, the
// order (inspect writes the flat fields in it), the kinds and the groups
// the table must have.
#define NAMED(kind, Name, group) \
    NamedField{#Name, FieldKind::kind, FieldGroup::group, [](const Contact& c) { return Texts(c.Name()); }}
const NamedField kNamedFields[] = {
    NAMED(Bytes, Photo, Flat),
    NAMED(Text, PhotoExtension, Flat),
    NAMED(Text, FirstName, Flat),
    NAMED(Text, LastName, Flat),
    NAMED(Text, Nickname, Flat),
    NAMED(Text, Organization, Flat),
    NAMED(Text, Birthday, Flat),
    NAMED(Text, Title, Flat),
    NAMED(Text, Role, Flat),
    NAMED(List, Emails, Flat),
    NAMED(List, Urls, Flat),
    NAMED(List, BusinessPhones, Flat),
    NAMED(List, HomePhones, Flat),
    NAMED(Text, Notes, Flat),
    NAMED(Text, BusinessAddress1, Flat),
    NAMED(Text, BusinessAddress2, Flat),
    NAMED(Text, BusinessCity, Flat),
    NAMED(Text, BusinessState, Flat),
    NAMED(Text, BusinessCountry, Flat),
    NAMED(Text, BusinessPostal, Flat),
    NAMED(Text, HomeAddress1, Flat),
    NAMED(Text, HomeAddress2, Flat),
    NAMED(Text, HomeCity, Flat),
    NAMED(Text, HomeState, Flat),
    NAMED(Text, HomeCountry, Flat),
    NAMED(Text, HomePostal, Flat),
    NAMED(Text, HomeFax, Flat),
    NAMED(Text, Mobile, Flat),
    NAMED(Text, Pager, Flat),
    NAMED(Text, BusinessPostOfficeBox, Flat),
    NAMED(Text, BusinessExtendedAddress, Flat),
    NAMED(Text, HomePostOfficeBox, Flat),
    NAMED(Text, Filename, Source),
    NAMED(Text, FormattedName, Card),
    NAMED(List, OrganizationUnits, Card),
    NAMED(Bytes, Logo, Card),
};
#undef NAMED

// Sets `field` in `contact` through the table's setter to a value made
// from its name, and returns that value as texts.
QStringList SetThroughTable(Contact& contact, const ContactField& field)
{
    const QString value = u"value of "_s + QLatin1StringView(field.name);
    switch (field.kind) {
    case FieldKind::Text:
        (contact.*field.setText)(value);
        return {value};
    case FieldKind::List:
        (contact.*field.setList)({value, u"second"_s});
        return {value, u"second"_s};
    case FieldKind::Bytes:
        (contact.*field.setBytes)(value.toLatin1());
        return {value};
    }
    return {};
}

TEST(ContactFields, HoldEveryPlainMemberByNameKindAndGroupInRecordOrder)
{
    const std::span<const ContactField> fields = contacts::ContactFields();
    ASSERT_EQ(fields.size(), std::size(kNamedFields));
    for (size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(kNamedFields[i].name);
        EXPECT_STREQ(fields[i].name, kNamedFields[i].name);
        EXPECT_EQ(fields[i].kind, kNamedFields[i].kind);
        EXPECT_EQ(fields[i].group, kNamedFields[i].group);
        // Only the accessors of its kind are set.
        EXPECT_EQ(fields[i].text != nullptr, fields[i].kind == FieldKind::Text);
        EXPECT_EQ(fields[i].setText != nullptr, fields[i].kind == FieldKind::Text);
        EXPECT_EQ(fields[i].list != nullptr, fields[i].kind == FieldKind::List);
        EXPECT_EQ(fields[i].setList != nullptr, fields[i].kind == FieldKind::List);
        EXPECT_EQ(fields[i].bytes != nullptr, fields[i].kind == FieldKind::Bytes);
        EXPECT_EQ(fields[i].setBytes != nullptr, fields[i].kind == FieldKind::Bytes);
    }
}

// Each field set through the table is read back through its named accessor,
// and no other member changes: every entry reaches its own member.
TEST(ContactFields, SettingAFieldThroughTheTableSetsThatMemberAlone)
{
    const std::span<const ContactField> fields = contacts::ContactFields();
    ASSERT_EQ(fields.size(), std::size(kNamedFields));
    const Contact empty;
    for (size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(fields[i].name);
        Contact contact;
        const QStringList set = SetThroughTable(contact, fields[i]);
        for (size_t k = 0; k < fields.size(); ++k) {
            const NamedField& named = kNamedFields[k];
            EXPECT_EQ(named.read(contact), k == i ? set : named.read(empty)) << "read through " << named.name << "()";
        }
        EXPECT_TRUE(contact.StructuredName().IsEmpty());
        EXPECT_TRUE(contact.Addresses().isEmpty());
        EXPECT_TRUE(contact.PhoneNumbers().isEmpty());
        EXPECT_TRUE(contact.EmailAddresses().isEmpty());
        EXPECT_TRUE(contact.WebAddresses().isEmpty());
    }
}

// A member added to the record by hand, outside the list the table is made
// from, makes the record larger than the table's fields and the structured
// members together.
TEST(ContactFields, NoMemberIsLeftOutOfTheTable)
{
    size_t size = sizeof(contacts::NameParts) + sizeof(QList<contacts::PostalAddress>)
                  + 3 * sizeof(QList<contacts::ContactValue>);
    for (const ContactField& field : contacts::ContactFields()) {
        switch (field.kind) {
        case FieldKind::Text: size += sizeof(contacts::FieldType<FieldKind::Text>); break;
        case FieldKind::List: size += sizeof(contacts::FieldType<FieldKind::List>); break;
        case FieldKind::Bytes: size += sizeof(contacts::FieldType<FieldKind::Bytes>); break;
        }
    }
    EXPECT_EQ(sizeof(Contact), size) << "a member of Contact is not in QUORLIN_CONTACT_FIELDS (or a structured "
                                        "member is missing from this sum)";
}

TEST(ContactFields, ValuesOfGiveEachKindAsTexts)
{
    Contact contact;
    contact.SetTitle(u"Engineer"_s);
    contact.SetEmails({u"a@example.org"_s, u""_s, u"b@example.org"_s});
    contact.SetPhoto("\xFF\xD8\xFF");
    const struct {
        const char* row;
        const char* field;
        QStringList values;
    } kRows[] = {
        {"A text field gives its text", "Title", {u"Engineer"_s}},
        {"An empty text field gives no value", "Role", {}},
        {"A list field gives its list as it is, empty entries too", "Emails",
         {u"a@example.org"_s, u""_s, u"b@example.org"_s}},
        {"An empty list field gives no value", "Urls", {}},
        {"A bytes field gives no text", "Photo", {}},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.row);
        const ContactField* field = contacts::ContactFieldNamed(QString::fromLatin1(row.field));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(contacts::ValuesOf(contact, *field), row.values);
    }
}

TEST(ContactFields, AFieldIsFoundByItsAccessorsNameOnly)
{
    const ContactField* field = contacts::ContactFieldNamed(u"HomePostOfficeBox");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text, &Contact::HomePostOfficeBox);
    for (const char16_t* name : {u"homepostofficebox", u"Home", u"", u"StructuredName", u"Addresses"}) {
        SCOPED_TRACE(QString::fromUtf16(name).toStdString());
        EXPECT_EQ(contacts::ContactFieldNamed(QStringView(name)), nullptr);
    }
}

}  // namespace
