#include "address/AddressFormat.h"

#include <QChar>
#include <QFile>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QtDebug>

#include <array>
#include <atomic>
#include <utility>
#include <vector>

namespace address {
namespace {

constexpr auto kTableResource = ":/address/address-formats.tsv";
const QString kJoinSeparator = QStringLiteral(", ");
// The neutral order, for countries without a layout of their own.
constexpr auto kNeutralLayout = u"%A%n%Z %C%n%S";

// What one piece of a layout line stands for.
enum class Part : quint8 { Text, Street, City, Region, Postcode, DependentLocality, SortingCode, Country };

struct Piece {
    Part part = Part::Text;
    QString text;  // for Part::Text only
};

// A layout line: text and fields in order.
using LayoutLine = QList<Piece>;

struct Layout {
    QList<LayoutLine> lines;
    bool hasCity = false;
    bool hasRegion = false;
    bool hasCountry = false;
};

struct Row {
    QString code;
    Layout local;
    Layout latin;  // used when hasLatin and the address is written in Latin letters
    bool hasLatin = false;
};

// Parses one layout in the notation the table's header describes. False with
// `*error` set for an unknown field or a lone "%" at the end.
bool ParseLayout(QStringView text, Layout* layout, QString* error)
{
    *layout = Layout();
    LayoutLine line;
    QString literal;
    const auto flushLiteral = [&] {
        if (!literal.isEmpty())
            line.append(Piece{Part::Text, std::exchange(literal, QString())});
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('%')) {
            literal.append(text[i]);
            continue;
        }
        if (++i == text.size()) {
            *error = QStringLiteral("a lone \"%\" at the end");
            return false;
        }
        Part part = Part::Text;
        switch (text[i].unicode()) {
        case '%': literal.append(QLatin1Char('%')); continue;
        case 'n':
            flushLiteral();
            layout->lines.append(std::exchange(line, LayoutLine()));
            continue;
        case 'A': part = Part::Street; break;
        case 'C': part = Part::City; layout->hasCity = true; break;
        case 'S': part = Part::Region; layout->hasRegion = true; break;
        case 'Z': part = Part::Postcode; break;
        case 'D': part = Part::DependentLocality; break;
        case 'X': part = Part::SortingCode; break;
        case 'R': part = Part::Country; layout->hasCountry = true; break;
        default:
            *error = QStringLiteral("unknown field \"%%1\"").arg(text[i]);
            return false;
        }
        flushLiteral();
        line.append(Piece{part, QString()});
    }
    flushLiteral();
    layout->lines.append(line);
    return true;
}

// The layout table, read from the resource on first use. Rows that do not
// parse are skipped with a warning naming the line (the table test keeps
// that from shipping); a missing resource leaves only the neutral layout.
class LayoutTable {
public:
    static const LayoutTable& Instance()
    {
        static const LayoutTable table;
        return table;
    }

    // The row for an upper-case alpha-2 code, or null.
    const Row* Find(QStringView code) const
    {
        const int slot = Slot(code);
        return slot < 0 || m_index[slot] < 0 ? nullptr : &m_rows[m_index[slot]];
    }

    const Layout& Neutral() const { return m_neutral; }

