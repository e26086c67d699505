#include "vcard/VCardReader.h"

#include "vcard/Base64.h"
#include "vcard/TextDecoding.h"

#include <QFile>
#include <QFileInfo>
#include <QVarLengthArray>

#include <exception>
#include <type_traits>
#include <new>
#include <utility>

namespace vcard {

// The record this reader fills and the sink it hands it to.
using contacts::Contact;
using contacts::ContactReading;
using contacts::ContactSink;
using contacts::ContactValue;
using contacts::FileReading;
using contacts::Kind;
using contacts::kKindCell;
using contacts::kKindFax;
using contacts::kKindHome;
using contacts::kKindPager;
using contacts::kKindVoice;
using contacts::kKindWork;
using contacts::kNotPreferred;
using contacts::NameParts;
using contacts::PostalAddress;

namespace {

using Components = QVarLengthArray<QStringView, 8>;

report::Error FileError(int number, const QString& description)
{
    return report::Error(number, QString::fromLatin1(kReaderSource), description);
}

report::Error TooLargeError(const QString& path, qint64 size)
{
    // One multi-argument arg(): a "%1" in the path stays as written.
    return FileError(kFileTooLarge,
                     QStringLiteral("%1 is too large to be a contact file (%2 bytes; at most %3 bytes are read).")
                         .arg(path, QString::number(size), QString::number(kMaxVCardFileSize)));
}

// Trimming in the field rules removes spaces only; tabs and other blanks are
// part of the value.
QStringView TrimSpaces(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.sliced(begin, end - begin);
}

QStringView TrimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.sliced(begin, end - begin);
}

QStringView StripQuotes(QStringView text)
{
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        return text.sliced(1, text.size() - 2);
    return text;
}

bool StartsWithNoCase(QStringView text, QStringView prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

// ---------------------------------------------------------------------------
// Lines

// The text is read in place, one line at a time: a line runs from its first
// character to the next line feed or the end of the text. Nothing is kept
// per line, so memory does not grow with the number of lines.
qsizetype LineEnd(QStringView text, qsizetype start)
{
    const qsizetype feed = text.indexOf(u'\n', start);
    return feed < 0 ? text.size() : feed;
}

enum class Delimiter { None, Begin, End };

// BEGIN:VCARD or END:VCARD, in any case, blanks around either word allowed.
Delimiter DelimiterOf(QStringView line)
{
    if (line.size() < 9)
        return Delimiter::None;
    qsizetype start = 0;
    while (start < line.size() && (line[start] == u' ' || line[start] == u'\t'))
        ++start;
    const QStringView rest = line.sliced(start);
    Delimiter kind;
    if (StartsWithNoCase(rest, u"BEGIN"))
        kind = Delimiter::Begin;
    else if (StartsWithNoCase(rest, u"END"))
        kind = Delimiter::End;
    else
        return Delimiter::None;
    const qsizetype colon = rest.indexOf(u':');
    if (colon < 0)
        return Delimiter::None;
    const QStringView keyword = TrimBlanks(rest.first(colon));
    if (keyword.compare(kind == Delimiter::Begin ? u"BEGIN" : u"END", Qt::CaseInsensitive) != 0
        || TrimBlanks(rest.sliced(colon + 1)).compare(u"VCARD", Qt::CaseInsensitive) != 0)
        return Delimiter::None;
    return kind;
}

// ---------------------------------------------------------------------------
// From bytes to lines

// Joins folded lines (a line break followed by one space or tab continues the
// line; both characters go) and drops every carriage return that stands
// before a line feed or at the end of the text, so CR LF and the CR CR LF of
// some phones end lines like LF. Carriage returns inside a line stay. Writes
// to `out`, which has room for `n` characters (the result is never longer),
// and returns the length written. `out` may be `in` or lie before it in the
// same buffer: no character is written ahead of the one being read.
template <typename Ch>
qsizetype Unfold(const Ch* in, qsizetype n, Ch* out)
{
    qsizetype length = 0;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const Ch c = in[i];
        if (c != Ch('\n')) {
            out[length++] = c;
            continue;
        }
        while (length > lineStart && out[length - 1] == Ch('\r'))
            --length;
        if (i + 1 < n && (in[i + 1] == Ch(' ') || in[i + 1] == Ch('\t'))) {
            ++i;
            continue;
        }
        out[length++] = Ch('\n');
        lineStart = length;
    }
    while (length > lineStart && out[length - 1] == Ch('\r'))
        --length;
    return length;
}

// Position of the colon that ends a property's name and parameters: the
// first one outside double quotes, since a quoted parameter value may hold a
// colon (TYPE="a:b"). When a quote never closes, the first colon. -1 when the
// line has none. Works on decoded lines and on the raw bytes of a line alike.
template <typename View>
qsizetype FindNameEnd(View line)
{
    qsizetype first = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const auto c = line[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u':') {
            if (!quoted)
                return i;
            if (first < 0)
                first = i;
        }
    }
    return first;
}

// What the parameters of a name part say about decoding its value.
struct ValueEncoding {
    bool quotedPrintable = false;
    QStringView charset;
};

template <typename Visit>
void ForEachParameter(QStringView name, Visit visit)
{
    qsizetype start = name.indexOf(u';');
    while (start >= 0) {
        const qsizetype next = name.indexOf(u';', start + 1);
        const QStringView parameter =
            TrimBlanks(next < 0 ? name.sliced(start + 1) : name.sliced(start + 1, next - start - 1));
        const qsizetype equals = parameter.indexOf(u'=');
        if (equals < 0)
            visit(QStringView(), parameter);
        else
            visit(TrimBlanks(parameter.first(equals)), TrimBlanks(parameter.sliced(equals + 1)));
        start = next;
    }
}

ValueEncoding ScanEncoding(QStringView name)
{
    ValueEncoding encoding;
    if (!name.contains(u';'))
        return encoding;
    ForEachParameter(name, [&](QStringView key, QStringView value) {
        if (key.isNull() || key.compare(u"ENCODING", Qt::CaseInsensitive) == 0) {
            if (StripQuotes(value).compare(u"QUOTED-PRINTABLE", Qt::CaseInsensitive) == 0)
                encoding.quotedPrintable = true;
        } else if (key.compare(u"CHARSET", Qt::CaseInsensitive) == 0) {
            encoding.charset = value;
        }
    });
    return encoding;
}

qsizetype LineEnd(QByteArrayView bytes, qsizetype start)
{
    const qsizetype feed = bytes.indexOf('\n', start);
    return feed < 0 ? bytes.size() : feed;
}

// True for a BEGIN:VCARD line of raw bytes (the keywords are ASCII).
bool IsBeginLine(QByteArrayView line)
{
    constexpr qsizetype kLongest = 80;   // far more than any blanks around the words
    return line.size() >= 9 && line.size() <= kLongest
           && DelimiterOf(QString::fromLatin1(line)) == Delimiter::Begin;
}

