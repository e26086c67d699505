/*
 * Reads contacts from CSV text by turning each row into vCard property lines and handing them to
 * the vCard line reader. The bytes are decoded (byte order mark, then UTF-8, otherwise
 * vcard::DecodeWindows1252), and the delimiter is guessed from the header line. A Scanner then
 * splits records while honouring quotes. The first non-blank record is the header, which
 * CsvColumnsOf maps to fields through a name table and the numbered-column parser. ReadAll makes
 * two passes: it first counts contact rows and bad rows so the sink learns the count before the
 * first contact, then composes each good row with RowComposer.
 */
#include "contacts/CsvReader.h"

#include "vcard/CardLines.h"
#include "vcard/TextDecoding.h"

#include <QHash>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <array>
#include <new>
#include <vector>

namespace contacts {

namespace {

report::Error CsvError(int number, const QString& description)
{
    return report::Error(number, QString::fromLatin1(kCsvReaderSource), description);
}

bool IsLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// Where the line break at `at` (CR, LF or CR LF) ends.
qsizetype AfterLineBreak(QStringView text, qsizetype at)
{
    // `at` must index a CR or LF. For "\r\n" at `at` it returns at+2; for a lone CR or LF it
    // returns at+1.
    return (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') ? at + 2 : at + 1;
}

// One record (row) of a CSV text. Its fields are views: into the text for
// a field written plainly or in quotes without doubled quotes (the common
// case, read without copying), into `owned` for the others.
struct Record {
    // These views point into the scanned text or into `owned`. The next Next() clears both lists,
    // so no view from an earlier record may be kept past that call.
    QVarLengthArray<QStringView, 32> fields;
    QList<QString> owned;
    qsizetype start = 0;   // offset of its first character
    qsizetype line = 1;    // 1-based line it starts on
    bool unclosed = false; // a quoted field ran to the end of the text

    // Copies every field into owned strings, for the header, whose names must outlive the record's
    // views.
    QStringList Texts() const
    {
        QStringList texts;
        texts.reserve(fields.size());
        for (QStringView field : fields)
            texts.append(field.toString());
        return texts;
    }
};

// Reads the records of a CSV text one after the other.
class Scanner {
public:
    // The text is only viewed, so it must outlive the Scanner and every Record it fills.
    Scanner(QStringView text, QChar delimiter) : m_text(text), m_delimiter(delimiter) {}

    bool AtEnd() const { return m_pos >= m_text.size(); }
    qsizetype Position() const { return m_pos; }
    qsizetype Line() const { return m_line; }
    // Rewinds to a point recorded earlier. The position and the line must come from the same
    // Position()/Line() pair, or line numbers in later errors drift.
    void Seek(qsizetype position, qsizetype line)
    {
        m_pos = position;
        m_line = line;
    }

    // Reads the record at the current position into `record`; the
    // position moves past it.
    void Next(Record& record);

    // After a record whose quoted field never closed: go on at the line
    // after its first, as if its opening quote had been a typing error.
    void ResumeAfterFirstLine(const Record& record)
    {
        // Starts from the record's first character and not from the current position, which an
        // unclosed quote has already moved to the end of the text.
        qsizetype at = record.start;
        while (at < m_text.size() && !IsLineBreak(m_text[at]))
            ++at;
        m_pos = at < m_text.size() ? AfterLineBreak(m_text, at) : m_text.size();
        // The line count gathered inside the runaway quote is discarded: the next record is
        // numbered as the line after the record's first.
        m_line = record.line + 1;
    }

private:
    // Where a field's text is: a slice of the text, or an owned string.
    struct Piece {
        qsizetype begin = 0;
        qsizetype length = 0;
        // Once the text is owned, begin and length are no longer read.
        qsizetype owned = -1;  // index into Record::owned
    };

    QStringView m_text;
    QChar m_delimiter;
    qsizetype m_pos = 0;
    qsizetype m_line = 1;
    // Kept between calls so that its storage is reused for each record.
    QVarLengthArray<Piece, 32> m_pieces;
};

// Collects the fields as Pieces while walking the text, and only builds the views at the end. A
// field stays a slice of the text until a doubled quote or text after a closing quote makes it
// non-contiguous, at which point it is copied into `owned`.
void Scanner::Next(Record& record)
{
    record.fields.clear();
    record.owned.clear();
    record.start = m_pos;
    record.line = m_line;
    record.unclosed = false;
    m_pieces.clear();
    const qsizetype n = m_text.size();
    qsizetype i = m_pos;
    // Every field starts as an empty slice at the current position.
    Piece piece{i, 0, -1};
    // Turns the field read so far into an owned string, to append to it.
    const auto own = [&]() -> QString& {
        if (piece.owned < 0) {
            record.owned.append(m_text.sliced(piece.begin, piece.length).toString());
            piece.owned = record.owned.size() - 1;
        }
        return record.owned[piece.owned];
    };
    // Handles four cases. An owned field is appended to. An empty piece becomes the new slice. A
    // range right after the slice extends it. A gap forces a copy. For "a""b": 'a' becomes a
    // slice, the doubled quote makes it owned "a\"", then 'b' is appended, giving a"b.
    const auto append = [&](qsizetype from, qsizetype to) {
        if (piece.owned >= 0)
            record.owned[piece.owned] += m_text.sliced(from, to - from);
        else if (piece.length == 0)
            piece = Piece{from, to - from, -1};
        else if (piece.begin + piece.length == from)
            piece.length += to - from;
        else
            own() += m_text.sliced(from, to - from);
    };
    // A quote opens a quoted field only as the field's first character; anywhere else it is plain
    // text.
    bool fieldStart = true;
    for (;;) {
        // The end of the text ends the record and its last field, including an empty field after a
        // trailing delimiter.
        if (i >= n) {
            m_pieces.append(piece);
            break;
        }
        const QChar c = m_text[i];
        if (fieldStart && c == u'"') {
            // A quoted field: to its closing quote, "" standing for one quote.
            piece = Piece{i + 1, 0, -1};
            ++i;
            // Jumps from quote to quote with indexOf instead of going character by character; the
            // text between two quotes is added to the field whole.
            for (;;) {
                const qsizetype quote = m_text.indexOf(u'"', i);
                const qsizetype end = quote < 0 ? n : quote;
                for (qsizetype k = i; k < end; ++k) {
                    // Line breaks inside quotes belong to the field but still advance the line
                    // count. An LF counts once, and so does a CR unless an LF follows it inside
                    // the same run, so CR LF is counted once.
                    if (m_text[k] == u'\n' || (m_text[k] == u'\r' && (k + 1 >= end || m_text[k + 1] != u'\n')))
                        ++m_line;
                }
                append(i, end);
                // With no closing quote, the rest of the text becomes this field and the record is
                // flagged, so the caller can skip it and resume.
                if (quote < 0) {
                    record.unclosed = true;
                    i = n;
                    break;
                }
                // A doubled quote adds one literal quote, and scanning goes on after both quotes.
                if (quote + 1 < n && m_text[quote + 1] == u'"') {
                    own() += u'"';
                    i = quote + 2;
                    continue;
                }
                // After the closing quote, any characters before the delimiter are still part of
                // this field: "ab"c reads as abc, via the gap case of append.
                i = quote + 1;
                break;
            }
            if (record.unclosed) {
                m_pieces.append(piece);
                break;
            }
            fieldStart = false;
            continue;
        }
        fieldStart = false;
        // A delimiter closes the field, and the next one starts right after it, again able to open
        // with a quote.
        if (c == m_delimiter) {
            m_pieces.append(piece);
            ++i;
            piece = Piece{i, 0, -1};
            fieldStart = true;
            continue;
        }
        // A line break outside quotes ends the record. The break is consumed and belongs to no
        // field.
        if (IsLineBreak(c)) {
            m_pieces.append(piece);
            i = AfterLineBreak(m_text, i);
            ++m_line;
            break;
        }
        // A run of plain characters at once.
        qsizetype end = i + 1;
        while (end < n && m_text[end] != m_delimiter && !IsLineBreak(m_text[end]))
            ++end;
        append(i, end);
        i = end;
    }
    m_pos = i;
    // Views are made only now, after every append to `owned`, so no later edit of an owned string
    // can move the text a view points to.
    for (const Piece& p : m_pieces)
        record.fields.append(p.owned >= 0 ? QStringView(record.owned[p.owned]) : m_text.sliced(p.begin, p.length));
}

// A record whose fields are all whitespace counts as blank, including an empty line, which reads
// as one empty field.
bool IsBlankRecord(const Record& record)
{
    for (QStringView field : record.fields) {
        if (!field.trimmed().isEmpty())
            return false;
    }
    return true;
}

// The number of fields up to the last non-empty one.
qsizetype UsedFields(const Record& record)
{
    // Trailing empty or blank fields are not counted, so trailing delimiters still fit the header:
    // "a,b,," gives 2.
    qsizetype used = record.fields.size();
    while (used > 0 && record.fields[used - 1].trimmed().isEmpty())
        --used;
    return used;
}

// ---------------------------------------------------------------------------
// The header

// A header name as it is matched: folded case, single spaces, no blanks at
// either end.
QString HeaderKey(const QString& name)
{
    // For example, "  E-Mail   Address " becomes "e-mail address". This is the only form the table
    // and the numbered-column parser ever see.
    return name.simplified().toCaseFolded();
}

// kinds is the comma-separated TYPE list for the value. group ties together the address columns
// that make one ADR. An empty string means none.
struct NamedColumn {
    const char* name;
    CsvField field;
    const char* kinds;
    const char* group;
};

// Columns known by their whole name: plain field names, then Google's and
// Outlook's exports. Numbered Google columns ("Phone 2 - Value") are
// matched by GoogleColumn. Outlook's "Title" is decided in CsvColumnsOf.
constexpr NamedColumn kNamedColumns[] = {
    // Plain names.
    {"name", CsvField::FullName, "", ""},
    {"full name", CsvField::FullName, "", ""},
    {"display name", CsvField::FullName, "", ""},
    {"formatted name", CsvField::FullName, "", ""},
    {"given name", CsvField::GivenName, "", ""},
    {"first name", CsvField::GivenName, "", ""},
    {"firstname", CsvField::GivenName, "", ""},
    {"family name", CsvField::FamilyName, "", ""},
    {"last name", CsvField::FamilyName, "", ""},
    {"lastname", CsvField::FamilyName, "", ""},
    {"surname", CsvField::FamilyName, "", ""},
    {"additional name", CsvField::AdditionalName, "", ""},
    {"middle name", CsvField::AdditionalName, "", ""},
    {"name prefix", CsvField::NamePrefix, "", ""},
    {"prefix", CsvField::NamePrefix, "", ""},
    {"name suffix", CsvField::NameSuffix, "", ""},
    {"suffix", CsvField::NameSuffix, "", ""},
    {"nickname", CsvField::Nickname, "", ""},
    {"org", CsvField::Organization, "", ""},
    {"organization", CsvField::Organization, "", ""},
    {"organisation", CsvField::Organization, "", ""},
    {"company", CsvField::Organization, "", ""},
    {"organization name", CsvField::Organization, "", ""},
    {"department", CsvField::Department, "", ""},
    {"organization department", CsvField::Department, "", ""},
    {"title", CsvField::Title, "", ""},
    {"job title", CsvField::Title, "", ""},
    {"organization title", CsvField::Title, "", ""},
    {"role", CsvField::Role, "", ""},
    {"note", CsvField::Note, "", ""},
    {"notes", CsvField::Note, "", ""},
    {"birthday", CsvField::Birthday, "", ""},
    {"email", CsvField::Email, "", ""},
    {"e-mail", CsvField::Email, "", ""},
    {"email address", CsvField::Email, "", ""},
    {"work email", CsvField::Email, "work", ""},
    {"home email", CsvField::Email, "home", ""},
    {"phone", CsvField::Phone, "", ""},
    {"telephone", CsvField::Phone, "", ""},
    {"work phone", CsvField::Phone, "work", ""},
    {"mobile", CsvField::Phone, "cell", ""},
    {"cell", CsvField::Phone, "cell", ""},
    {"cell phone", CsvField::Phone, "cell", ""},
    {"fax", CsvField::Phone, "fax", ""},
    {"web", CsvField::Web, "", ""},
    {"website", CsvField::Web, "", ""},
    {"web site", CsvField::Web, "", ""},
    {"url", CsvField::Web, "", ""},
    {"address", CsvField::AddressLabel, "", "address"},
    {"po box", CsvField::PostOfficeBox, "", "address"},
    {"street", CsvField::Street, "", "address"},
    {"city", CsvField::City, "", "address"},
    {"town", CsvField::City, "", "address"},
    {"region", CsvField::Region, "", "address"},
    {"state", CsvField::Region, "", "address"},
    {"province", CsvField::Region, "", "address"},
    {"postcode", CsvField::Postcode, "", "address"},
    {"postal code", CsvField::Postcode, "", "address"},
    {"zip", CsvField::Postcode, "", "address"},
    {"zip code", CsvField::Postcode, "", "address"},
    {"country", CsvField::Country, "", "address"},
    {"photo", CsvField::Ignored, "", ""},
    // Outlook's export.
    {"e-mail address", CsvField::Email, "", ""},
    {"e-mail 2 address", CsvField::Email, "", ""},
    {"e-mail 3 address", CsvField::Email, "", ""},
    {"business phone", CsvField::Phone, "work", ""},
    {"business phone 2", CsvField::Phone, "work", ""},
    {"company main phone", CsvField::Phone, "work", ""},
    {"home phone", CsvField::Phone, "home", ""},
    {"home phone 2", CsvField::Phone, "home", ""},
    {"mobile phone", CsvField::Phone, "cell", ""},
    {"primary phone", CsvField::Phone, "pref", ""},
    {"other phone", CsvField::Phone, "", ""},
    {"car phone", CsvField::Phone, "", ""},
    {"business fax", CsvField::Phone, "work,fax", ""},
    {"home fax", CsvField::Phone, "home,fax", ""},
    {"other fax", CsvField::Phone, "fax", ""},
    {"pager", CsvField::Phone, "pager", ""},
    {"web page", CsvField::Web, "", ""},
    {"business street", CsvField::Street, "work", "business"},
    {"business street 2", CsvField::Street2, "work", "business"},
    {"business street 3", CsvField::Street3, "work", "business"},
    {"business city", CsvField::City, "work", "business"},
    {"business state", CsvField::Region, "work", "business"},
    {"business postal code", CsvField::Postcode, "work", "business"},
    {"business country/region", CsvField::Country, "work", "business"},
    {"business country", CsvField::Country, "work", "business"},
    {"business po box", CsvField::PostOfficeBox, "work", "business"},
    {"home street", CsvField::Street, "home", "home"},
    {"home street 2", CsvField::Street2, "home", "home"},
    {"home street 3", CsvField::Street3, "home", "home"},
    {"home city", CsvField::City, "home", "home"},
    {"home state", CsvField::Region, "home", "home"},
    {"home postal code", CsvField::Postcode, "home", "home"},
    {"home country/region", CsvField::Country, "home", "home"},
    {"home country", CsvField::Country, "home", "home"},
    {"home po box", CsvField::PostOfficeBox, "home", "home"},
    {"other street", CsvField::Street, "", "other"},
    {"other street 2", CsvField::Street2, "", "other"},
    {"other street 3", CsvField::Street3, "", "other"},
    {"other city", CsvField::City, "", "other"},
    {"other state", CsvField::Region, "", "other"},
    {"other postal code", CsvField::Postcode, "", "other"},
    {"other country/region", CsvField::Country, "", "other"},
    {"other po box", CsvField::PostOfficeBox, "", "other"},
};

// Google's numbered columns: "<Group> <n> - <Part>", as "E-mail 1 - Value",
// "Address 2 - Postal Code", "Organization 1 - Name". The parts of one
// group and number belong together; "Type" (older exports) or "Label"
// (newer ones) gives the kinds of its value or address.
CsvColumn GoogleColumn(const QString& key)
{
    // Splits "address 2 - postal code" at " - " into the head "address 2" and the part "postal
    // code". The key is already case-folded, so every comparison below is in lower case.
    const qsizetype dash = key.indexOf(QStringLiteral(" - "));
    if (dash < 0)
        return {};
    const QString head = key.first(dash);
    const QString part = key.sliced(dash + 3);
    const qsizetype space = head.lastIndexOf(u' ');
    if (space < 0)
        return {};
    bool numbered = false;
    // Only whether the last word of the head parses as an integer matters; its value is never
    // used.
    head.sliced(space + 1).toInt(&numbered);
    if (!numbered)
        return {};
    const QString group = head.first(space);
    CsvColumn column;
    // The group keeps its number, so "phone 1" and "phone 2" pair with their own type columns and
    // make separate addresses.
    column.group = head;
    // Type or label columns become KindOf only for e-mail, phone and address; other groups' type
    // columns keep the default field.
    if (part == u"type" || part == u"label") {
        if (group == u"e-mail" || group == u"phone" || group == u"address")
            column.field = CsvField::KindOf;
        return column;
    }
    if (group == u"e-mail" && part == u"value")
        column.field = CsvField::Email;
    else if (group == u"phone" && part == u"value")
        column.field = CsvField::Phone;
    else if (group == u"website" && part == u"value")
        column.field = CsvField::Web;
    else if (group == u"organization") {
        if (part == u"name")
            column.field = CsvField::Organization;
        else if (part == u"title")
            column.field = CsvField::Title;
        else if (part == u"department")
            column.field = CsvField::Department;
    } else if (group == u"address") {
        // A known part name sets the field; an unknown part leaves the column at its default.
        static constexpr std::pair<const char16_t*, CsvField> kParts[] = {
            {u"formatted", CsvField::AddressLabel}, {u"street", CsvField::Street},
            {u"city", CsvField::City},              {u"po box", CsvField::PostOfficeBox},
            {u"region", CsvField::Region},          {u"postal code", CsvField::Postcode},
            {u"country", CsvField::Country},        {u"extended address", CsvField::Extended},
        };
        for (const auto& [name, field] : kParts) {
            if (part == QStringView(name))
                column.field = field;
        }
    }
    return column;
}

// The vCard TYPE words of a Google type or label ("* Work", "Mobile",
// "Work Fax"); the star marks the preferred value. Other words (a label of
// the user's own) mark nothing.
QString GoogleKinds(QStringView text)
{
    // Each word is case-folded and matched on its own, and repeats are dropped: "* Work work"
    // gives "pref,work", and "Mobile" gives "cell".
    QStringList kinds;
    for (QStringView word : text.tokenize(u' ', Qt::SkipEmptyParts)) {
        const QString folded = word.toString().toCaseFolded();
        const char* kind = nullptr;
        if (folded == u"*")
            kind = "pref";
        else if (folded == u"work" || folded == u"business")
            kind = "work";
        else if (folded == u"home" || folded == u"personal")
            kind = "home";
        else if (folded == u"mobile" || folded == u"cell")
            kind = "cell";
        else if (folded == u"fax")
            kind = "fax";
        else if (folded == u"pager")
            kind = "pager";
        if (kind && !kinds.contains(QLatin1String(kind)))
            kinds.append(QLatin1String(kind));
    }
    return kinds.join(u',');
}

// ---------------------------------------------------------------------------
// Rows as vCard properties

// The address of one group of columns in one row.
struct AddressDraft {
    // Every view points into the row's fields, so a draft lives only for one Compose call. The
    // parts are PO box, extended, street, city, region, postcode and country, in ADR order.
    QString group;
    QString kinds;
    QStringView label;
    std::array<QStringView, 7> parts;  // ADR's components
    QStringView street2, street3;
};

class RowComposer {
public:
    explicit RowComposer(const QList<CsvColumn>& columns) : m_columns(columns) {}

    // The vCard properties of one row (its fields in header order).
    QString Compose(const QVarLengthArray<QStringView, 32>& fields);

private:
    // Only a reference is held, so the column list must outlive the composer.
    const QList<CsvColumn>& m_columns;
};

QString RowComposer::Compose(const QVarLengthArray<QStringView, 32>& fields)
{
    // Fields beyond the header's width are ignored, and a short row simply lacks its trailing
    // fields. ReadAll has already left out rows with more used fields than columns.
    const qsizetype count = qMin(fields.size(), m_columns.size());
    const auto text = [&fields](qsizetype k) { return fields[k].trimmed(); };  // a view, no copy

    // Google's kind columns of this row, by group.
    QVarLengthArray<std::pair<QString, QString>, 8> kindsOf;
    // Type columns are gathered first so that a value column gets its kinds even when its type
    // column comes later in the header.
    for (qsizetype k = 0; k < count; ++k) {
        if (m_columns[k].field == CsvField::KindOf && !fields[k].trimmed().isEmpty())
            kindsOf.append({m_columns[k].group, GoogleKinds(fields[k])});
    }
    // A column's own kinds win. Otherwise the first non-empty type column of its group is used,
    // and a column without a group gets no kinds.
    const auto kindsFor = [&kindsOf](const CsvColumn& column) {
        if (!column.kinds.isEmpty() || column.group.isEmpty())
            return column.kinds;
        for (const auto& [group, kinds] : kindsOf) {
            if (group == column.group)
                return kinds;
        }
        return QString();
    };

    QStringView fullName, nickname, title, role, note, birthday;
    std::array<QStringView, 5> name;  // N: family, given, additional, prefixes, suffixes
    QStringView organization, department;
    // Multi-valued properties are written at once, in column order. Single-valued ones are held
    // and written later in a fixed order.
    QString values;  // EMAIL, TEL and URL lines, in column order
    QVarLengthArray<AddressDraft, 3> addresses;
    // There is one draft per group, created the first time a column of that group is seen and
    // taking that column's kinds; every later column of the group fills the same draft.
    const auto addressOf = [&](const CsvColumn& column) -> AddressDraft& {
        for (AddressDraft& a : addresses) {
            if (a.group == column.group)
                return a;
        }
        AddressDraft& a = addresses.emplace_back();
        a.group = column.group;
        a.kinds = column.kinds;
        return a;
    };
    // The first non-empty value wins and later columns for the same field are dropped: with both
    // "Name" and "Full Name", the leftmost one gives FN.
    const auto setOnce = [](QStringView& target, QStringView value) {
        if (target.isEmpty())
            target = value;
    };

    for (qsizetype k = 0; k < count; ++k) {
        const CsvColumn& column = m_columns[k];
        if (column.field == CsvField::Ignored || column.field == CsvField::KindOf)
            continue;
        const QStringView value = text(k);
        if (value.isEmpty())
            continue;
        switch (column.field) {
        case CsvField::Ignored:
        case CsvField::KindOf:
            break;
        case CsvField::FullName: setOnce(fullName, value); break;
        case CsvField::FamilyName: setOnce(name[0], value); break;
        case CsvField::GivenName: setOnce(name[1], value); break;
        case CsvField::AdditionalName: setOnce(name[2], value); break;
        case CsvField::NamePrefix: setOnce(name[3], value); break;
        case CsvField::NameSuffix: setOnce(name[4], value); break;
        case CsvField::Nickname: setOnce(nickname, value); break;
        case CsvField::Organization: setOnce(organization, value); break;
        case CsvField::Department: setOnce(department, value); break;
        case CsvField::Title: setOnce(title, value); break;
        case CsvField::Role: setOnce(role, value); break;
        case CsvField::Note: setOnce(note, value); break;
        case CsvField::Birthday: setOnce(birthday, value); break;
        case CsvField::Email:
        case CsvField::Phone:
        case CsvField::Web: {
            const char* property = column.field == CsvField::Email   ? "EMAIL"
                                   : column.field == CsvField::Phone ? "TEL"
                                                                     : "URL";
            // Google writes several values of one kind into one cell.
            const QString kinds = column.field == CsvField::Web ? QString() : kindsFor(column);
            for (QStringView rest = value; !rest.isEmpty();) {
                // The value is split only when it holds a colon, and then on " ::: ". The length 5
                // below skips that separator. For example, "a@x ::: b@y" gives two EMAIL lines
                // with the same kinds.
                const qsizetype split = rest.contains(u':') ? rest.indexOf(QLatin1String(" ::: ")) : -1;
                const QStringView one = (split < 0 ? rest : rest.first(split)).trimmed();
                if (!one.isEmpty())
                    vcard::AppendProperty(values, property, kinds, one);
                rest = split < 0 ? QStringView() : rest.sliced(split + 5);
            }
            break;
        }
        case CsvField::AddressLabel: setOnce(addressOf(column).label, value); break;
        case CsvField::PostOfficeBox: setOnce(addressOf(column).parts[0], value); break;
        case CsvField::Extended: setOnce(addressOf(column).parts[1], value); break;
        case CsvField::Street: setOnce(addressOf(column).parts[2], value); break;
        case CsvField::Street2: setOnce(addressOf(column).street2, value); break;
        case CsvField::Street3: setOnce(addressOf(column).street3, value); break;
        case CsvField::City: setOnce(addressOf(column).parts[3], value); break;
        case CsvField::Region: setOnce(addressOf(column).parts[4], value); break;
        case CsvField::Postcode: setOnce(addressOf(column).parts[5], value); break;
        case CsvField::Country: setOnce(addressOf(column).parts[6], value); break;
        }
    }

    // Properties come out in a fixed order whatever the column order: FN, N, ORG, TITLE, ROLE,
    // NICKNAME, BDAY, NOTE, then the value lines, then one ADR per group.
    QString out;
    out.reserve(256);
    if (!fullName.isEmpty())
        vcard::AppendProperty(out, "FN", QString(), fullName);
    // N is written when any of its five parts is set, and the unset parts stay as empty
    // components: a given name "Ann" alone gives "N:;Ann;;;".
    bool anyName = false;
    for (QStringView part : name)
        anyName = anyName || !part.isEmpty();
    if (anyName) {
        out += QLatin1String("N:");
        for (size_t k = 0; k < name.size(); ++k) {
            if (k > 0)
                out += u';';
            vcard::AppendEscaped(out, name[k]);
        }
        out += u'\n';
    }
    // A department without an organization still gives ORG, with an empty first component:
    // "ORG:;Sales".
    if (!organization.isEmpty() || !department.isEmpty()) {
        out += QLatin1String("ORG:");
        vcard::AppendEscaped(out, organization);
        if (!department.isEmpty()) {
            out += u';';
            vcard::AppendEscaped(out, department);
        }
        out += u'\n';
    }
    if (!title.isEmpty())
        vcard::AppendProperty(out, "TITLE", QString(), title);
    if (!role.isEmpty())
        vcard::AppendProperty(out, "ROLE", QString(), role);
    if (!nickname.isEmpty())
        vcard::AppendProperty(out, "NICKNAME", QString(), nickname);
    if (!birthday.isEmpty())
        vcard::AppendProperty(out, "BDAY", QString(), birthday);
    if (!note.isEmpty())
        vcard::AppendProperty(out, "NOTE", QString(), note);
    out += values;
    for (const AddressDraft& a : addresses) {
        // Asks for kinds as a street column of the group would, so a numbered address group takes
        // its Type/Label column's kinds when the name table gave it none.
        const QString kinds = kindsFor(CsvColumn{CsvField::Street, a.kinds, a.group});
        out += QLatin1String("ADR");
        if (!kinds.isEmpty()) {
            out += QLatin1String(";TYPE=");
            out += kinds;
        }
        if (!a.label.isEmpty()) {
            out += QLatin1String(";LABEL=");
            vcard::AppendParameter(out, a.label);
        }
        out += u':';
        for (size_t k = 0; k < a.parts.size(); ++k) {
            if (k > 0)
                out += u';';
            vcard::AppendEscaped(out, a.parts[k]);
            // Extra street lines are added only after the street component (index 2). They are
            // joined with the vCard escape for a newline, and no separator is added before the
            // first non-empty line: street "1 Main" with street 2 "Apt 4" gives one component
            // holding both lines.
            if (k != 2)
                continue;
            // Outlook's three street columns are the lines of one street.
            bool any = !a.parts[2].isEmpty();
            for (QStringView more : {a.street2, a.street3}) {
                if (more.isEmpty())
                    continue;
                if (any)
                    out += QLatin1String("\\n");
                vcard::AppendEscaped(out, more);
                any = true;
            }
        }
        out += u'\n';
    }
    return out;
}

// Bad rows an error names; the others are counted.
constexpr qsizetype kBadRowsShown = 3;

// Reads the text's rows into `sink`. Lets exceptions through.
std::optional<report::Error> ReadAll(const QByteArray& bytes, const QString& path, const ContactSink& sink)
{
    // The limit is checked on the raw bytes, before any decoding, using the vCard reader's limit
    // and error number.
    if (bytes.size() > vcard::kMaxVCardFileSize) {
        return CsvError(vcard::kFileTooLarge,
                        QStringLiteral("%1 is too large to be a contact file (%2 bytes; at most %3 bytes are read).")
                            .arg(path, QString::number(bytes.size()), QString::number(vcard::kMaxVCardFileSize)));
    }
    const QString text = DecodeCsvBytes(bytes);
    // The delimiter is guessed once, from the first line that holds a candidate, and is used for
    // every row.
    const QChar delimiter = CsvDelimiterOf(text);
    Scanner scanner(text, delimiter);

    // The header: the first row that is not blank.
    qsizetype row = 0;
    Record header;
    Record record;
    bool haveHeader = false;
    // Leading blank rows are skipped but still counted in `row`, so the row numbers in errors
    // include them.
    while (!scanner.AtEnd()) {
        scanner.Next(header);
        ++row;
        // An unclosed quote in the header swallows the rest of the text, leaving no row to read,
        // so this ends the reading at once.
        if (header.unclosed) {
            return CsvError(kCsvNoContacts,
                            NoCsvContactText(path, QStringLiteral("its header row (line %1) opens a quoted field "
                                                                  "that never closes.")
                                                       .arg(header.line)));
        }
        if (!IsBlankRecord(header)) {
            haveHeader = true;
            break;
        }
    }
    if (!haveHeader)
        return CsvError(kCsvNoContacts, NoCsvContactText(path, QStringLiteral("it has no header row.")));
    const QList<CsvColumn> columns = CsvColumnsOf(header.Texts());
    // At least one column must map to a real field. A header made only of unknown or type columns
    // gives no contacts.
    bool known = false;
    for (const CsvColumn& column : columns)
        known = known || (column.field != CsvField::Ignored && column.field != CsvField::KindOf);
    if (!known) {
        return CsvError(kCsvNoContacts,
                        NoCsvContactText(path, QStringLiteral("its header row (line %1) names no column Quorlin reads, "
                                                              "such as Name, First Name, Organization or E-mail.")
                                                   .arg(header.line)));
    }

    // First pass: which rows are contacts, so that their number is known
    // before the first is handed on, and which cannot be read.
    const qsizetype headerEnd = scanner.Position();
    // The position and line just past the header are kept so that the second pass can restart
    // there with the same line numbers.
    const qsizetype headerEndLine = scanner.Line();
    const qsizetype headerRow = row;
    qsizetype contacts = 0;
    // The first few rows left out, and how many: millions of bad rows make
    // one line of an error, not a message of gigabytes.
    QStringList badRows;
    qsizetype badCount = 0;
    // Every bad row is counted, but only the first kBadRowsShown descriptions are kept.
    const auto bad = [&](const QString& why) {
        if (++badCount <= kBadRowsShown)
            badRows.append(why);
    };
    while (!scanner.AtEnd()) {
        scanner.Next(record);
        ++row;
        // Resuming after the record's first line means a stray quote costs one row instead of the
        // rest of the file.
        if (record.unclosed) {
            bad(QStringLiteral("row %1 (line %2) opens a quoted field that never closes")
                               .arg(row)
                               .arg(record.line));
            scanner.ResumeAfterFirstLine(record);
            continue;
        }
        // Blank rows are neither contacts nor bad rows, and they take no index.
        if (IsBlankRecord(record))
            continue;
        const qsizetype used = UsedFields(record);
        // With a header of 3 columns, "a,b,c,d" has 4 used fields and is left out, while "a,b,c,,"
        // fits.
        if (used > columns.size()) {
            bad(QStringLiteral("row %1 (line %2) has %3 fields, the header %4")
                               .arg(row)
                               .arg(record.line)
                               .arg(used)
                               .arg(columns.size()));
            continue;
        }
        ++contacts;
    }

    // Second pass: the same rows, read into contacts.
    scanner.Seek(headerEnd, headerEndLine);
    // Resets the row counter along with the scanner, so the second pass numbers rows as the first
    // did.
    row = headerRow;
    RowComposer composer(columns);
    qsizetype index = 0;
    // The second pass applies exactly the first pass's skip rules, so it hands on indices 0 to
    // contacts-1. The index limit stops it once the last one is handed on.
    while (index < contacts && !scanner.AtEnd()) {
        scanner.Next(record);
        ++row;
        if (record.unclosed) {
            scanner.ResumeAfterFirstLine(record);
            continue;
        }
        if (IsBlankRecord(record) || UsedFields(record) > columns.size())
            continue;
        ContactReading reading;
        // The composed lines go through the vCard line reader, so a CSV contact is built the same
        // way as one read from a vCard file.
        reading.contact = vcard::ReadCardLines(composer.Compose(record.fields));
        reading.contact.SetFilename(path);
        // A sink that returns false ends the reading with no error, even when bad rows were
        // counted.
        if (!sink(std::move(reading), index++, contacts))
            return std::nullopt;
    }
    // Bad rows are reported only after every good row has been handed on. When no row was good,
    // this error takes the place of the no-contacts one.
    if (badCount > 0) {
        // With 5 bad rows, three are described and "; and 2 more" is added.
        const QString more = badCount > badRows.size()
                                 ? QStringLiteral("; and %1 more").arg(badCount - badRows.size())
                                 : QString();
        // One multi-argument arg(): a "%1" in the path stays as written.
        return CsvError(kCsvBadRows, QStringLiteral("%1 of %2 left out: %3%4.")
                                         .arg(badCount == 1 ? QStringLiteral("1 row")
                                                            : QStringLiteral("%1 rows").arg(badCount),
                                              path, badRows.join(QStringLiteral("; ")), more));
    }
    if (contacts == 0)
        return CsvError(kCsvNoContacts, NoCsvContactText(path, QStringLiteral("it has no row after its header.")));
    return std::nullopt;
}

// The error for the exception in flight (call from a catch block).
report::Error ErrorOfCurrentException(const QString& path)
{
    // Rethrows the exception in flight to sort it by type. An Error is passed on as it is; any
    // other failure gets kOutOfMemory as its number, with a text that fits its kind.
    try {
        throw;
    } catch (const report::Error& error) {
        return error;
    } catch (const std::bad_alloc&) {
        return CsvError(vcard::kOutOfMemory, QStringLiteral("Out of memory while reading %1.").arg(path));
    } catch (const std::exception& error) {
        return CsvError(vcard::kOutOfMemory,
                        QStringLiteral("Reading %1 failed: %2").arg(path, QString::fromUtf8(error.what())));
    } catch (...) {
        return CsvError(vcard::kOutOfMemory, QStringLiteral("Reading %1 failed.").arg(path));
    }
}

}  // namespace

QString NoCsvContactText(const QString& path, const QString& reason)
{
    // An empty reason gives the short sentence with its own period. A reason follows a colon and
    // must bring its own final period.
    if (reason.isEmpty())
        return QStringLiteral("No contact found in %1.").arg(path);
    return QStringLiteral("No contact found in %1: %2").arg(path, reason);
}

QList<CsvColumn> CsvColumnsOf(const QStringList& header)
{
    // The name table is hashed on the first call only. The pointers aim into the constexpr array
    // and stay valid for the life of the program.
    static const QHash<QString, const NamedColumn*> kByName = [] {
        QHash<QString, const NamedColumn*> byName;
        for (const NamedColumn& column : kNamedColumns)
            byName.insert(QString::fromLatin1(column.name), &column);
        return byName;
    }();
    QList<QString> keys;
    keys.reserve(header.size());
    for (const QString& name : header)
        keys.append(HeaderKey(name));
    // When the header also has "job title", "title" is read as the name prefix ("Mr.") and "job
    // title" as the job title. Without it, "title" stays the job title.
    const bool outlookTitle = keys.contains(QStringLiteral("job title"));

    QList<CsvColumn> columns;
    columns.reserve(header.size());
    for (const QString& key : keys) {
        CsvColumn column;
        // A name missing from the table goes to the numbered-column parser, which returns a
        // default column for anything it does not recognise.
        if (const NamedColumn* named = kByName.value(key)) {
            column.field = named->field;
            column.kinds = QString::fromLatin1(named->kinds);
            column.group = QString::fromLatin1(named->group);
            if (outlookTitle && key == u"title")
                column.field = CsvField::NamePrefix;
        } else {
            column = GoogleColumn(key);
        }
        columns.append(column);
    }
    return columns;
}

QChar CsvDelimiterOf(QStringView text)
{
    static constexpr char16_t kCandidates[] = {u',', u';', u'\t'};
    std::array<qsizetype, 3> counts{};
    bool quoted = false;
    // Counts the candidates outside quotes on the first line that holds any of them. Each quote
    // flips the quoted state, so a doubled quote flips it twice and changes nothing.
    for (const QChar c : text) {
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (IsLineBreak(c)) {
            // The header ends at its first line break outside quotes; blank
            // lines before it are passed over.
            if (counts[0] + counts[1] + counts[2] > 0)
                break;
            continue;
        }
        for (size_t k = 0; k < counts.size(); ++k) {
            if (c == kCandidates[k])
                ++counts[k];
        }
    }
    // A tie goes to the earlier candidate, and a line with no candidate at all gives ','.
    size_t best = 0;
    for (size_t k = 1; k < counts.size(); ++k) {
        if (counts[k] > counts[best])
            best = k;
    }
    return QChar(kCandidates[best]);
}

QString DecodeCsvBytes(const QByteArray& bytes)
{
    // A UTF-8 byte order mark is dropped, and a UTF-16 mark chooses the byte order. In each case
    // the mark is sliced off before decoding, so it never reaches the header's first name.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(QByteArrayView(bytes).sliced(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return decoder.decode(QByteArrayView(bytes).sliced(2));
    }
    // Without a mark, valid UTF-8 is read as UTF-8, and anything else goes to
    // vcard::DecodeWindows1252.
    if (vcard::IsValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return vcard::DecodeWindows1252(bytes);
}

std::optional<report::Error> ReadCsvBytes(const QByteArray& bytes, const QString& path,
                                          const ContactSink& sink)
{
    // Catches every exception so that reading never throws, as ReadContacts promises its callers.
    try {
        return ReadAll(bytes, path, sink);
    } catch (...) {
        return ErrorOfCurrentException(path);
    }
}

std::optional<report::Error> ReadCsvFile(const QString& path, const ContactSink& sink)
{
    try {
        QByteArray bytes;
        // A failure reading the file is returned as it is, before any decoding or parsing.
        if (std::optional<report::Error> error = vcard::ReadWholeFile(path, &bytes))
            return error;
        return ReadAll(bytes, path, sink);
    } catch (...) {
        return ErrorOfCurrentException(path);
    }
}

}  // namespace contacts
