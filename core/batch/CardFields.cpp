#include "batch/CardFields.h"

#include "address/AddressFormat.h"

#include <QLocale>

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
    // The block's own preferred number first; else the most preferred of
    // any kind, the kinds in this order among equals.
    if (!block.isEmpty() && block.first()->preference < contacts::kNotPreferred) {
        fields.phone = *block.first();
        return;
    }
    const ContactValue* best = nullptr;
    const QList<const ContactValue*>* const order[] = {&block, &mobiles, &works, &homes};
    for (const QList<const ContactValue*>* kind : order) {
        if (!kind->isEmpty() && (!best || kind->first()->preference < best->preference))
            best = kind->first();
    }
    if (best)
        fields.phone = *best;
}

// The values of `values` for a card of kind `cardKind` (kKindWork or
// kKindHome; 0 for a card without an address): those marked with the
// card's kind first, then those marked with neither work nor home, then the
// rest; the most preferred first within each, file order among equals. A
// card without an address takes the most preferred, then the first.
template <typename T, typename Value>
const T* ChooseOfKind(const QList<T>& values, unsigned cardKind, Value valueOf)
{
    const auto rank = [cardKind](const T& v) {
        const unsigned marked = v.kinds & (contacts::kKindWork | contacts::kKindHome);
        if (cardKind == 0 || (marked & cardKind))
            return 0;
        return marked == 0 ? 1 : 2;
    };
    QList<const T*> ranked = Ranked(values, [&](const T& v) { return !IsBlank(valueOf(v)); });
    std::stable_sort(ranked.begin(), ranked.end(), [&](const T* a, const T* b) { return rank(*a) < rank(*b); });
    return ranked.isEmpty() ? nullptr : ranked.first();
}

// The kind of `fields`' card for its e-mail and web address: that of its
// address, none without one.
unsigned CardKind(const CardFields& fields)
{
    if (fields.address.IsEmpty() && IsBlank(fields.address.label))
        return 0;
    return fields.workAddress ? contacts::kKindWork : contacts::kKindHome;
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

QStringList PostalAddressLines(const CardFields& fields, int maxLines, bool* joined)
{
    if (fields.address.IsEmpty())
        return LabelLines(fields.address.label, std::max(1, maxLines), joined);
    const QString destination = address::AddressCountry(fields.address);
    QString countryLine;
    if (destination.isEmpty()) {
        countryLine = fields.address.country.trimmed().toUpper();
    } else if (destination != address::HomeCountry()) {
        const QLocale::Territory territory = QLocale::codeToTerritory(destination);
        countryLine = territory == QLocale::AnyTerritory ? fields.address.country.trimmed().toUpper()
                                                         : QLocale::territoryToString(territory).toUpper();
    }
    // Laid out by the destination's rule without its country, which comes
    // last; an unknown country given as the code keeps the address from
    // being taken for a domestic one.
    address::PostalAddress withoutCountry = fields.address;
    withoutCountry.country.clear();
    withoutCountry.countryCode = destination.isEmpty() ? fields.address.country : destination;
    const int streetLines = countryLine.isEmpty() || maxLines < 1 ? maxLines : std::max(1, maxLines - 1);
    QStringList lines = address::AddressLines(withoutCountry, streetLines, joined);
    if (!countryLine.isEmpty())
        lines.append(countryLine);
    return lines;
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
    const unsigned kind = CardKind(fields);
    const auto valueOf = [](const contacts::ContactValue& v) { return v.value; };
    if (const contacts::ContactValue* email = ChooseOfKind(contact.EmailAddresses(), kind, valueOf))
        fields.email = CardEmail(email->value);
    // Readers that know no kinds of web address give only the plain list.
    if (const contacts::ContactValue* web = ChooseOfKind(contact.WebAddresses(), kind, valueOf)) {
        fields.web = web->value;
    } else {
        for (const QString& url : contact.Urls()) {
            if (!IsBlank(url)) {
                fields.web = url;
                break;
            }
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
    const QString mobile = first(IsMobile);
    const QString work = first(IsWorkVoice);
    put("phone.mobile", mobile);
    put("phone.work", work);
    put("phone.main", !IsBlank(work) ? work : IsBlank(mobile) ? fields.phone.value : QString());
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
