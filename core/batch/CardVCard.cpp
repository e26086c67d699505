#include "batch/CardVCard.h"

#include "batch/Placement.h"

#include <QStringList>

namespace batch {
namespace {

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

QByteArray CardVCard(const vcard::Contact& c)
{
    QStringList lines{QStringLiteral("BEGIN:VCARD"), QStringLiteral("VERSION:3.0")};
    // FirstName often holds the whole formatted name (FN read after N); the
    // card then shows it alone, and N gets it without the last name.
    const QString nameLine = NameLine(c.FirstName(), c.LastName()).trimmed();
    QString given = c.FirstName();
    const QString lastWord = QLatin1Char(' ') + c.LastName();
    if (!c.LastName().isEmpty() && nameLine == c.FirstName() && given.endsWith(lastWord))
        given = given.chopped(lastWord.size()).trimmed();
    lines << QStringLiteral("N:%1;%2;;;").arg(Escaped(c.LastName()), Escaped(given));
    lines << QStringLiteral("FN:") + Escaped(nameLine);
    if (!c.Organization().isEmpty())
        lines << QStringLiteral("ORG:") + Escaped(c.Organization());

    // The record keeps a work address one component later than a home
    // address (its second line is the locality): each is put back into the
    // address's own components here.
    const bool business = !c.BusinessAddress1().isEmpty() || !c.BusinessCountry().isEmpty();
    QStringList adr;  // extended address, street, locality, region, postal code, country
    if (business) {
        adr = {QString(), c.BusinessAddress1(), c.BusinessAddress2(), c.BusinessCity(), c.BusinessState(),
               c.BusinessPostal()};
    } else if (!c.HomeAddress2().isEmpty()) {
        adr = {c.HomeAddress1(), c.HomeAddress2(), c.HomeCity(), c.HomeState(), c.HomePostal(), c.HomeCountry()};
    } else {
        adr = {QString(), c.HomeAddress1(), c.HomeCity(), c.HomeState(), c.HomePostal(), c.HomeCountry()};
    }
    const QString type = business ? QStringLiteral("WORK") : QStringLiteral("HOME");
    if (!adr.join(QString()).isEmpty()) {
        QStringList escaped;
        for (const QString& part : std::as_const(adr))
            escaped << Escaped(part);
        lines << QStringLiteral("ADR;TYPE=%1:;").arg(type) + escaped.join(QLatin1Char(';'));
    }
    const QStringList& phones = business ? c.BusinessPhones() : c.HomePhones();
    if (!phones.isEmpty()) {
        if (!phones.first().isEmpty())
            lines << QStringLiteral("TEL;TYPE=%1,VOICE:").arg(type) + Escaped(phones.first());
    } else if (!c.Mobile().isEmpty()) {
        lines << QStringLiteral("TEL;TYPE=CELL:") + Escaped(c.Mobile());
    }
    if (!c.Emails().isEmpty() && !c.Emails().first().isEmpty())
        lines << QStringLiteral("EMAIL;TYPE=INTERNET:") + Escaped(c.Emails().first());
    if (!c.Urls().isEmpty() && !c.Urls().first().isEmpty())
        lines << QStringLiteral("URL:") + Escaped(c.Urls().first());
    lines << QStringLiteral("END:VCARD");
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

}  // namespace batch