    QStringList Codes() const
    {
        QStringList codes;
        for (qint16 index : m_index)
            if (index >= 0)
                codes.append(m_rows[index].code);
        return codes;  // the fields are in code order
    }

private:
    LayoutTable()
    {
        m_index.fill(-1);
        QString error;
        const bool neutralParsed = ParseLayout(kNeutralLayout, &m_neutral, &error);
        Q_ASSERT(neutralParsed);
        QFile file(QString::fromLatin1(kTableResource));
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning("Address layouts: cannot read %s; every address gets the neutral layout", kTableResource);
            return;
        }
        const QString text = QString::fromUtf8(file.readAll());
        int lineNumber = 0;
        for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
            ++lineNumber;
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            if (!AddRow(line, &error))
                qWarning().noquote() << QStringLiteral("Address layouts, line %1: %2").arg(lineNumber).arg(error);
        }
    }

    static int Slot(QStringView code)
    {
        if (code.size() != 2)
            return -1;
        const char16_t a = code[0].unicode(), b = code[1].unicode();
        if (a < u'A' || a > u'Z' || b < u'A' || b > u'Z')
            return -1;
        return (a - u'A') * 26 + (b - u'A');
    }

    bool AddRow(QStringView line, QString* error)
    {
        const QList<QStringView> columns = line.split(QLatin1Char('\t'));
        if (columns.size() < 3) {
            *error = QStringLiteral("expected code, layout and Latin layout separated by tabs");
            return false;
        }
        Row row;
        row.code = columns[0].toString();
        const int slot = Slot(row.code);
        if (slot < 0) {
            *error = QStringLiteral("\"%1\" is not an upper-case two-letter code").arg(row.code);
            return false;
        }
        if (m_index[slot] >= 0) {
            *error = QStringLiteral("a second row for %1").arg(row.code);
            return false;
        }
        if (!ParseLayout(columns[1], &row.local, error))
            return false;
        row.hasLatin = columns[2] != QLatin1String("-");
        if (row.hasLatin && !ParseLayout(columns[2], &row.latin, error))
            return false;
        m_index[slot] = qint16(m_rows.size());
        m_rows.push_back(std::move(row));
        return true;
    }

    std::array<qint16, 26 * 26> m_index;
    std::vector<Row> m_rows;
    Layout m_neutral;
};

// Countries that write the extended address (flat, suite, building) after
// the street: the building after the block number in East Asia, "Street 5,
// Apt 3" in much of Europe and Latin America. Elsewhere (GB "Flat 3, 27
// Gloucester Road", US, FR, DE ...) it stands above the street.
constexpr const char* kExtendedAfterStreet[] = {
    "AR", "BG", "BO", "BR", "BY", "CL", "CN", "CO", "CZ", "EC", "ES", "HR", "IT", "JP", "KR", "KZ", "MX",
    "PE", "PL", "PT", "PY", "RO", "RS", "RU", "SI", "SK", "TW", "UA", "UY", "VE",
};

bool ExtendedAfterStreet(QStringView code)
{
    for (const char* after : kExtendedAfterStreet) {
        if (code == QLatin1String(after))
            return true;
    }
    return false;
}

// HomeCountry's code set by SetHomeCountry, as two letters in one number
// (0: not set; kNoCountry: set to none).
constexpr int kNoCountry = 1;
std::atomic<int> g_homeCountry{0};

int Packed(QStringView code)
{
    return code.size() == 2 ? (code[0].unicode() << 16) | code[1].unicode() : kNoCountry;
}

QString Unpacked(int packed)
{
    if (packed == 0 || packed == kNoCountry)
        return QString();
    const QChar letters[] = {QChar(char16_t(packed >> 16)), QChar(char16_t(packed & 0xFFFF))};
    return QString(letters, 2);
}

QString EnvironmentCountry()
{
    for (const char* variable : {"LC_ALL", "LC_ADDRESS", "LANG"}) {
        const QByteArray value = qgetenv(variable);
        if (!value.isEmpty())
            return LocaleCountry(QString::fromLatin1(value));
    }
    return QString();
}

// The scripts of Chinese, Japanese and Korean writing count as one: a
// sample of a language's letters shows only some of them.
int ScriptGroup(QChar::Script script)
{
    switch (script) {
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
        return QChar::Script_Han;
    default:
        return script;
    }
}

// True when a letter of `text` is of a script that no language of the
// country `code` is written in (Latin, which every country's addresses
// may be written in, aside).
bool ForeignScript(const QString& text, const QString& code)
{
    QSet<int> scripts;
    bool any = false;
    for (const char32_t c : text.toUcs4()) {
        if (!QChar::isLetter(c))
            continue;
        const QChar::Script script = QChar::script(c);
        if (script == QChar::Script_Latin || script == QChar::Script_Common || script == QChar::Script_Inherited)
            continue;
        scripts.insert(ScriptGroup(script));
        any = true;
    }
    if (!any)
        return false;
    const QLocale::Territory territory = QLocale::codeToTerritory(code);
    QSet<int> written;
    for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, territory)) {
        // The letters of one sample name tell the locale's script as QChar sees it.
        for (const char32_t c : locale.nativeLanguageName().toUcs4()) {
            if (QChar::isLetter(c))
                written.insert(ScriptGroup(QChar::script(c)));
        }
    }
    for (const int script : scripts) {
        if (!written.contains(script))
            return true;
    }
    return false;
}

