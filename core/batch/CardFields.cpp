#include "batch/CardFields.h"

#include "address/AddressFormat.h"

#include <algorithm>
#include <optional>

namespace batch {
namespace {

bool IsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// True when `text` has letters and every letter is Han, Hiragana, Katakana
// or Hangul: names written so put the family name first.
bool IsEastAsianName(const QString& text)
{
    bool any = false;
    for (const char32_t c : text.toUcs4()) {
        switch (QChar::script(c)) {
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Hangul:
            any = true;
            break;
        case QChar::Script_Common:
        case QChar::Script_Inherited:
            break;  // spaces, punctuation, the long-vowel mark, marks
        default:
            return false;
        }
    }
    return any;
}

QString JoinNonBlank(std::initializer_list<const QString*> parts, const QString& separator)
{
    QStringList kept;
    for (const QString* part : parts) {
        if (!IsBlank(*part))
            kept.append(part->trimmed());
    }
    return kept.join(separator);
}

// The items of `values` that `accept` takes, most preferred first, file
// order among equals.
template <typename T, typename Accept>
QList<const T*> Ranked(const QList<T>& values, Accept accept)
{
    QList<const T*> ranked;
    for (const T& value : values) {
        if (accept(value))
            ranked.append(&value);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const T* a, const T* b) { return a->preference < b->preference; });
    return ranked;
}

// An e-mail address as a card shows it: the address alone of
// "Name <address>", without the separators some writers leave at its end
// ("a@x.example;").
QString CardEmail(const QString& value)
{
    QString email = value.trimmed();
    const qsizetype open = email.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = email.lastIndexOf(QLatin1Char('>'));
    if (open >= 0 && close > open + 1 && email.sliced(open + 1, close - open - 1).contains(QLatin1Char('@')))
        email = email.sliced(open + 1, close - open - 1).trimmed();
    while (email.endsWith(QLatin1Char(';')) || email.endsWith(QLatin1Char(',')))
        email.chop(1);
    return email.trimmed();
}

bool HasContent(const contacts::PostalAddress& address)
{
    return !address.IsEmpty() || !IsBlank(address.label);
}

// The lines of a label, empty ones left out, joined from the top when there
// are more than `maxLines`.
QStringList LabelLines(const QString& label, int maxLines, bool* joined)
{
    QStringList lines;
    for (const QString& line : label.split(QLatin1Char('\n'))) {
        if (!IsBlank(line))
            lines.append(line.trimmed());
    }
    *joined = lines.size() > maxLines;
    while (lines.size() > maxLines) {
        lines[0] += QStringLiteral(", ") + lines[1];
        lines.removeAt(1);
    }
    return lines;
}

void ChooseAddress(const contacts::Contact& contact, CardFields& fields)
{
    const auto isWork = [](const contacts::PostalAddress& a) { return (a.kinds & contacts::kKindWork) != 0; };
    const QList<const contacts::PostalAddress*> work =
        Ranked(contact.Addresses(), [&](const contacts::PostalAddress& a) { return isWork(a) && HasContent(a); });
    const QList<const contacts::PostalAddress*> home =
        Ranked(contact.Addresses(), [&](const contacts::PostalAddress& a) { return !isWork(a) && HasContent(a); });
    const contacts::PostalAddress* chosen = nullptr;
    if (!work.isEmpty()) {
        const contacts::PostalAddress& a = *work.first();
        const bool streetOrCountry = !IsBlank(a.postOfficeBox) || !IsBlank(a.extended) || !IsBlank(a.street)
                                     || !IsBlank(a.country) || a.IsEmpty();
        if (streetOrCountry || home.isEmpty())
            chosen = &a;
    }
    fields.workAddress = chosen != nullptr;
    if (!chosen && !home.isEmpty())
        chosen = home.first();
    if (!chosen)
        return;
    fields.address = *chosen;
    fields.addressLines = CardAddressLines(fields, kAddressLines, &fields.addressJoined);
}

// The kinds of telephone number a card tells apart. A voice number is any
// but a fax or pager; a mobile one is marked cell; a work one is a voice
// number marked work and not cell; the others (home and unmarked) are home.
bool IsVoice(const contacts::ContactValue& v)
{
    return !(v.kinds & (contacts::kKindFax | contacts::kKindPager)) && !IsBlank(v.value);
}

bool IsMobile(const contacts::ContactValue& v)
{
    return IsVoice(v) && (v.kinds & contacts::kKindCell);
}

bool IsWorkVoice(const contacts::ContactValue& v)
{
    return IsVoice(v) && !(v.kinds & contacts::kKindCell) && (v.kinds & contacts::kKindWork);
}

bool IsHomeVoice(const contacts::ContactValue& v)
{
    return IsVoice(v) && !(v.kinds & (contacts::kKindCell | contacts::kKindWork));
}

void ChoosePhone(const contacts::Contact& contact, CardFields& fields)
{
    using contacts::ContactValue;
    const QList<const ContactValue*> works = Ranked(contact.PhoneNumbers(), IsWorkVoice);
    QList<const ContactValue*> mobiles = Ranked(contact.PhoneNumbers(), IsMobile);
    // Among mobiles equally preferred, one of the address's kind first.
    const unsigned kind = fields.workAddress ? contacts::kKindWork : contacts::kKindHome;
    std::stable_sort(mobiles.begin(), mobiles.end(), [kind](const ContactValue* a, const ContactValue* b) {
        const bool aOfKind = (a->kinds & kind) != 0;
        const bool bOfKind = (b->kinds & kind) != 0;
        return a->preference != b->preference ? a->preference < b->preference : aOfKind && !bOfKind;
    });
    const QList<const ContactValue*> homes = Ranked(contact.PhoneNumbers(), IsHomeVoice);
    const QList<const ContactValue*>& block = fields.workAddress ? works : homes;
    const QList<const ContactValue*>* const order[] = {&block, &mobiles, &works, &homes};
    for (const QList<const ContactValue*>* kind : order) {
        if (!kind->isEmpty()) {
            fields.phone = *kind->first();
            return;
        }
    }
}

}  // namespace

