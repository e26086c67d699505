/*
 * Turns the fields a card shows into vCard 3.0 text for the QR code on its back. Each text value
 * goes through Escaped before it is placed; properties follow in a fixed order, and blank fields
 * add no line. The Contact overload first works the fields out with CardFieldsOf, so the back
 * carries the same choices as the front.
 */
#include "batch/CardVCard.h"

#include "batch/CardFields.h"

#include <QStringList>

namespace batch {
namespace {

// Backslashes are escaped first, so the backslashes added for commas, semicolons and breaks are
// not doubled. CRLF is replaced before a lone CR or LF, so "a\r\nb" becomes a single "a\nb" break,
// not two.
QString Escaped(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char(','), QLatin1String("\\,"));
    text.replace(QLatin1Char(';'), QLatin1String("\\;"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text;
}

}  // namespace

QByteArray CardVCard(const CardFields& fields)
{
    QStringList lines{QStringLiteral("BEGIN:VCARD"), QStringLiteral("VERSION:3.0")};
    const contacts::NameParts& n = fields.nameParts;
    if (n.IsEmpty()) {
        // Readers that show N rather than FN still show the card's name.
        lines << QStringLiteral("N:;%1;;;").arg(Escaped(fields.name.trimmed()));
    } else {
        // N's five parts in vCard order: family, given, additional, prefixes, suffixes.
        lines << QStringLiteral("N:%1;%2;%3;%4;%5")
                     .arg(Escaped(n.family), Escaped(n.given), Escaped(n.additional), Escaped(n.prefixes),
                          Escaped(n.suffixes));
    }
    lines << QStringLiteral("FN:") + Escaped(fields.name.trimmed());
    if (!fields.organisation.isEmpty()) {
        QStringList units;
        for (const QString& unit : fields.organisation)
            units << Escaped(unit);
        lines << QStringLiteral("ORG:") + units.join(QLatin1Char(';'));
    }

    const contacts::PostalAddress& a = fields.address;
    // The address's kind types the ADR or LABEL line: WORK only when ChooseAddress took a work
    // address.
    const QString kind = fields.workAddress ? QStringLiteral("WORK") : QStringLiteral("HOME");
    // All seven components are written, blank ones too, because a reader finds each component by
    // its position between the semicolons.
    if (!a.IsEmpty()) {
        QStringList parts;
        for (const QString* part : {&a.postOfficeBox, &a.extended, &a.street, &a.locality, &a.region, &a.postcode,
                                    &a.country})
            parts << Escaped(*part);
        lines << QStringLiteral("ADR;TYPE=%1:").arg(kind) + parts.join(QLatin1Char(';'));
    } else if (!a.label.trimmed().isEmpty()) {
        lines << QStringLiteral("LABEL;TYPE=%1:").arg(kind) + Escaped(a.label.trimmed());
    }

    const contacts::ContactValue& phone = fields.phone;
    if (!phone.value.trimmed().isEmpty()) {
        QString type;
        // Checked in this order, so a number marked both cell and work is typed CELL alone.
        if (phone.kinds & contacts::kKindCell)
            type = QStringLiteral("CELL");
        else if (phone.kinds & contacts::kKindWork)
            type = QStringLiteral("WORK,VOICE");
        else if (phone.kinds & contacts::kKindHome)
            type = QStringLiteral("HOME,VOICE");
        else
            type = QStringLiteral("VOICE");
        lines << QStringLiteral("TEL;TYPE=%1:").arg(type) + Escaped(phone.value);
    }
    if (!fields.email.isEmpty())
        lines << QStringLiteral("EMAIL;TYPE=INTERNET:") + Escaped(fields.email);
    if (!fields.web.isEmpty())
        lines << QStringLiteral("URL:") + Escaped(fields.web);
    lines << QStringLiteral("END:VCARD");
    // Every line, END:VCARD included, ends in CRLF before the text is encoded as UTF-8.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

QByteArray CardVCard(const contacts::Contact& contact)
{
    return CardVCard(CardFieldsOf(contact));
}

}  // namespace batch