// The code the address's country has in the table (see AddressCountry).
QString CodeFor(const PostalAddress& address, const LayoutTable& table)
{
    const QString written = CountryCodeFor(address.country);
    if (!written.isEmpty())
        return written;
    const QString given = address.countryCode.trimmed().toUpper();
    if (table.Find(given))
        return given;
    if (given.size() > 2) {
        const QString code = CountryCodeFor(given);
        if (!code.isEmpty())
            return code;
    }
    if (!address.country.trimmed().isEmpty() || !given.isEmpty())
        return QString();
    const QString home = HomeCountry();
    if (home.isEmpty())
        return QString();
    const Row* row = table.Find(home);
    if (!address.region.trimmed().isEmpty() && row && !row->local.hasRegion && !(row->hasLatin && row->latin.hasRegion))
        return QString();
    for (const QString* part : {&address.postOfficeBox, &address.extended, &address.street, &address.locality,
                                &address.region, &address.postcode}) {
        if (ForeignScript(*part, home))
            return QString();
    }
    return home;
}

// The text with "\r\n", "\r" and the Unicode line and paragraph separators
// turned into '\n', and trimmed.
QString WithPlainBreaks(const QString& text)
{
    QString out = text.trimmed();
    for (QChar& c : out) {
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char('\n');
    }
    if (out.contains(QLatin1Char('\r'))) {
        out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return out;
}

// True when a letter of the text is written in a script other than Latin.
// `*sawLetter` turns true when the text holds any letter.
bool HasNonLatinLetter(QStringView text, bool* sawLetter)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        if (c < 0x80) {
            *sawLetter = *sawLetter || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
            continue;
        }
        if (!QChar::isLetter(c))
            continue;
        *sawLetter = true;
        const QChar::Script script = QChar::script(c);
        if (script != QChar::Script_Latin && script != QChar::Script_Common && script != QChar::Script_Inherited)
            return true;
    }
    return false;
}

enum class LineKind : quint8 { Street, Place, Country };

struct Line {
    QString text;
    LineKind kind;
};

// The address's components, cleaned, as the layout's fields take them.
struct Values {
    QString street;  // PO box, extended address and street, joined by '\n'
    QString city, region, postcode, country;

    const QString& For(Part part) const
    {
        static const QString kNone;
        switch (part) {
        case Part::Street: return street;
        case Part::City: return city;
        case Part::Region: return region;
        case Part::Postcode: return postcode;
        case Part::Country: return country;
        default: return kNone;  // no vCard component gives these
        }
    }
};