// The charset a line's CHARSET parameter names when it is one other than
// UTF-8 and Windows-1252, else the null string.
template <typename View>
QString OtherCharsetOf(View line, CharsetDecoder& decoder)
{
    const qsizetype colon = FindNameEnd(line);
    if (colon <= 0)
        return QString();
    QString name;
    if constexpr (std::is_same_v<View, QByteArrayView>)
        name = QString::fromLatin1(line.first(colon));
    else
        name = line.first(colon).toString();
    const QStringView charset = ScanEncoding(name).charset;
    return decoder.NamesOtherCharset(charset) ? charset.toString() : QString();
}

// The one charset other than UTF-8 and Windows-1252 that a set of lines
// names: null when they name none, or several different ones (then nothing
// says which the other lines are in).
class SoleCharset {
public:
    void Add(const QString& charset)
    {
        if (charset.isNull() || m_several)
            return;
        if (m_charset.isNull())
            m_charset = charset;
        else if (m_charset.compare(charset, Qt::CaseInsensitive) != 0)
            m_several = true;
    }
    QString Get() const { return m_several ? QString() : m_charset; }

private:
    QString m_charset;
    bool m_several = false;
};

// The sole charset the lines of a whole text name (see SoleCharset), looked
// up once, when first needed: the last resort before Windows-1252 for bytes
// whose own line and card name none.
template <typename View>
class FileCharset {
public:
    FileCharset(View text, CharsetDecoder& decoder) : m_text(text), m_decoder(decoder) {}

    const QString& Get()
    {
        if (!m_charset) {
            SoleCharset sole;
            for (qsizetype start = 0; start < m_text.size();) {
                const qsizetype end = LineEnd(m_text, start);
                sole.Add(OtherCharsetOf(m_text.sliced(start, end - start), m_decoder));
                start = end + 1;
            }
            m_charset = sole.Get();
        }
        return *m_charset;
    }

private:
    View m_text;
    CharsetDecoder& m_decoder;
    std::optional<QString> m_charset;
};

// A file that is neither UTF-16 nor UTF-8 as a whole: every line is decoded
// on its own. A value is read in the charset its CHARSET parameter names;
// without one (or with UTF-8 or an unknown one) as UTF-8 when its bytes are
// valid UTF-8, else in the charset the other lines of its card name, else the
// one the file's lines name (when they name just one, see SoleCharset), else
// as Windows-1252. A card's lines here run from one BEGIN:VCARD line to the
// next. Quoted-printable values are kept byte for byte (as Latin-1) until
// they are decoded, since their charset applies to the decoded bytes.
QString DecodeLegacyLines(QByteArrayView bytes, CharsetDecoder& decoder)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QByteArray unfoldedBytes(bytes.size(), Qt::Uninitialized);
    unfoldedBytes.truncate(Unfold(bytes.data(), bytes.size(), unfoldedBytes.data()));
    const QByteArrayView unfolded(unfoldedBytes);
    FileCharset<QByteArrayView> fileCharset(unfolded, decoder);

    QString text;
    text.reserve(unfolded.size());
    qsizetype cardStart = 0;
    while (cardStart <= unfolded.size()) {
        // The card's own charset and where the next card begins.
        SoleCharset sole;
        qsizetype cardEnd = cardStart;
        while (cardEnd <= unfolded.size()) {
            const qsizetype end = LineEnd(unfolded, cardEnd);
            const QByteArrayView line = unfolded.sliced(cardEnd, end - cardEnd);
            if (cardEnd > cardStart && IsBeginLine(line))
                break;
            sole.Add(OtherCharsetOf(line, decoder));
            cardEnd = end + 1;
        }
        const QString cardCharset = sole.Get();
        const QString& fallback = cardCharset.isNull() ? fileCharset.Get() : cardCharset;

        for (qsizetype start = cardStart; start < cardEnd;) {
            const qsizetype end = LineEnd(unfolded, start);
            const QByteArrayView line = unfolded.sliced(start, end - start);
            const qsizetype colon = FindNameEnd(line);
            if (colon < 0) {
                text += decoder.Decode(line, QStringView(), fallback);
            } else {
                const QString name = decoder.Decode(line.first(colon + 1), QStringView(), fallback);
                const ValueEncoding encoding = ScanEncoding(QStringView(name).chopped(1));
                text += name;
                if (encoding.quotedPrintable)
                    text += QString::fromLatin1(line.sliced(colon + 1));
                else
                    text += decoder.Decode(line.sliced(colon + 1), encoding.charset, fallback);
            }
            if (end < unfolded.size())
                text += u'\n';
            start = end + 1;
        }
        cardStart = cardEnd;
    }
    return text;
}

// Two bytes per character, no conversion; a last odd byte is dropped.
QString DecodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    const qsizetype n = bytes.size() / 2;
    QString text(n, Qt::Uninitialized);
    QChar* out = text.data();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const int high = bigEndian ? 0 : 1;
    for (qsizetype k = 0; k < n; ++k)
        out[k] = QChar(char16_t(in[2 * k + 1 - high] | (in[2 * k + high] << 8)));
    return text;
}

// The whole text of a file, unfolded, lines separated by single line feeds.
QString FileText(const QByteArray& bytes, CharsetDecoder& decoder)
{
    if (bytes.isEmpty())
        return QString();
    const auto first = static_cast<unsigned char>(bytes[0]);
    QString text;
    if (bytes.startsWith("\xFE\xFF"))
        text = DecodeUtf16(bytes, true);
    else if (first == 0xFF || first == 0xFE)
        text = DecodeUtf16(bytes, false);
    else if (IsValidUtf8(bytes))
        text = QString::fromUtf8(bytes);
    else
        return DecodeLegacyLines(bytes, decoder);
    // Unfolded in place, the byte-order mark dropped on the way.
    const qsizetype skip = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    auto* data = reinterpret_cast<char16_t*>(text.data());
    text.truncate(Unfold(data + skip, text.size() - skip, data));
    return text;
}

// ---------------------------------------------------------------------------
// Values

