// CountryCodeFor: the country names people write, to ISO 3166-1 alpha-2.
#include "address/AddressFormat.h"

#include <QChar>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QtDebug>

namespace address {
namespace {

constexpr auto kNamesResource = ":/address/country-names.tsv";

struct Alias {
    const char16_t* name;
    const char* code;
};

// Names QLocale does not give: short forms, former and formal names, other
// languages' names for the most written countries, and a few alpha-3 codes.
// Written as people write them; the lookup ignores case, accents, spaces and
// punctuation, so "U.S.A." needs no row of its own.
constexpr Alias kAliases[] = {
    // United States
    {u"USA", "US"}, {u"United States of America", "US"}, {u"America", "US"},
    {u"US of A", "US"}, {u"EE.UU.", "US"}, {u"États-Unis", "US"}, {u"Vereinigte Staaten", "US"},
    {u"美国", "US"}, {u"美國", "US"}, {u"アメリカ", "US"}, {u"アメリカ合衆国", "US"}, {u"미국", "US"},
    // United Kingdom
    {u"UK", "GB"}, {u"Great Britain", "GB"}, {u"Britain", "GB"}, {u"England", "GB"},
    {u"Scotland", "GB"}, {u"Wales", "GB"}, {u"Northern Ireland", "GB"}, {u"GBR", "GB"},
    {u"United Kingdom of Great Britain and Northern Ireland", "GB"}, {u"Großbritannien", "GB"},
    {u"Vereinigtes Königreich", "GB"}, {u"Royaume-Uni", "GB"}, {u"Reino Unido", "GB"},
    // Europe
    {u"Federal Republic of Germany", "DE"}, {u"Bundesrepublik Deutschland", "DE"}, {u"BRD", "DE"},
    {u"Allemagne", "DE"}, {u"Alemania", "DE"}, {u"Germania", "DE"}, {u"Duitsland", "DE"},
    {u"Holland", "NL"}, {u"Pays-Bas", "NL"}, {u"Niederlande", "NL"}, {u"Países Bajos", "NL"},
    {u"Frankreich", "FR"}, {u"Francia", "FR"}, {u"Spanien", "ES"}, {u"Espagne", "ES"},
    {u"Italien", "IT"}, {u"Italie", "IT"}, {u"Schweden", "SE"}, {u"Suède", "SE"},
    {u"Autriche", "AT"},
    {u"Helvetia", "CH"}, {u"Confoederatio Helvetica", "CH"}, {u"Swiss Confederation", "CH"},
    {u"Czech Republic", "CZ"}, {u"Tschechien", "CZ"}, {u"Slovak Republic", "SK"},
    {u"North Macedonia", "MK"}, {u"Republic of North Macedonia", "MK"},
    {u"Bosnia", "BA"}, {u"Hellas", "GR"}, {u"Eire", "IE"}, {u"Republic of Ireland", "IE"},
    {u"Russian Federation", "RU"}, {u"Российская Федерация", "RU"}, {u"Russland", "RU"}, {u"Russie", "RU"},
    {u"Moldova, Republic of", "MD"}, {u"Republic of Moldova", "MD"}, {u"Vatican", "VA"}, {u"Holy See", "VA"},
    // Asia and the Middle East
    {u"PRC", "CN"}, {u"P.R. China", "CN"}, {u"People's Republic of China", "CN"}, {u"Mainland China", "CN"},
    {u"中國", "CN"}, {u"中國大陸", "CN"}, {u"中国大陆", "CN"},
    {u"Hong Kong SAR", "HK"}, {u"Hong Kong SAR China", "HK"}, {u"香港", "HK"},
    {u"Macau", "MO"}, {u"Macao SAR", "MO"}, {u"澳門", "MO"}, {u"澳门", "MO"},
    {u"台湾", "TW"}, {u"臺灣", "TW"}, {u"中華民國", "TW"}, {u"Taiwan, ROC", "TW"}, {u"Taiwan R.O.C.", "TW"},
    {u"Nippon", "JP"}, {u"Nihon", "JP"}, {u"日本国", "JP"}, {u"JPN", "JP"},
    {u"Korea", "KR"}, {u"Republic of Korea", "KR"}, {u"Korea, Republic of", "KR"}, {u"Korea (South)", "KR"},
    {u"한국", "KR"}, {u"韓国", "KR"}, {u"韩国", "KR"}, {u"KOR", "KR"},
    {u"DPRK", "KP"}, {u"Korea, Democratic People's Republic of", "KP"}, {u"Korea (North)", "KP"},
    {u"Viet Nam", "VN"}, {u"Burma", "MM"}, {u"Lao PDR", "LA"}, {u"Lao People's Democratic Republic", "LA"},
    {u"Bharat", "IN"}, {u"IND", "IN"}, {u"Republic of India", "IN"},
    {u"Persia", "IR"}, {u"Islamic Republic of Iran", "IR"}, {u"Iran, Islamic Republic of", "IR"},
    {u"Syrian Arab Republic", "SY"}, {u"Palestine", "PS"}, {u"State of Palestine", "PS"},
    {u"UAE", "AE"}, {u"Emirates", "AE"}, {u"ARE", "AE"}, {u"الإمارات", "AE"},
    {u"KSA", "SA"}, {u"Saudi", "SA"}, {u"Kingdom of Saudi Arabia", "SA"}, {u"السعودية", "SA"},
    {u"ISR", "IL"}, {u"State of Israel", "IL"}, {u"מדינת ישראל", "IL"},
    {u"Türkei", "TR"}, {u"Republic of Türkiye", "TR"}, {u"ประเทศไทย", "TH"},
    // Elsewhere
    {u"CAN", "CA"}, {u"AUS", "AU"}, {u"NZL", "NZ"}, {u"Aotearoa", "NZ"}, {u"ZAF", "ZA"}, {u"RSA", "ZA"},
    {u"Republic of South Africa", "ZA"}, {u"BRA", "BR"}, {u"MEX", "MX"}, {u"Estados Unidos Mexicanos", "MX"},
    {u"DEU", "DE"}, {u"FRA", "FR"}, {u"ITA", "IT"}, {u"ESP", "ES"}, {u"NLD", "NL"}, {u"CHE", "CH"},
    {u"AUT", "AT"}, {u"BEL", "BE"}, {u"CHN", "CN"}, {u"RUS", "RU"}, {u"SGP", "SG"},
    {u"Swaziland", "SZ"}, {u"Cape Verde", "CV"},
    {u"East Timor", "TL"}, {u"Tanzania, United Republic of", "TZ"},
    {u"Democratic Republic of the Congo", "CD"}, {u"DR Congo", "CD"}, {u"DRC", "CD"},
    {u"Republic of the Congo", "CG"},
};

// Two-letter codes QLocale has for groupings rather than countries.
constexpr const char* kNotCountries[] = {"EU", "EZ", "UN", "QO"};

// Appends one code point, case-folded, when it is a letter or a digit.
void AppendKeyCharacter(QString& key, char32_t c)
{
    if (!QChar::isLetterOrNumber(c))
        return;  // spaces, punctuation and the accents NFKD split off
    c = QChar::toCaseFolded(c);
    if (QChar::requiresSurrogates(c)) {
        key.append(QChar(QChar::highSurrogate(c)));
        key.append(QChar(QChar::lowSurrogate(c)));
    } else {
        key.append(QChar(char16_t(c)));
    }
}

// The form names are compared in: compatibility-decomposed (NFKD, which
// splits "é" into "e" and an accent and full-width letters into plain ones),
// then only letters and digits, case-folded. "U.S.A." -> "usa",
// "Côte d’Ivoire" -> "cotedivoire".
QString NameKey(QStringView text)
{
    QString key;
    key.reserve(text.size());
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if ((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z'))
                key.append(c);
            else if (u >= u'A' && u <= u'Z')
                key.append(QChar(char16_t(u + (u'a' - u'A'))));
        }
        return key;
    }
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        char32_t c = decomposed[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < decomposed.size() && decomposed[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(decomposed[i].unicode(), decomposed[i + 1].unicode());
            ++i;
        }
        AppendKeyCharacter(key, c);
    }
    return key;
}

// Name keys to codes, built on first use from the alias table, QLocale's
// English territory names and codes, and the name each locale gives its own
// territory. Earlier sources win; a native name two territories both claim
// is dropped rather than guessed.
class CountryNames {
public:
    static const CountryNames& Instance()
    {
        static const CountryNames names;
        return names;
    }