// Writes one layout line. Text between fields separates them; a field left
// empty takes the text after it out with it (an empty postcode the text
// before it instead, as in "%C %Z, %S"), so "%C, %S %Z" without a region
// reads "Raleigh, 27613". Text at the start of the line prefixes the first
// field and is left out when that field is empty or already begins with it
// ("〒" before "〒100-0001"). Text after the last written field is dropped
// unless the field ends the line. A line whose fields are all empty writes
// nothing.
QString WriteLine(const LayoutLine& line, const Values& values)
{
    // The fields in order, with the text before each; `tail` ends the line.
    struct Slot {
        QStringView value;
        QStringView before;
        bool postcode = false;
        bool dropBefore = false;
    };
    std::array<Slot, 8> fields;  // the table's longest line has three
    qsizetype count = 0;
    QStringView text, tail;
    bool tailDropped = false;
    for (const Piece& piece : line) {
        if (piece.part == Part::Text) {
            text = piece.text;
            continue;
        }
        if (count == qsizetype(fields.size()))
            break;
        fields[count++] = Slot{values.For(piece.part), text, piece.part == Part::Postcode};
        text = QStringView();
    }
    tail = text;
    qsizetype first = -1, last = -1;
    for (qsizetype k = 0; k < count; ++k) {
        if (!fields[k].value.isEmpty()) {
            if (first < 0)
                first = k;
            last = k;
        } else if (fields[k].postcode) {
            fields[k].dropBefore = true;
        } else if (k + 1 < count) {
            fields[k + 1].dropBefore = true;
        } else {
            tailDropped = true;
        }
    }
    if (first < 0)
        return QString();

    QString out;
    const QStringView prefix = fields[first].before.trimmed();
    if (first == 0 && !prefix.isEmpty() && !fields[0].value.startsWith(prefix, Qt::CaseInsensitive))
        out.append(fields[0].before);
    out.append(fields[first].value);
    qsizetype previous = first;
    for (qsizetype k = first + 1; k <= last; ++k) {
        if (fields[k].value.isEmpty())
            continue;
        QStringView separator = fields[k].before;
        for (qsizetype j = previous + 1; j <= k; ++j) {
            if (!fields[j].dropBefore) {
                separator = fields[j].before;
                break;
            }
        }
        out.append(separator);
        out.append(fields[k].value);
        previous = k;
    }
    if (last == count - 1 && !tailDropped)
        out.append(tail);
    return out;
}

LineKind KindOf(const LayoutLine& line)
{
    bool country = false;
    for (const Piece& piece : line) {
        if (piece.part == Part::Street)
            return LineKind::Street;
        country = country || piece.part == Part::Country;
    }
    return country ? LineKind::Country : LineKind::Place;
}

// Splits the written line at its breaks into trimmed, non-empty lines.
void AppendLines(QList<Line>& lines, const QString& text, LineKind kind)
{
    if (!text.contains(QLatin1Char('\n'))) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty())
            lines.append(Line{trimmed, kind});
        return;
    }
    for (QStringView part : QStringView(text).split(QLatin1Char('\n'))) {
        part = part.trimmed();
        if (!part.isEmpty())
            lines.append(Line{part.toString(), kind});
    }
}

QList<Line> LaidOutLines(const PostalAddress& address)
{
    const LayoutTable& table = LayoutTable::Instance();

    const QString code = CodeFor(address, table);
    Values values;
    const bool extendedAfter = ExtendedAfterStreet(code);
    for (const QString* part : {&address.postOfficeBox, extendedAfter ? &address.street : &address.extended,
                                extendedAfter ? &address.extended : &address.street}) {
        const QString clean = WithPlainBreaks(*part);
        if (clean.isEmpty())
            continue;
        if (!values.street.isEmpty())
            values.street.append(QLatin1Char('\n'));
        values.street.append(clean);
    }
    values.city = WithPlainBreaks(address.locality);
    values.region = WithPlainBreaks(address.region);
    values.postcode = WithPlainBreaks(address.postcode);
    values.country = WithPlainBreaks(address.country);

    const Layout* layout = &table.Neutral();
    if (const Row* row = table.Find(code)) {
        layout = &row->local;
        if (row->hasLatin) {
            bool sawLetter = false;
            bool local = false;
            for (const QString* part : {&values.street, &values.city, &values.region, &values.postcode})
                local = local || HasNonLatinLetter(*part, &sawLetter);
            if (!local && !sawLetter)
                local = HasNonLatinLetter(values.country, &sawLetter) || !sawLetter;
            if (!local)
                layout = &row->latin;
        }
    }
    // A region that repeats the city is written once: as it stands
    // ("Madrid", "Madrid"), or in its fuller form when one of them carries
    // the suffix of a Chinese or Japanese municipality ("上海市", "上海").
    const auto withSuffix = [](const QString& longer, const QString& shorter) {
        return !shorter.isEmpty() && longer.size() == shorter.size() + 1 && longer.startsWith(shorter)
               && QStringView(u"市都府").contains(longer.back());
    };
    if (layout->hasCity) {
        if (values.region.compare(values.city, Qt::CaseInsensitive) == 0 || withSuffix(values.city, values.region))
            values.region.clear();
        else if (withSuffix(values.region, values.city))
            values.city.clear();
    }

    QList<Line> lines;
    for (const LayoutLine& line : layout->lines)
        AppendLines(lines, WriteLine(line, values), KindOf(line));
    if (!layout->hasCountry)
        AppendLines(lines, values.country, LineKind::Country);
    return lines;
}