bool CardFields::IsBlank() const
{
    return batch::IsBlank(name) && organisation.isEmpty() && addressLines.isEmpty() && batch::IsBlank(phone.value)
           && batch::IsBlank(email) && batch::IsBlank(web);
}

QString CardName(const contacts::Contact& contact)
{
    if (!IsBlank(contact.FormattedName()))
        return contact.FormattedName().trimmed();
    const contacts::NameParts& n = contact.StructuredName();
    if (IsEastAsianName(n.family + n.given + n.additional)) {
        const QString name = JoinNonBlank({&n.family, &n.given, &n.additional}, QString());
        return JoinNonBlank({&n.prefixes, &name, &n.suffixes}, QStringLiteral(" "));
    }
    return JoinNonBlank({&n.prefixes, &n.given, &n.additional, &n.family, &n.suffixes}, QStringLiteral(" "));
}

QStringList CardAddressLines(const CardFields& fields, int maxLines, bool* joined)
{
    if (fields.address.IsEmpty())
        return LabelLines(fields.address.label, std::max(1, maxLines), joined);
    return address::AddressLines(fields.address, maxLines, joined);
}

CardFields CardTextFieldsOf(const contacts::Contact& contact)
{
    CardFields fields;
    fields.name = CardName(contact);
    fields.organisation = contact.OrganizationUnits();
    const QList<const contacts::ContactValue*> emails =
        Ranked(contact.EmailAddresses(), [](const contacts::ContactValue& v) { return !IsBlank(v.value); });
    if (!emails.isEmpty())
        fields.email = CardEmail(emails.first()->value);
    return fields;
}

CardFields CardFieldsOf(const contacts::Contact& contact)
{
    CardFields fields = CardTextFieldsOf(contact);
    fields.nameParts = contact.StructuredName();
    fields.formattedName = contact.FormattedName();
    ChooseAddress(contact, fields);
    ChoosePhone(contact, fields);
    for (const QString& url : contact.Urls()) {
        if (!IsBlank(url)) {
            fields.web = url;
            break;
        }
    }
    return fields;
}

QHash<QString, QString> DesignFieldsOf(const contacts::Contact& contact, const CardFields& fields)
{
    QHash<QString, QString> values;
    const auto put = [&](const char* name, const QString& value) {
        if (!IsBlank(value))
            values.insert(QString::fromLatin1(name), value.trimmed());
    };
    put("name.prefix", fields.nameParts.prefixes);
    put("name.given", fields.nameParts.given);
    put("name.additional", fields.nameParts.additional);
    put("name.family", fields.nameParts.family);
    put("name.suffix", fields.nameParts.suffixes);
    put("nickname", contact.Nickname());
    put("title", contact.Title());
    put("role", contact.Role());
    put("note", contact.Notes());
    if (!fields.organisation.isEmpty()) {
        put("organisation.name", fields.organisation.first());
        put("organisation.units", fields.organisation.mid(1).join(QStringLiteral(", ")));
    }
    put("address.street", fields.address.street);
    put("address.locality", fields.address.locality);
    put("address.region", fields.address.region);
    put("address.postcode", fields.address.postcode);
    put("address.country", fields.address.country);

    using contacts::ContactValue;
    const auto first = [&](auto accept) {
        const QList<const ContactValue*> ranked = Ranked(contact.PhoneNumbers(), accept);
        return ranked.isEmpty() ? QString() : ranked.first()->value;
    };
    put("phone.mobile", first(IsMobile));
    put("phone.work", first(IsWorkVoice));
    put("phone.home", first([](const ContactValue& v) { return IsHomeVoice(v) && (v.kinds & contacts::kKindHome); }));
    const QList<const ContactValue*> emails =
        Ranked(contact.EmailAddresses(), [](const ContactValue& v) { return !IsBlank(v.value); });
    if (!emails.isEmpty())
        put("email.1", CardEmail(emails[0]->value));
    if (emails.size() > 1)
        put("email.2", CardEmail(emails[1]->value));
    return values;
}

}  // namespace batch