    QString Find(QStringView country) const
    {
        const QString key = NameKey(country);
        if (key.isEmpty())
            return QString();
        if (const auto it = m_codes.constFind(key); it != m_codes.cend())
            return *it;
        // "The Netherlands", "The Gambia"
        if (key.size() > 3 && key.startsWith(QLatin1String("the"))) {
            if (const auto it = m_codes.constFind(key.mid(3)); it != m_codes.cend())
                return *it;
        }
        // Each name looked up in the large table is kept, so that a book
        // whose addresses all name the same country searches it once.
        const QMutexLocker lock(&m_lookedUpMutex);
        if (const auto it = m_lookedUp.constFind(key); it != m_lookedUp.cend())
            return *it;
        if (m_lookedUp.size() >= kMaxLookedUp)
            m_lookedUp.clear();
        return *m_lookedUp.insert(key, Translated(key));
    }

private:
    CountryNames()
    {
        for (const Alias& alias : kAliases)
            Add(QStringView(alias.name), QString::fromLatin1(alias.code));

        for (int t = 1; t <= int(QLocale::LastTerritory); ++t) {
            const auto territory = QLocale::Territory(t);
            const QString code = CodeOf(territory);
            if (code.isEmpty())
                continue;
            Add(code, code);
            Add(QLocale::territoryToString(territory), code);
        }

        QSet<QString> disputed;
        QHash<QString, QString> native;
        const QList<QLocale> locales =
            QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
        for (const QLocale& locale : locales) {
            const QString code = CodeOf(locale.territory());
            const QString key = NameKey(locale.nativeTerritoryName());
            if (code.isEmpty() || key.isEmpty() || m_codes.contains(key))
                continue;
            const auto it = native.constFind(key);
            if (it == native.cend())
                native.insert(key, code);
            else if (*it != code)
                disputed.insert(key);
        }
        for (auto it = native.cbegin(); it != native.cend(); ++it) {
            if (!disputed.contains(it.key()))
                m_codes.insert(it.key(), it.value());
        }
        m_codes.squeeze();
    }