// One pass of joins from the top: each pair of neighbouring lines that
// `joinable` accepts becomes one line, the joined line taking no part in a
// second join in the same pass. Stops as soon as the lines fit.
template<typename Joinable>
bool JoinPass(QList<Line>& lines, int maxLines, Joinable joinable)
{
    bool joinedAny = false;
    for (qsizetype i = 0; i + 1 < lines.size() && lines.size() > maxLines; ++i) {
        if (!joinable(lines[i], lines[i + 1]))
            continue;
        lines[i].text += kJoinSeparator + lines[i + 1].text;
        if (lines[i].kind != lines[i + 1].kind)
            lines[i].kind = LineKind::Place;  // only the last resort joins across kinds
        lines.removeAt(i + 1);
        joinedAny = true;
    }
    return joinedAny;
}

template<typename Joinable>
bool JoinUntilFits(QList<Line>& lines, int maxLines, Joinable joinable)
{
    bool joinedAny = false;
    while (lines.size() > maxLines && JoinPass(lines, maxLines, joinable))
        joinedAny = true;
    return joinedAny;
}

QStringList Texts(const QList<Line>& lines)
{
    QStringList texts;
    texts.reserve(lines.size());
    for (const Line& line : lines)
        texts.append(line.text);
    return texts;
}

}  // namespace

QStringList AddressLines(const PostalAddress& address)
{
    return Texts(LaidOutLines(address));
}

QStringList AddressLines(const PostalAddress& address, int maxLines, bool* joined)
{
    QList<Line> lines = LaidOutLines(address);
    bool joinedAny = false;
    if (maxLines >= 1 && lines.size() > maxLines) {
        const auto both = [](LineKind kind) {
            return [kind](const Line& a, const Line& b) { return a.kind == kind && b.kind == kind; };
        };
        joinedAny = JoinUntilFits(lines, maxLines, both(LineKind::Street));
        joinedAny = JoinUntilFits(lines, maxLines, both(LineKind::Place)) || joinedAny;
        joinedAny = JoinUntilFits(lines, maxLines, [](const Line& a, const Line& b) {
            return a.kind != LineKind::Country && b.kind != LineKind::Country;
        }) || joinedAny;
        joinedAny = JoinUntilFits(lines, maxLines, [](const Line&, const Line&) { return true; }) || joinedAny;
    }
    if (joined)
        *joined = joinedAny;
    return Texts(lines);
}

QStringList CountryLayoutCodes()
{
    return LayoutTable::Instance().Codes();
}

QString AddressCountry(const PostalAddress& address)
{
    return CodeFor(address, LayoutTable::Instance());
}

QString LocaleCountry(QStringView localeName)
{
    QStringView name = localeName;
    for (const QChar end : {QLatin1Char('.'), QLatin1Char('@')}) {
        const qsizetype at = name.indexOf(end);
        if (at >= 0)
            name = name.first(at);
    }
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    if (underscore < 0)
        return QString();
    const QString territory = name.sliced(underscore + 1).toString().toUpper();
    return territory.size() == 2 && territory[0].isLetter() && territory[1].isLetter() ? territory : QString();
}

QString HomeCountry()
{
    const int set = g_homeCountry.load(std::memory_order_relaxed);
    if (set != 0)
        return Unpacked(set);
    static const QString fromEnvironment = EnvironmentCountry();
    return fromEnvironment;
}

void SetHomeCountry(const QString& country)
{
    const QString trimmed = country.trimmed();
    const QString code = trimmed.size() == 2 ? trimmed.toUpper() : CountryCodeFor(trimmed);
    g_homeCountry.store(Packed(code), std::memory_order_relaxed);
}

}  // namespace address
