/*
 * Builds one constant table from QUORLIN_CONTACT_FIELDS, with a row per plain field in list order,
 * and answers lookups by name and reads of text values over it. Each row fills only the getter and
 * setter of its own kind and leaves the other four pointers null.
 */
#include "contacts/ContactFields.h"

namespace contacts {

namespace {

// The accessors of a field of each kind, in ContactField's order.
#define QUORLIN_FIELD_ACCESSORS_Text(Name) &Contact::Name, &Contact::Set##Name, nullptr, nullptr, nullptr, nullptr
#define QUORLIN_FIELD_ACCESSORS_List(Name) nullptr, nullptr, &Contact::Name, &Contact::Set##Name, nullptr, nullptr
#define QUORLIN_FIELD_ACCESSORS_Bytes(Name) nullptr, nullptr, nullptr, nullptr, &Contact::Name, &Contact::Set##Name
// Each entry turns the member name into its string and pastes the kind into the accessor macro's
// name, so a kind with no matching QUORLIN_FIELD_ACCESSORS_ macro stops the build.
#define QUORLIN_FIELD_ENTRY(kind, Name, group) \
    {#Name, FieldKind::kind, FieldGroup::group, QUORLIN_FIELD_ACCESSORS_##kind(Name)},

constexpr ContactField kFields[] = {QUORLIN_CONTACT_FIELDS(QUORLIN_FIELD_ENTRY)};

#undef QUORLIN_FIELD_ENTRY
#undef QUORLIN_FIELD_ACCESSORS_Text
#undef QUORLIN_FIELD_ACCESSORS_List
#undef QUORLIN_FIELD_ACCESSORS_Bytes

}  // namespace

std::span<const ContactField> ContactFields()
{
    return kFields;
}

const ContactField* ContactFieldNamed(QStringView name)
{
    for (const ContactField& field : kFields) {
        // The comparison is exact and case-sensitive, and the scan is linear: "firstname" finds
        // nothing, and the first row with the name wins.
        if (name == QLatin1StringView(field.name))
            return &field;
    }
    return nullptr;
}

QStringList ValuesOf(const Contact& contact, const ContactField& field)
{
    switch (field.kind) {
    case FieldKind::Text: {
        const QString& text = (contact.*field.text)();
        // An empty text gives an empty list, never a list holding one empty string, so callers can
        // test the result with isEmpty() whatever the kind.
        return text.isEmpty() ? QStringList() : QStringList{text};
    }
    case FieldKind::List:
        return (contact.*field.list)();
    case FieldKind::Bytes:
        break;
    }
    return QStringList();
}

}  // namespace contacts