    // The territory's alpha-2 code, or empty for a grouping ("World", "EU").
    static QString CodeOf(QLocale::Territory territory)
    {
        if (territory == QLocale::AnyTerritory)
            return QString();
        const QString code = QLocale::territoryToCode(territory);
        if (code.size() != 2 || !code[0].isLetter() || !code[1].isLetter())
            return QString();
        for (const char* grouping : kNotCountries) {
            if (code == QLatin1String(grouping))
                return QString();
        }
        return code;
    }

    // The code country-names.tsv gives the name key `key`, or empty. The
    // table is searched where it lies instead of being held as a hash (some
    // 40,000 names would cost megabytes of every run's memory); only names
    // the tables above do not know come here.
    static QString Translated(const QString& key)
    {
        QFile file(QString::fromLatin1(kNamesResource));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray data = file.readAll();
        const QByteArray needle = key.toUtf8();
        for (qsizetype at = data.indexOf(needle); at >= 0; at = data.indexOf(needle, at + 1)) {
            const qsizetype end = at + needle.size();
            if (at == 0 || data[at - 1] != '\t' || (end < data.size() && data[end] != '\t' && data[end] != '\n'))
                continue;
            const qsizetype lineStart = data.lastIndexOf('\n', at) + 1;
            return QString::fromLatin1(data.mid(lineStart, 2));
        }
        return QString();
    }

    void Add(QStringView name, const QString& code)
    {
        const QString key = NameKey(name);
        if (!key.isEmpty() && !m_codes.contains(key))
            m_codes.insert(key, code);
    }

    QHash<QString, QString> m_codes;
    static constexpr qsizetype kMaxLookedUp = 1024;
    mutable QMutex m_lookedUpMutex;
    mutable QHash<QString, QString> m_lookedUp;  // name keys to Translated's answers
};

}  // namespace

QString CountryCodeFor(QStringView country)
{
    return CountryNames::Instance().Find(country);
}

}  // namespace address
