#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <span>

// The fields a design's elements bind to by name: <text field="title">,
// <image field="photo">. Each names one value of the contact's card; an
// empty value leaves its element empty (see Text::closeGap).
namespace design {

enum class FieldKind {
    Text,     // shown by <text>
    Picture,  // shown by <image>
};

// Where a field's value comes from today, so that the code drawing designs
// knows what it still has to provide.
enum class FieldSource {
    CardFields,  // worked out for the card already (batch/CardFields.h)
    Contact,     // in the contact record (contacts/Contact.h), not yet among the card fields
    NotRead,     // the vCard reader does not read it yet: always empty for now
};

struct Field {
    const char* name;
    FieldKind kind;
    FieldSource source;
    const char* description;  // one sentence, for people (quorlin-design(5))
};

// Every field, in the order the manual lists them.
std::span<const Field> Fields();

// The field called `name` (exact, case-sensitive), or nullptr.
const Field* FindField(QStringView name);

// The names of the fields of `kind`, in table order.
QStringList FieldNames(FieldKind kind);

}  // namespace design