// Splits a structured value at the semicolons that are not escaped.
Components SplitStructured(QStringView text)
{
    Components parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\') {
            ++i;
        } else if (text[i] == u';') {
            parts.append(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    parts.append(text.sliced(start));
    return parts;
}

// Decodes the escapes of text values: \, \; \: and \\ give the character,
// \n and \N `lineBreak` (a space for the flat record: a card line has no room
// for a line break). Any other backslash is kept as written, so Windows paths
// in notes survive.
QString Unescape(QStringView text, QChar lineBreak = u' ')
{
    if (!text.contains(u'\\'))
        return text.toString();
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\' || i + 1 == text.size()) {
            result += c;
            continue;
        }
        const QChar next = text[i + 1];
        if (next == u',' || next == u';' || next == u':' || next == u'\\') {
            result += next;
            ++i;
        } else if (next == u'n' || next == u'N') {
            result += lineBreak;
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}

QString RemoveCarriageReturns(QString text)
{
    text.remove(u'\r');
    return text;
}

// Unescaped, spaces trimmed, carriage returns removed.
QString TextValue(QStringView text)
{
    const QString unescaped = Unescape(text);
    return RemoveCarriageReturns(TrimSpaces(unescaped).toString());
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// The bytes of a quoted-printable value whose soft line breaks are already
// joined: "=XX" gives the byte XX, a "=" not followed by two hex digits stays.
QByteArray QuotedPrintableBytes(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'=' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            bytes.append(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
            i += 2;
        } else if (c.unicode() < 0x100) {
            bytes.append(static_cast<char>(c.unicode()));
        } else {
            // A raw character in an encoded value: keep it as UTF-8.
            const qsizetype length = (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
            bytes.append(text.sliced(i, length).toUtf8());
            i += length - 1;
        }
    }
    return bytes;
}

// Every line break (CR LF, CR or LF) of a decoded value becomes one `into`.
QString LineBreaksTo(QStringView decoded, QChar into)
{
    QString result;
    result.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const QChar c = decoded[i];
        if (c == u'\r') {
            if (i + 1 < decoded.size() && decoded[i + 1] == u'\n')
                ++i;
            result += into;
        } else if (c == u'\n') {
            result += into;
        } else {
            result += c;
        }
    }
    return result;
}

// True for a value that names a resource instead of holding it: a URI scheme
// (a letter, then letters, digits, "+", "-", "."; at most 20 characters)
// followed by a colon. Base64 text never holds a colon; a long run before one
// is broken Base64, which is left to fail as such.
bool IsLink(QStringView value)
{
    constexpr qsizetype kLongestScheme = 20;
    const auto isAsciiLetter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (value.isEmpty() || !isAsciiLetter(value[0].unicode()))
        return false;
    for (qsizetype i = 1; i < value.size() && i <= kLongestScheme; ++i) {
        const char16_t c = value[i].unicode();
        if (c == u':')
            return true;
        const bool schemeChar = isAsciiLetter(c) || (c >= u'0' && c <= u'9')
                                || c == u'+' || c == u'-' || c == u'.';
        if (!schemeChar)
            return false;
    }
    return false;
}

bool NamesGif(QStringView typeValue)
{
    for (QStringView item : StripQuotes(typeValue).tokenize(u',')) {
        item = TrimBlanks(StripQuotes(TrimBlanks(item)));
        if (item.compare(u"GIF", Qt::CaseInsensitive) == 0 || item.compare(u"image/gif", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Base64 text without the "=" that follow data already complete: a
// BlackBerry export writes "QUJD=" for "QUJD". Only padding past what the
// last group needs is dropped, and only after some data; text that is
// broken otherwise (a group cut short, a stray character, nothing but
// padding) is left for Base64Decode to reject.
QStringView WithoutSurplusPadding(QStringView base64)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype significant = 0;   // what Base64Decode counts
    for (const QChar c : base64)
        significant += blank(c) ? 0 : 1;
    if (significant % 4 == 0)
        return base64;
    qsizetype padding = 0;
    for (qsizetype i = base64.size() - 1; i >= 0 && (blank(base64[i]) || base64[i] == u'='); --i)
        padding += base64[i] == u'=' ? 1 : 0;
    const qsizetype data = significant - padding;
    const qsizetype needed = (4 - data % 4) % 4;
    if (data == 0 || data % 4 == 1 || padding <= needed)
        return base64;
    qsizetype end = base64.size();
    for (qsizetype surplus = padding - needed; surplus > 0;) {
        --end;
        surplus -= base64[end] == u'=' ? 1 : 0;
    }
    return base64.first(end);
}

// The photo headers that have always been recognised, with their extension
// rule: "gif" only for the GIF header spelled exactly so.
constexpr QStringView kListedPhotoHeaders[] = {
    u"PHOTO",
    u"PHOTO;VALUE=URL;TYPE=GIF",
    u"PHOTO;TYPE=JPEG;ENCODING=BASE64",
    u"PHOTO;ENCODING=B;TYPE=JPEG",
    u"X-MS-CARDPICTURE;TYPE=JPEG;ENCODING=BASE64",
};

// ---------------------------------------------------------------------------
// One card

enum class Rule {
    None,
    FormattedName,
    Name,
    WholeOrganization,
    FirstOrganizationUnit,
    Birthday,
    Nickname,
    Title,
    TitleWithParameters,
    Role,
    Email,
    Url,
    Note,
    Address,
    Phone,
    Label,
    AppleCountryCode,
};

// The property name of a base name (the name part before its first ";"),
// without the group prefix: item1.EMAIL is EMAIL.
QStringView PropertyName(QStringView base)
{
    const qsizetype dot = base.lastIndexOf(u'.');
    return dot < 0 ? base : base.sliced(dot + 1);
}

// Decides what a line feeds from its property name, matched exactly (so
// FBURL is no URL, X-MS-TEL no TEL), and whether parameters follow it. FN
// and N read the same with parameters; ORG gives its whole value without
// them and its first unit with them; TITLE counts with them too (vCard 2.1
// writes CHARSET and ENCODING on every non-ASCII title), the first one read
// winning over later ones with parameters (ALTID and LANGUAGE alternatives);
// BDAY, NICKNAME and ROLE count only without them.
Rule Classify(QStringView property, bool hasParameters)
{
    static constexpr struct {
        QStringView name;
        Rule plain;
        Rule withParameters;
    } kRules[] = {
        {u"FN", Rule::FormattedName, Rule::FormattedName},
        {u"N", Rule::Name, Rule::Name},
        {u"ORG", Rule::WholeOrganization, Rule::FirstOrganizationUnit},
        {u"BDAY", Rule::Birthday, Rule::None},
        {u"NICKNAME", Rule::Nickname, Rule::None},
        {u"TITLE", Rule::Title, Rule::TitleWithParameters},
        {u"ROLE", Rule::Role, Rule::None},
        {u"EMAIL", Rule::Email, Rule::Email},
        {u"URL", Rule::Url, Rule::Url},
        {u"NOTE", Rule::Note, Rule::Note},
        {u"ADR", Rule::Address, Rule::Address},
        {u"TEL", Rule::Phone, Rule::Phone},
        {u"LABEL", Rule::Label, Rule::Label},
        {u"X-ABADR", Rule::AppleCountryCode, Rule::AppleCountryCode},
    };
    for (const auto& rule : kRules) {
        if (property.compare(rule.name, Qt::CaseInsensitive) == 0)
            return hasParameters ? rule.withParameters : rule.plain;
    }
    return Rule::None;
}

// The kinds a TEL, ADR, EMAIL or LABEL line is marked with, as whole words:
// the values of TYPE parameters (TYPE=WORK, TYPE=work,voice,
// TYPE="work,voice", TYPE=WORK;TYPE=FAX) and vCard 2.1's bare parameters
// (TEL;WORK;FAX); and how strongly it is preferred: PREF=n, or the word PREF
// among them. Other parameters (a label "Network", ...) mark nothing.
struct Marks {
    unsigned kinds = 0;
    int preference = kNotPreferred;
};

Marks MarksOf(QStringView name)
{
    static constexpr struct {
        QStringView word;
        Kind kind;
    } kWords[] = {{u"WORK", kKindWork}, {u"HOME", kKindHome}, {u"CELL", kKindCell}, {u"FAX", kKindFax},
                  {u"PAGER", kKindPager}, {u"VOICE", kKindVoice}};
    Marks marks;
    ForEachParameter(name, [&](QStringView key, QStringView value) {
        if (!key.isNull() && key.compare(u"PREF", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const int rank = StripQuotes(value).toInt(&ok);
            if (ok && rank >= 1 && rank <= 100)
                marks.preference = qMin(marks.preference, rank);
            return;
        }
        if (!key.isNull() && key.compare(u"TYPE", Qt::CaseInsensitive) != 0)
            return;
        for (QStringView word : StripQuotes(value).tokenize(u',')) {
            word = TrimBlanks(StripQuotes(TrimBlanks(word)));
            if (word.compare(u"PREF", Qt::CaseInsensitive) == 0)
                marks.preference = 1;
            for (const auto& known : kWords) {
                if (word.compare(known.word, Qt::CaseInsensitive) == 0)
                    marks.kinds |= known.kind;
            }
        }
    });
    return marks;
}

// The value of the parameter `key` (the first one), unquoted, with the
// circumflex escapes of parameter values decoded (^n a line break, ^' a
// double quote, ^^ a circumflex). Null when there is none.
QString ParameterValue(QStringView name, QStringView key)
{
    QString found;
    ForEachParameter(name, [&](QStringView parameterKey, QStringView value) {
        if (!found.isNull() || parameterKey.isNull() || parameterKey.compare(key, Qt::CaseInsensitive) != 0)
            return;
        const QStringView raw = StripQuotes(value);
        found = QStringLiteral("");  // found, though perhaps empty: not null
        found.reserve(raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] == u'^' && i + 1 < raw.size()) {
                const QChar next = raw[i + 1];
                if (next == u'n' || next == u'N') {
                    found += u'\n';
                    ++i;
                    continue;
                }
                if (next == u'\'') {
                    found += u'"';
                    ++i;
                    continue;
                }
                if (next == u'^') {
                    found += u'^';
                    ++i;
                    continue;
                }
            }
            found += raw[i];
        }
    });
    return found;
}

// True when a line of `name` carries a LANGUAGE parameter: one of several
// alternatives (ALTID) in another language than the card's own.
bool HasLanguage(QStringView name)
{
    return !ParameterValue(name, u"LANGUAGE").isNull();
}

// The group of a property name: item1 for item1.ADR; empty without one.
QStringView GroupOf(QStringView base)
{
    const qsizetype dot = base.lastIndexOf(u'.');
    return dot < 0 ? QStringView() : base.first(dot);
}

// Where the value of an ADR line starts. A LABEL parameter written without
// quotes may hold colons ("ADR;LABEL=Unit 5: Harbour Road^nLeeds:;;..."), so
// the first colon can lie inside the parameters. When the line is an ADR
// whose parameters hold an unquoted LABEL=, the value starts after the last
// colon that still leaves the seven components of an address behind it.
// Every other line: after `colon`, the first colon outside quotes.
qsizetype AddressValueStart(QStringView line, qsizetype colon)
{
    const QStringView name = line.first(colon);
    const qsizetype semicolon = name.indexOf(u';');
    if (semicolon < 0 || PropertyName(TrimSpaces(name.first(semicolon))).compare(u"ADR", Qt::CaseInsensitive) != 0)
        return colon;
    const qsizetype label = name.indexOf(QStringLiteral("LABEL="), 0, Qt::CaseInsensitive);
    if (label < 0 || (label + 6 < name.size() && name[label + 6] == u'"'))
        return colon;
    const auto components = [](QStringView value) {
        qsizetype count = 1;
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value[i] == u'\\')
                ++i;
            else if (value[i] == u';')
                ++count;
        }
        return count;
    };
    qsizetype best = colon;
    for (qsizetype at = line.indexOf(u':', colon + 1); at >= 0; at = line.indexOf(u':', at + 1)) {
        if (components(line.sliced(at + 1)) < 7)
            break;
        best = at;
    }
    return best;
}

bool IsPhotoProperty(QStringView base)
{
    const QStringView property = PropertyName(base);
    return property.compare(u"PHOTO", Qt::CaseInsensitive) == 0
           || property.compare(u"X-MS-CARDPICTURE", Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------------------
// Lines and cards

// The lines of one card: [first, end) in text positions, `first` the start of
// the line after its BEGIN:VCARD, `end` the start of its END:VCARD line (or
// of the BEGIN:VCARD that ends it, or the end of the text).
struct CardExtent {
    qsizetype first = 0;
    qsizetype end = 0;
};

// Finds the cards of a text in file order (the rules are in VCardReader.h).
// Each line is looked at a bounded number of times: a card is scanned to its
// end once, and a scan that reaches the end of the text without closing its
// card either ends the text's cards or switches to the flat reading, which
// then scans the rest once more. So the time is linear in the text.
class CardSplitter {
public:
    explicit CardSplitter(QStringView text) : m_text(text) {}

    bool Next(CardExtent* card);

private:
    QStringView m_text;
    qsizetype m_pos = 0;
    bool m_flat = false;   // an END:VCARD was lost: cards do not nest
};

bool CardSplitter::Next(CardExtent* card)
{
    const qsizetype size = m_text.size();
    qsizetype pos = m_pos;
    for (;;) {
        if (pos >= size) {
            m_pos = size;
            return false;
        }
        const qsizetype lineEnd = LineEnd(m_text, pos);
        const bool begin = DelimiterOf(m_text.sliced(pos, lineEnd - pos)) == Delimiter::Begin;
        pos = lineEnd + 1;
        if (begin)
            break;
    }
    card->first = qMin(pos, size);

    if (!m_flat) {
        qsizetype depth = 1;
        bool nestedClosed = false;
        for (qsizetype p = card->first; p < size;) {
            const qsizetype lineEnd = LineEnd(m_text, p);
            const Delimiter delimiter = DelimiterOf(m_text.sliced(p, lineEnd - p));
            if (delimiter == Delimiter::Begin) {
                ++depth;
            } else if (delimiter == Delimiter::End) {
                if (--depth == 0) {
                    card->end = p;
                    m_pos = lineEnd + 1;
                    return true;
                }
                nestedClosed = nestedClosed || depth == 1;
            }
            p = lineEnd + 1;
        }
        if (!nestedClosed) {
            // Open to the end: a truncated file, or stray BEGIN lines inside
            // one card; either way one card.
            card->end = size;
            m_pos = size;
            return true;
        }
        m_flat = true;
    }
    for (qsizetype p = card->first; p < size;) {
        const qsizetype lineEnd = LineEnd(m_text, p);
        const Delimiter delimiter = DelimiterOf(m_text.sliced(p, lineEnd - p));
        if (delimiter == Delimiter::Begin) {
            card->end = p;
            m_pos = p;
            return true;
        }
        if (delimiter == Delimiter::End) {
            card->end = p;
            m_pos = lineEnd + 1;
            return true;
        }
        p = lineEnd + 1;
    }
    card->end = size;
    m_pos = size;
    return true;
}

// Reads the lines of one card into a contact.
class CardReader {
public:
    CardReader(QStringView text, CharsetDecoder& decoder, FileCharset<QStringView>& fileCharset, Contact& contact)
        : m_text(text), m_decoder(decoder), m_fileCharset(fileCharset), m_contact(contact)
    {
    }

    void Read(const CardExtent& card);
    const std::optional<report::Error>& PhotoError() const { return m_photoError; }

private:
    QStringView LineAt(qsizetype start, qsizetype* lineEnd) const
    {
        *lineEnd = LineEnd(m_text, start);
        return m_text.sliced(start, *lineEnd - start);
    }
    const QString& FallbackCharset();
    QString DecodeQuotedPrintable(QStringView text, QStringView charset, bool keepLineBreaks);
    enum class Picture { Photo, Logo };
    // Reads a PHOTO, or a LOGO the same way (inline Base64 or a data: URI;
    // a link is never fetched).
    qsizetype ReadPhoto(QStringView name, QStringView value, qsizetype lineEnd, qsizetype end, Picture picture);
    void ReadAddress(QStringView name, QStringView base, QStringView value);
    void ReadPhone(QStringView name, QStringView value);
    void ReadCardName(Rule rule, QStringView name, QStringView value);
    void Finish();

    // Which of several lines of one property the card takes: one without a
    // LANGUAGE parameter (the card's own language, of ALTID alternatives)
    // before one with it, then the more preferred, then the first.
    struct Rank {
        bool language = true;
        int preference = kNotPreferred + 1;
        bool operator<(const Rank& other) const
        {
            return language != other.language ? !language : preference < other.preference;
        }
    };
    static Rank RankOf(QStringView name)
    {
        return Rank{HasLanguage(name), MarksOf(name).preference};
    }

    QStringView m_text;
    CharsetDecoder& m_decoder;
    FileCharset<QStringView>& m_fileCharset;
    Contact& m_contact;
    CardExtent m_card;
    std::optional<QString> m_cardCharset;   // looked up when first needed
    std::optional<report::Error> m_photoError;

    std::optional<Rank> m_formattedNameRank;
    std::optional<Rank> m_structuredNameRank;
    std::optional<Rank> m_organizationRank;
    QList<QString> m_addressGroups;                   // the group of each of m_contact's Addresses()
    QList<PostalAddress> m_labels;                    // LABEL properties: kinds, preference, label
    QList<std::pair<QString, QString>> m_countryCodes; // X-ABADR: group, value
};

// The charset for encoded bytes whose own line names none: the sole charset
// other than UTF-8 and Windows-1252 that the card's lines name, else the
// file's (see SoleCharset).
const QString& CardReader::FallbackCharset()
{
    if (!m_cardCharset) {
        SoleCharset sole;
        qsizetype lineEnd = 0;
        for (qsizetype start = m_card.first; start < m_card.end; start = lineEnd + 1)
            sole.Add(OtherCharsetOf(LineAt(start, &lineEnd), m_decoder));
        m_cardCharset = sole.Get();
    }
    return m_cardCharset->isNull() ? m_fileCharset.Get() : *m_cardCharset;
}

// A quoted-printable value read in `charset`, or when the line names none
// and the bytes are not UTF-8, in the card's or the file's charset. Its line
// breaks (=0D=0A) become '\n' when `keepLineBreaks` (an address or label
// written on several lines), else one space each.
QString CardReader::DecodeQuotedPrintable(QStringView text, QStringView charset, bool keepLineBreaks)
{
    const QByteArray bytes = QuotedPrintableBytes(text);
    const QString decoded = IsValidUtf8(bytes) ? m_decoder.Decode(bytes, charset)
                                               : m_decoder.Decode(bytes, charset, FallbackCharset());
    return LineBreaksTo(decoded, keepLineBreaks ? u'\n' : u' ');
}

void CardReader::Read(const CardExtent& card)
{
    m_card = card;
    const qsizetype end = card.end;
    QString joined;
    QString decoded;
    qsizetype depth = 0;   // of the card nested at this line, 0 for the card's own lines
    qsizetype lineEnd = 0;
    for (qsizetype start = card.first; start < end; start = lineEnd + 1) {
        const QStringView line = LineAt(start, &lineEnd);
        const Delimiter delimiter = DelimiterOf(line);
        if (delimiter == Delimiter::Begin) {
            ++depth;
            continue;
        }
        if (delimiter == Delimiter::End) {
            depth = qMax<qsizetype>(0, depth - 1);
            continue;
        }
        if (depth > 0)
            continue;
        qsizetype colon = FindNameEnd(line);
        if (colon < 0)
            continue;
        colon = AddressValueStart(line, colon);
        const QStringView name = line.first(colon);
        const QStringView trimmedName = TrimSpaces(name);
        if (trimmedName.isEmpty())
            continue;
        const qsizetype semicolon = trimmedName.indexOf(u';');
        const QStringView base = TrimSpaces(semicolon < 0 ? trimmedName : trimmedName.first(semicolon));
        if (IsPhotoProperty(base)) {
            lineEnd = ReadPhoto(name, line.sliced(colon + 1), lineEnd, end, Picture::Photo);
            continue;
        }
        if (PropertyName(base).compare(u"LOGO", Qt::CaseInsensitive) == 0) {
            lineEnd = ReadPhoto(name, line.sliced(colon + 1), lineEnd, end, Picture::Logo);
            continue;
        }

        const ValueEncoding encoding = ScanEncoding(name);
        // The value is everything after the name's colon: colons in it (an
        // address "Unit 5: Harbour Road", a URL, a tel: URI) are its own.
        QStringView value = line.sliced(colon + 1);
        if (encoding.quotedPrintable && value.endsWith(u'=')) {
            // Soft line breaks: the value goes on in the next line, whatever
            // that line holds, for ignored properties too, so that their
            // continuation lines are never taken for properties. A card's
            // BEGIN or END line is never taken for a continuation, and a soft
            // break with no line after it leaves no "=" behind.
            joined = value.toString();
            while (joined.endsWith(u'=')) {
                joined.chop(1);
                if (lineEnd + 1 >= end)
                    break;
                qsizetype nextEnd = 0;
                const QStringView next = LineAt(lineEnd + 1, &nextEnd);
                if (DelimiterOf(next) != Delimiter::None)
                    break;
                joined += next;
                lineEnd = nextEnd;
            }
            value = joined;
        }

        const Rule rule = Classify(PropertyName(base), semicolon >= 0);
        if (rule == Rule::None)
            continue;
        if (encoding.quotedPrintable) {
            decoded = DecodeQuotedPrintable(value, encoding.charset, rule == Rule::Address || rule == Rule::Label);
            value = decoded;
        }

        switch (rule) {
        case Rule::None:
            break;
        case Rule::FormattedName:
            m_contact.SetFirstName(TextValue(value));
            ReadCardName(rule, name, value);
            break;
        case Rule::Name: {
            const Components parts = SplitStructured(TrimSpaces(value));
            m_contact.SetLastName(TextValue(parts[0]));
            if (parts.size() > 1)
                m_contact.SetFirstName(TextValue(parts[1]));
            ReadCardName(rule, name, value);
            break;
        }
        case Rule::WholeOrganization:
            m_contact.SetOrganization(TextValue(value));
            ReadCardName(rule, name, value);
            break;
        case Rule::FirstOrganizationUnit:
            m_contact.SetOrganization(TextValue(SplitStructured(TrimSpaces(value))[0]));
            ReadCardName(rule, name, value);
            break;
        case Rule::Birthday:
            m_contact.SetBirthday(TextValue(value));
            break;
        case Rule::Nickname:
            m_contact.SetNickname(TextValue(value));
            break;
        case Rule::Title:
            m_contact.SetTitle(TextValue(value));
            break;
        case Rule::TitleWithParameters:
            if (m_contact.Title().trimmed().isEmpty())
                m_contact.SetTitle(TextValue(value));
            break;
        case Rule::Role:
            m_contact.SetRole(TextValue(value));
            break;
        case Rule::Email: {
            // Whatever its TYPE, an address joins the one list; an empty one
            // (also a bare "mailto:") is no address.
            QString email = TextValue(value);
            if (StartsWithNoCase(email, u"mailto:"))
                email = TrimSpaces(QStringView(email).sliced(7)).toString();
            if (!email.isEmpty()) {
                m_contact.AppendEmails(email);
                const Marks marks = MarksOf(name);
                m_contact.EmailAddresses().append(ContactValue{email, marks.kinds, marks.preference});
            }
            break;
        }
        case Rule::Url: {
            QString url = RemoveCarriageReturns(Unescape(value));
            if (!TrimBlanks(url).isEmpty()) {
                m_contact.AppendUrls(url);
                const Marks marks = MarksOf(name);
                m_contact.WebAddresses().append(ContactValue{url, marks.kinds, marks.preference});
            }
            break;
        }
        case Rule::Note: {
            QString note = value.toString();
            note.replace(QStringLiteral("=0D=0A="), QStringLiteral(" "));
            m_contact.SetNotes(TrimSpaces(Unescape(note)).toString());
            break;
        }
        case Rule::Address:
            ReadAddress(name, base, value);
            break;
        case Rule::Phone:
            ReadPhone(name, value);
            break;
        case Rule::Label: {
            PostalAddress label;
            const Marks marks = MarksOf(name);
            label.kinds = marks.kinds;
            label.preference = marks.preference;
            label.label = RemoveCarriageReturns(Unescape(TrimSpaces(value), u'\n')).trimmed();
            if (!label.label.isEmpty())
                m_labels.append(label);
            break;
        }
        case Rule::AppleCountryCode:
            m_countryCodes.append({GroupOf(base).toString(), TextValue(value)});
            break;
        }
    }
    Finish();
}

// FN, N and ORG as the card takes them: of several lines the best by Rank,
// and never an empty one.
void CardReader::ReadCardName(Rule rule, QStringView name, QStringView value)
{
    const Rank rank = RankOf(name);
    switch (rule) {
    case Rule::FormattedName: {
        const QString formatted = TextValue(value);
        if (formatted.trimmed().isEmpty() || (m_formattedNameRank && !(rank < *m_formattedNameRank)))
            return;
        m_formattedNameRank = rank;
        m_contact.SetFormattedName(formatted.trimmed());
        return;
    }
    case Rule::Name: {
        const Components parts = SplitStructured(TrimSpaces(value));
        const auto part = [&parts](qsizetype k) {
            return k < parts.size() ? TextValue(parts[k]).trimmed() : QString();
        };
        const NameParts read{part(0), part(1), part(2), part(3), part(4)};
        if (read.IsEmpty() || (m_structuredNameRank && !(rank < *m_structuredNameRank)))
            return;
        m_structuredNameRank = rank;
        m_contact.SetStructuredName(read);
        return;
    }
    default: {
        QStringList units;
        for (QStringView unit : SplitStructured(TrimSpaces(value))) {
            const QString text = TextValue(unit).trimmed();
            if (!text.isEmpty())
                units.append(text);
        }
        if (units.isEmpty() || (m_organizationRank && !(rank < *m_organizationRank)))
            return;
        m_organizationRank = rank;
        m_contact.SetOrganizationUnits(units);
        return;
    }
    }
}

// After the card's last line: LABEL properties join the first address of
// their kind that has no label, or stand as an address of their own; an
// Apple X-ABADR line gives the country code of the address in its group
// when it is one (some writers put other text there).
void CardReader::Finish()
{
    QList<PostalAddress>& addresses = m_contact.Addresses();
    const auto kindOf = [](unsigned kinds) { return kinds & (kKindWork | kKindHome); };
    for (const PostalAddress& label : std::as_const(m_labels)) {
        bool placed = false;
        for (PostalAddress& address : addresses) {
            if (address.label.isEmpty() && kindOf(address.kinds) == kindOf(label.kinds)) {
                address.label = label.label;
                placed = true;
                break;
            }
        }
        if (!placed) {
            addresses.append(label);
            m_addressGroups.append(QString());
        }
    }
    for (const auto& [group, code] : std::as_const(m_countryCodes)) {
        const bool isCode = code.size() == 2 && code[0].isLetter() && code[0].unicode() < 128
                            && code[1].isLetter() && code[1].unicode() < 128;
        if (!isCode || group.isEmpty())
            continue;
        for (qsizetype k = 0; k < addresses.size() && k < m_addressGroups.size(); ++k) {
            if (m_addressGroups[k].compare(group, Qt::CaseInsensitive) == 0 && addresses[k].countryCode.isEmpty())
                addresses[k].countryCode = code.toUpper();
        }
    }
}

// The photo's data is its value plus the lines after it that hold no colon
// and are not empty (the Base64 lines of writers that do not fold). Returns
// the end of the last line taken.
qsizetype CardReader::ReadPhoto(QStringView name, QStringView value, qsizetype lineEnd, qsizetype end,
                                Picture picture)
{
    QString extentStorage;
    QStringView data = value;
    qsizetype last = lineEnd;
    while (last + 1 < end) {
        qsizetype nextEnd = 0;
        const QStringView next = LineAt(last + 1, &nextEnd);
        if (next.isEmpty() || next.contains(u':'))
            break;
        if (extentStorage.isNull())
            extentStorage = value.toString();
        extentStorage += next;
        last = nextEnd;
    }
    if (!extentStorage.isNull())
        data = extentStorage;
    data = TrimBlanks(data);

    bool dataUriSaysGif = false;
    if (StartsWithNoCase(data, u"data:")) {
        // data:image/gif;base64,R0lGOD... ; some writers escape the comma.
        const qsizetype comma = data.indexOf(u',');
        const QStringView header = comma < 0 ? data.sliced(5) : data.sliced(5, comma - 5);
        const qsizetype semicolon = header.indexOf(u';');
        dataUriSaysGif = NamesGif(semicolon < 0 ? header : header.first(semicolon));
        data = comma < 0 ? data.sliced(5) : data.sliced(comma + 1);
    } else if (IsLink(data)) {
        return last;   // a link, not a picture: nothing is fetched
    }

    bool listed = false;
    for (QStringView header : kListedPhotoHeaders)
        listed = listed || name.compare(header, Qt::CaseInsensitive) == 0;
    bool gif;
    if (listed) {
        gif = name == u"PHOTO;VALUE=URL;TYPE=GIF";
    } else {
        gif = dataUriSaysGif;
        ForEachParameter(name, [&](QStringView key, QStringView parameterValue) {
            if (key.isNull() || key.compare(u"TYPE", Qt::CaseInsensitive) == 0
                || key.compare(u"MEDIATYPE", Qt::CaseInsensitive) == 0)
                gif = gif || NamesGif(parameterValue);
        });
    }

    // Where the Base64 text ends: after the padding when there is any.
    qsizetype stop = data.indexOf(u"==");
    if (stop >= 0) {
        stop += 2;
    } else if ((stop = data.indexOf(u'=')) >= 0) {
        stop += 1;
    } else if ((stop = data.indexOf(u"ZENDVCARD")) >= 0) {
        stop += 1;
    } else {
        stop = data.size();
    }
    // The extent holds no line feed, and Base64Decode skips blanks itself;
    // only carriage returns left inside a line have to go.
    QStringView base64 = data.first(stop);
    QString withoutCarriageReturns;
    if (base64.contains(u'\r')) {
        withoutCarriageReturns = base64.toString();
        withoutCarriageReturns.remove(u'\r');
        base64 = withoutCarriageReturns;
    }
    base64 = WithoutSurplusPadding(base64);

    if (picture == Picture::Logo) {
        // The first logo is the organisation's: the card shows one. A logo
        // that is not Base64 is left out; the card is made without it.
        try {
            if (m_contact.Logo().isEmpty())
                m_contact.SetLogo(Base64Decode(base64));
        } catch (const report::Error&) {
        }
        return last;
    }
    m_contact.SetPhotoExtension(gif ? QStringLiteral("gif") : QStringLiteral("jpg"));
    try {
        m_contact.SetPhoto(Base64Decode(base64));
    } catch (const report::Error& error) {
        if (!m_photoError)
            m_photoError = error;
    }
    return last;
}

// Addresses: post box; extended address; street; locality; region; postal
// code; country. A work address (TYPE word WORK) stores every part one
// component later than a home address does, and its second line takes the
// component after the street; the card lays each set out in its own order.
// The post office boxes, and the work address's extended address, go to
// members of their own.
// An address replaces the whole earlier one of its kind, so that two
// addresses never mix; one with every component empty is no address.
void CardReader::ReadAddress(QStringView name, QStringView base, QStringView value)
{
    const Components parts = SplitStructured(TrimSpaces(value));
    // The flat record has no room for line breaks: those of a decoded
    // quoted-printable value are spaces there, as an escaped \n is.
    const QString flatValue = LineBreaksTo(value, u' ');
    const Components flatParts = SplitStructured(TrimSpaces(flatValue));
    bool empty = true;
    for (QStringView part : parts)
        empty = empty && TrimBlanks(part).isEmpty();
    const auto part = [&parts](qsizetype k) { return k < parts.size() ? parts[k] : QStringView(); };

    // The address as written, for the card, also when only its label is
    // given.
    PostalAddress address;
    const auto component = [&part](qsizetype k) {
        QString text = RemoveCarriageReturns(Unescape(part(k), u'\n'));
        text.replace(QStringLiteral("=0D"), QStringLiteral(" "));
        return text.trimmed();
    };
    address.postOfficeBox = component(0);
    address.extended = component(1);
    address.street = component(2);
    address.locality = component(3);
    address.region = component(4);
    address.postcode = component(5);
    address.country = component(6);
    const Marks marks = MarksOf(name);
    address.kinds = marks.kinds;
    address.preference = marks.preference;
    address.countryCode = ParameterValue(name, u"CC").trimmed().toUpper();
    const QString label = ParameterValue(name, u"LABEL");
    if (!label.isNull())
        address.label = label.trimmed();
    if (!empty || !address.label.isEmpty()) {
        m_contact.Addresses().append(address);
        m_addressGroups.append(GroupOf(base).toString());
    }
    if (empty)
        return;
    const auto flatPart = [&flatParts](qsizetype k) { return k < flatParts.size() ? flatParts[k] : QStringView(); };
    const auto clean = [](QStringView component) {
        QString line = Unescape(component);
        line.replace(QStringLiteral("=0D"), QStringLiteral(" "));
        return line;
    };
    Contact& c = m_contact;
    if (marks.kinds & kKindWork) {
        c.SetBusinessPostOfficeBox(clean(flatPart(0)));
        c.SetBusinessExtendedAddress(clean(flatPart(1)));
        c.SetBusinessAddress1(clean(flatPart(2)));
        c.SetBusinessAddress2(clean(flatPart(3)));
        c.SetBusinessCity(Unescape(flatPart(4)));
        c.SetBusinessState(Unescape(flatPart(5)));
        c.SetBusinessPostal(Unescape(flatPart(6)));
        c.SetBusinessCountry(Unescape(flatPart(7)));
        return;
    }
    c.SetHomePostOfficeBox(clean(flatPart(0)));
    if (!flatPart(1).isEmpty()) {
        c.SetHomeAddress1(clean(flatPart(1)));
        c.SetHomeAddress2(clean(flatPart(2)));
    } else {
        c.SetHomeAddress1(clean(flatPart(2)));
        c.SetHomeAddress2(QString());
    }
    c.SetHomeCity(Unescape(flatPart(3)));
    c.SetHomeState(Unescape(flatPart(4)));
    c.SetHomePostal(Unescape(flatPart(5)));
    c.SetHomeCountry(Unescape(flatPart(6)));
}

// The number of a tel: URI (RFC 3966) as a person writes it: its extension
// parameter ";ext=102" becomes " ext. 102"; other parameters stay as written.
QString TelUriText(QStringView uri)
{
    const qsizetype semicolon = uri.indexOf(u';');
    if (semicolon < 0)
        return uri.toString();
    QString text = uri.first(semicolon).toString();
    for (QStringView parameter : uri.sliced(semicolon + 1).tokenize(u';')) {
        const qsizetype equals = parameter.indexOf(u'=');
        if (equals > 0 && parameter.first(equals).compare(u"ext", Qt::CaseInsensitive) == 0) {
            text += QStringLiteral(" ext. ");
            text += parameter.sliced(equals + 1);
        } else {
            text += u';';
            text += parameter;
        }
    }
    return text;
}

// Telephone values are not trimmed, and an empty one is no number. The kind
// is decided by the TYPE words, in this order: FAX, CELL, PAGER, WORK; so
// TEL;TYPE=WORK,FAX is a fax and TEL;TYPE=WORK,CELL a mobile.
void CardReader::ReadPhone(QStringView name, QStringView value)
{
    QString number = RemoveCarriageReturns(Unescape(value));
    if (StartsWithNoCase(number, u"tel:"))
        number = TelUriText(QStringView(number).sliced(4));
    if (TrimBlanks(number).isEmpty())
        return;
    Contact& c = m_contact;
    const Marks marks = MarksOf(name);
    c.PhoneNumbers().append(ContactValue{number, marks.kinds, marks.preference});
    const unsigned kinds = marks.kinds;
    if (kinds & kKindFax)
        c.SetHomeFax(number);
    else if (kinds & kKindCell)
        c.SetMobile(number);
    else if (kinds & kKindPager)
        c.SetPager(number);
    else if (kinds & kKindWork)
        c.AppendBusinessPhones(number);
    else
        c.AppendHomePhones(number);
}

// Reads the cards of `bytes` into `sink`. Takes the bytes by value so that
// they are released once decoded. Lets exceptions through.
std::optional<report::Error> ReadAll(QByteArray bytes, const QString& path, const ContactSink& sink)
{
    if (bytes.size() > kMaxVCardFileSize)
        return TooLargeError(path, bytes.size());

    CharsetDecoder decoder;
    const QString text = FileText(bytes, decoder);
    bytes = QByteArray();

    qsizetype count = 0;
    CardExtent card;
    for (CardSplitter counter(text); counter.Next(&card);)
        ++count;
    if (count == 0)
        return FileError(kNoVCardFound, NoVCardFoundText(path));

    FileCharset<QStringView> fileCharset(text, decoder);
    CardSplitter splitter(text);
    for (qsizetype index = 0; index < count && splitter.Next(&card); ++index) {
        ContactReading reading;
        reading.contact.SetFilename(path);
        CardReader reader(text, decoder, fileCharset, reading.contact);
        reader.Read(card);
        if (reader.PhotoError())
            reading.errors.append(*reader.PhotoError());
        if (!sink(std::move(reading), index, count))
            break;
    }
    return std::nullopt;
}

// The file error for the exception in flight (call from a catch block).
report::Error ErrorOfCurrentException(const QString& path)
{
    try {
        throw;
    } catch (const report::Error& error) {
        return error;
    } catch (const std::bad_alloc&) {
        return FileError(kOutOfMemory, QStringLiteral("Out of memory while reading %1.").arg(path));
    } catch (const std::exception& error) {
        return FileError(kOutOfMemory, QStringLiteral("Reading %1 failed: %2").arg(path, QString::fromUtf8(error.what())));
    } catch (...) {
        return FileError(kOutOfMemory, QStringLiteral("Reading %1 failed.").arg(path));
    }
}

std::optional<report::Error> ReadFile(const QString& path, const ContactSink& sink)
{
    QByteArray bytes;
    if (std::optional<report::Error> error = ReadWholeFile(path, &bytes))
        return error;
    return ReadAll(std::move(bytes), path, sink);
}

// Collects every contact into one FileReading.
ContactSink Collect(FileReading& reading)
{
    return [&reading](ContactReading&& contact, qsizetype index, qsizetype count) {
        if (index == 0)
            reading.contacts.reserve(count);
        reading.contacts.append(std::move(contact));
        return true;
    };
}

}  // namespace

QString NoVCardFoundText(const QString& path)
{
    if (path == QLatin1String("-"))
        return QStringLiteral("No vCard found on standard input.");
    return QStringLiteral("No vCard found in %1.").arg(path);
}

std::optional<report::Error> ReadWholeFile(const QString& path, QByteArray* bytes)
{
    bytes->clear();
    const QFileInfo info(path);
    if (!info.exists())
        return FileError(report::kFileNotFound, QStringLiteral("File not found: %1").arg(path));
    if (info.isDir())
        return FileError(report::kPathFileAccessError, QStringLiteral("%1 is a folder, not a file.").arg(path));
    if (info.size() > kMaxVCardFileSize)
        return TooLargeError(path, info.size());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const bool denied = file.error() == QFileDevice::PermissionsError || !info.isReadable();
        return FileError(denied ? report::kPermissionDenied : report::kPathFileAccessError,
                         QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    }
    // Read up to one byte past the limit: a file can grow after it was
    // measured, and special files report no size at all. A regular file
    // comes in one read of its size.
    const qint64 chunk = qBound<qint64>(4096, info.size() + 1, kMaxVCardFileSize + 1);
    while (bytes->size() <= kMaxVCardFileSize) {
        const QByteArray part = file.read(qMin<qint64>(chunk, kMaxVCardFileSize + 1 - bytes->size()));
        if (part.isEmpty())
            break;
        *bytes += part;
    }
    if (file.error() != QFileDevice::NoError) {
        bytes->clear();
        return FileError(report::kDeviceIoError, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    }
    if (bytes->size() > kMaxVCardFileSize) {
        const qint64 size = bytes->size();
        bytes->clear();
        return TooLargeError(path, size);
    }
    return std::nullopt;
}

Contact ReadCardLines(QStringView lines)
{
    Contact contact;
    CharsetDecoder decoder;
    FileCharset<QStringView> fileCharset(lines, decoder);
    CardReader reader(lines, decoder, fileCharset, contact);
    reader.Read(CardExtent{0, lines.size()});
    return contact;
}

std::optional<report::Error> ReadVCardBytes(const QByteArray& bytes, const QString& path, const ContactSink& sink)
{
    try {
        return ReadAll(bytes, path, sink);
    } catch (...) {
        return ErrorOfCurrentException(path);
    }
}

std::optional<report::Error> ReadVCardFile(const QString& path, const ContactSink& sink)
{
    try {
        return ReadFile(path, sink);
    } catch (...) {
        return ErrorOfCurrentException(path);
    }
}

FileReading ReadVCardBytes(const QByteArray& bytes, const QString& path)
{
    FileReading reading;
    reading.fileError = ReadVCardBytes(bytes, path, Collect(reading));
    return reading;
}

FileReading ReadVCardFile(const QString& path)
{
    FileReading reading;
    reading.fileError = ReadVCardFile(path, Collect(reading));
    return reading;
}

}  // namespace vcard
