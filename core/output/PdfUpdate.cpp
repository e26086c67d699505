/*
 * Reads the end of a PDF that Qt's engine has written and builds an incremental update for it: new
 * versions of chosen objects, an xref section that points to them, and a trailer that chains to
 * the old one through /Prev. Lexer reads PDF syntax over a byte span without copying it, and
 * Objects finds numbered objects in the document's tail through the offsets of its cross-reference
 * table. ReadDocumentEnd must run first: its DocumentEnd (trailer entries, catalog, flat page
 * list, Type0 fonts with their parsed ToUnicode maps) feeds SubsetNameObjects, OutlineObjects and
 * IncrementalUpdate. OutlineObjects reports the new object count that IncrementalUpdate then needs
 * for the trailer's /Size.
 */
#include "output/PdfUpdate.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace output::pdf {
namespace {

// The most a font stream may inflate to: far beyond any subset of card
// text, and a bound on what a damaged stream can cost.
constexpr qsizetype kMaxFontBytes = 64 * 1024 * 1024;

// The six whitespace characters of PDF syntax, NUL among them; they separate tokens and are
// skipped between them.
bool IsSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// IsSpace is tested first, which also keeps NUL from matching the terminator of the delimiter
// string in strchr.
bool IsDelimiter(char c)
{
    return IsSpace(c) || std::strchr("()<>[]{}/%", c) != nullptr;
}

// A reader of PDF syntax over one span of bytes. Positions are indexes into
// the span; every step stops at its end.
class Lexer {
public:
    // The lexer holds a view, not a copy: the bytes must outlive it. `at` lets a second lexer
    // start mid-span, as the peeks ahead of references and "trailer" do.
    explicit Lexer(QByteArrayView text, qsizetype at = 0) : m_text(text), m_at(at) {}

    qsizetype At() const { return m_at; }
    bool AtEnd() const { return m_at >= m_text.size(); }

    // A comment runs from % to the line end; the CR or LF that ends it is then eaten as whitespace
    // on the next turn of the loop.
    void SkipSpace()
    {
        while (m_at < m_text.size()) {
            if (IsSpace(m_text[m_at])) {
                ++m_at;
            } else if (m_text[m_at] == '%') {
                while (m_at < m_text.size() && m_text[m_at] != '\n' && m_text[m_at] != '\r')
                    ++m_at;
            } else {
                break;
            }
        }
    }

    // Whitespace only: the word may be a comment ("%%EOF").
    bool Expect(QByteArrayView word)
    {
        // A prefix match: "<<" is found even when a name follows with no space. On failure the
        // position has still moved past the whitespace.
        while (m_at < m_text.size() && IsSpace(m_text[m_at]))
            ++m_at;
        if (!m_text.sliced(m_at).startsWith(word))
            return false;
        m_at += word.size();
        return true;
    }

    // A run of regular characters (a number, a keyword); empty at a delimiter.
    QByteArrayView Word()
    {
        // Stops at the first delimiter, so in "12/Length" the word is "12"; at a delimiter it
        // returns an empty view and does not move.
        SkipSpace();
        const qsizetype start = m_at;
        while (m_at < m_text.size() && !IsDelimiter(m_text[m_at]))
            ++m_at;
        return m_text.sliced(start, m_at - start);
    }

    // Fails on an empty word or one that is not a whole integer ("1.5", "R"), but the word is
    // consumed either way.
    std::optional<qint64> Integer()
    {
        const QByteArrayView word = Word();
        bool ok = false;
        const qint64 value = QByteArray(word.data(), word.size()).toLongLong(&ok);
        return ok ? std::optional<qint64>(value) : std::nullopt;
    }

    // Skips one object of any kind (dictionary, array, string, name,
    // number, keyword; a reference counts as three). False at the end or
    // at an unbalanced delimiter.
    bool SkipValue()
    {
        SkipSpace();
        if (AtEnd())
            return false;
        const char c = m_text[m_at];
        if (c == '(')
            return SkipString();
        // "<<" opens a dictionary; a lone "<" opens a hex string, which cannot nest and so ends at
        // the first ">".
        if (c == '<') {
            if (m_at + 1 < m_text.size() && m_text[m_at + 1] == '<')
                return SkipNested("<<", ">>");
            const qsizetype close = m_text.indexOf('>', m_at);
            if (close < 0)
                return false;
            m_at = close + 1;
            return true;
        }
        if (c == '[')
            return SkipNested("[", "]");
        // A name ends at the next delimiter; "/" alone is an empty name and still counts as a
        // value.
        if (c == '/') {
            ++m_at;
            while (m_at < m_text.size() && !IsDelimiter(m_text[m_at]))
                ++m_at;
            return true;
        }
        // A stray closer, or a brace of a PostScript procedure, is not a value here, so enclosing
        // dictionaries and arrays fail instead of running on.
        if (c == ')' || c == '>' || c == ']' || c == '{' || c == '}')
            return false;
        // A number or keyword; of a reference "12 0 R" only "12" is skipped, which Dictionary
        // makes up for.
        return !Word().isEmpty();
    }

    // The entries of the dictionary that starts here: key (without the
    // slash) -> the value's text. Nothing when it is not a whole dictionary.
    std::optional<QHash<QByteArray, QByteArrayView>> Dictionary()
    {
        // Values are views into the span, not copies. A key given twice keeps its last value.
        if (!Expect("<<"))
            return std::nullopt;
        QHash<QByteArray, QByteArrayView> entries;
        for (;;) {
            SkipSpace();
            if (AtEnd())
                return std::nullopt;
            if (Expect(">>"))
                return entries;
            // Every entry must start with a name key; anything else makes the whole dictionary
            // unreadable.
            if (m_text[m_at] != '/')
                return std::nullopt;
            ++m_at;
            const qsizetype keyStart = m_at;
            while (m_at < m_text.size() && !IsDelimiter(m_text[m_at]))
                ++m_at;
            // The key is copied without its slash: "/Length" is stored as "Length".
            const QByteArray key = m_text.sliced(keyStart, m_at - keyStart).toByteArray();
            SkipSpace();
            const qsizetype valueStart = m_at;
            if (!SkipValue())
                return std::nullopt;
            // An indirect reference is three tokens: "12 0 R".
            Lexer ahead(m_text, m_at);
            // The lookahead is taken only when the value is followed by an all-digit word and "R":
            // "/Length 12 0 R" stores "12 0 R", while in "/Size 12 /Root 1 0 R" the word after 12
            // is empty (at "/"), so "/Size" keeps "12".
            const QByteArrayView generation = ahead.Word();
            if (!generation.isEmpty() && std::all_of(generation.begin(), generation.end(), [](char d) {
                    return d >= '0' && d <= '9';
                }) && ahead.Word() == "R") {
                m_at = ahead.At();
            }
            entries.insert(key, m_text.sliced(valueStart, m_at - valueStart));
        }
    }

private:
    // Called at the opening "(" so depth starts at 1 there; a backslash skips the byte after it,
    // so "\)" does not close. "(a(b)c)" ends after its last ")".
    bool SkipString()
    {
        int depth = 0;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '\\') {
                ++m_at;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                return true;
            }
        }
        return false;
    }

    // Used for both dictionaries and arrays; inner values are skipped one by one, so keys and
    // values of a nested dictionary are not paired or checked.
    bool SkipNested(QByteArrayView open, QByteArrayView close)
    {
        m_at += open.size();
        for (;;) {
            SkipSpace();
            if (AtEnd())
                return false;
            if (m_text.sliced(m_at).startsWith(close)) {
                m_at += close.size();
                return true;
            }
            if (!SkipValue())
                return false;
        }
    }

    QByteArrayView m_text;
    qsizetype m_at = 0;
};

// "12 0 R" -> 12.
std::optional<int> Reference(QByteArrayView value)
{
    // Needs a positive object number, an integer generation and "R"; whatever follows the R is
    // ignored.
    Lexer lexer(value);
    const std::optional<qint64> number = lexer.Integer();
    const std::optional<qint64> generation = lexer.Integer();
    if (!number || !generation || *number <= 0 || *number > INT_MAX || lexer.Word() != "R")
        return std::nullopt;
    return static_cast<int>(*number);
}

// "[12 0 R]" -> 12.
std::optional<int> FirstReferenceIn(QByteArrayView value)
{
    // Only the first element is read, as for /DescendantFonts, which holds one CIDFont.
    Lexer lexer(value);
    if (!lexer.Expect("["))
        return std::nullopt;
    return Reference(value.sliced(lexer.At()));
}

// The objects of the document's tail, found through its cross-reference
// table.
class Objects {
public:
    // `tail` holds the document's bytes from `tailStart` on; `offsets` are absolute offsets from
    // the xref table, so the tail start is subtracted before each lookup.
    Objects(QByteArrayView tail, qint64 tailStart, QHash<int, qint64> offsets)
        : m_tail(tail), m_tailStart(tailStart), m_offsets(std::move(offsets))
    {
    }

    // The body of object `number` (what follows "N G obj"), when it lies in
    // the tail.
    std::optional<Lexer> Body(int number) const
    {
        // An offset before the tail or past its end gives nothing, and so does a header that names
        // another number, so a wrong offset is not read as another object's body.
        const auto it = m_offsets.constFind(number);
        if (it == m_offsets.constEnd() || *it < m_tailStart || *it - m_tailStart >= m_tail.size())
            return std::nullopt;
        Lexer lexer(m_tail, *it - m_tailStart);
        if (lexer.Integer() != number || !lexer.Integer() || lexer.Word() != "obj")
            return std::nullopt;
        return lexer;
    }

    std::optional<QHash<QByteArray, QByteArrayView>> Dictionary(int number) const
    {
        std::optional<Lexer> body = Body(number);
        return body ? body->Dictionary() : std::nullopt;
    }

    // The dictionary of object `number` as written.
    std::optional<QByteArrayView> DictionaryText(int number) const
    {
        // The bytes from "<<" to ">>" as the document has them, for rewriting with one entry
        // changed.
        std::optional<Lexer> body = Body(number);
        if (!body)
            return std::nullopt;
        body->SkipSpace();
        const qsizetype start = body->At();
        if (!body->Dictionary())
            return std::nullopt;
        return m_tail.sliced(start, body->At() - start);
    }

    // An integer, written directly or as a reference to an integer object.
    std::optional<qint64> Integer(QByteArrayView value) const
    {
        // One level only: "/Length 15 0 R" reads the first integer of object 15's body; that
        // object must lie in the tail too.
        if (const std::optional<int> ref = Reference(value)) {
            std::optional<Lexer> body = Body(*ref);
            return body ? body->Integer() : std::nullopt;
        }
        Lexer lexer(value);
        return lexer.Integer();
    }

    // The stream of object `number`: its dictionary and its raw data.
    std::optional<std::pair<QHash<QByteArray, QByteArrayView>, QByteArrayView>> Stream(int number) const
    {
        // The dictionary is returned by value; the data is a view into the tail.
        std::optional<Lexer> body = Body(number);
        if (!body)
            return std::nullopt;
        std::optional<QHash<QByteArray, QByteArrayView>> dict = body->Dictionary();
        if (!dict || !body->Expect("stream"))
            return std::nullopt;
        // The data starts after the line end that follows "stream"; a CR alone is not accepted.
        qsizetype at = body->At();
        // The keyword ends with CR LF or LF.
        if (at < m_tail.size() && m_tail[at] == '\r')
            ++at;
        if (at >= m_tail.size() || m_tail[at] != '\n')
            return std::nullopt;
        ++at;
        const std::optional<qint64> length = Integer(dict->value("Length"));
        // Length must fit in what is left of the tail, and "endstream" must follow right after it,
        // which checks that Length was read correctly.
        if (!length || *length < 0 || *length > m_tail.size() - at)
            return std::nullopt;
        Lexer after(m_tail, at + *length);
        if (!after.Expect("endstream"))
            return std::nullopt;
        return std::make_pair(*dict, m_tail.sliced(at, *length));
    }

    const QHash<int, qint64>& Offsets() const { return m_offsets; }

private:
    QByteArrayView m_tail;
    qint64 m_tailStart;
    QHash<int, qint64> m_offsets;
};

// The buffer starts at `expected` clamped to 1 KiB..64 MiB and doubles whenever zlib fills it:
// with expected 0 it goes 1024, 2048, 4096 and so on. Reaching the cap, a truncated or damaged
// stream, or a zlib error all give an empty result; only Z_STREAM_END keeps the data.
QByteArray Inflate(QByteArrayView data, qsizetype expected)
{
    QByteArray out;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return out;
    out.resize(std::clamp<qsizetype>(expected, 1024, kMaxFontBytes));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    int result = Z_OK;
    while (result == Z_OK) {
        if (static_cast<qsizetype>(z.total_out) == out.size()) {
            if (out.size() >= kMaxFontBytes)
                break;
            out.resize(std::min(out.size() * 2, kMaxFontBytes));
        }
        z.next_out = reinterpret_cast<Bytef*>(out.data() + z.total_out);
        z.avail_out = static_cast<uInt>(out.size() - static_cast<qsizetype>(z.total_out));
        result = inflate(&z, Z_NO_FLUSH);
    }
    const bool ok = result == Z_STREAM_END;
    const qsizetype size = static_cast<qsizetype>(z.total_out);
    inflateEnd(&z);
    if (!ok)
        return QByteArray();
    out.truncate(size);
    return out;
}

// `data` as a zlib stream (PDF's FlateDecode); empty when zlib fails.
QByteArray Deflate(QByteArrayView data)
{
    // compressBound gives the worst-case size to allocate; compress2 then lowers `size` to what it
    // wrote.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION)
        != Z_OK)
        return QByteArray();
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

// The glyph count of an sfnt font (its maxp table), 0 when it has none.
int SfntGlyphCount(QByteArrayView font)
{
    // An sfnt starts with a 12-byte header whose numTables is at byte 4, followed by 16-byte table
    // records (tag, checksum, offset, length); numGlyphs sits 4 bytes into maxp, hence the check
    // for offset + 6.
    if (font.size() < 12)
        return 0;
    const auto* bytes = reinterpret_cast<const uchar*>(font.data());
    const int tables = qFromBigEndian<quint16>(bytes + 4);
    for (int i = 0; i < tables; ++i) {
        const qsizetype entry = 12 + qsizetype(i) * 16;
        if (entry + 16 > font.size())
            return 0;
        if (std::memcmp(bytes + entry, "maxp", 4) != 0)
            continue;
        const quint32 offset = qFromBigEndian<quint32>(bytes + entry + 8);
        if (qsizetype(offset) + 6 > font.size())
            return 0;
        return qFromBigEndian<quint16>(bytes + offset + 4);
    }
    return 0;
}

// The glyphs of a CIDSet stream (bit i set: CID i is in the font) when they
// are CIDs 0 to n-1, as Qt writes them; 0 otherwise.
int CidSetGlyphCount(QByteArrayView bits)
{
    // Bits are read from the most significant down and only a leading run of set bits counts:
    // bytes FF E0 give 8 + 3 = 11. A set bit after a clear one, or no set bit at all, gives 0, and
    // the caller then reads the font itself.
    int count = 0;
    bool ended = false;
    for (const char byte : bits) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool set = (uchar(byte) >> bit) & 1;
            if (set && ended)
                return 0;
            if (set)
                ++count;
            else
                ended = true;
        }
    }
    return count;
}

// The glyph count of the subset embedded for the CIDFont `descendant`: from
// its CIDSet, which is quick to read, or else from the font's maxp table.
int EmbeddedGlyphCount(const Objects& objects, int descendant)
{
    // Only TrueType-based CIDFonts (CIDFontType2 with a FontFile2) are counted; any other kind
    // gives 0, and ReadDocumentEnd then leaves the font out.
    const auto cidFont = objects.Dictionary(descendant);
    if (!cidFont || cidFont->value("Subtype") != "/CIDFontType2")
        return 0;
    const std::optional<int> descriptorRef = Reference(cidFont->value("FontDescriptor"));
    const auto descriptor = descriptorRef ? objects.Dictionary(*descriptorRef) : std::nullopt;
    const std::optional<int> fileRef = descriptor ? Reference(descriptor->value("FontFile2")) : std::nullopt;
    if (!fileRef)
        return 0;
    if (const std::optional<int> setRef = Reference(descriptor->value("CIDSet"))) {
        const auto set = objects.Stream(*setRef);
        // Only an unfiltered CIDSet is read; a compressed one falls through to the font file.
        if (set && set->first.value("Filter").isEmpty()) {
            if (const int count = CidSetGlyphCount(set->second))
                return count;
        }
    }
    const auto file = objects.Stream(*fileRef);
    if (!file)
        return 0;
    // The font file is read raw or through FlateDecode alone; a filter array or any other filter
    // gives 0.
    const QByteArrayView filter = file->first.value("Filter");
    if (filter.isEmpty())
        return SfntGlyphCount(file->second);
    if (filter.trimmed() != "/FlateDecode")
        return 0;
    // Length1, the uncompressed font size, only sizes Inflate's first buffer; a missing or wrong
    // value costs only extra growth.
    const std::optional<qint64> expected = objects.Integer(file->first.value("Length1"));
    return SfntGlyphCount(Inflate(file->second, expected.value_or(0)));
}

// "<0041>" -> "A"; "<00660069>" -> "fi". Nothing for an odd or broken hex
// string.
std::optional<QString> Utf16Hex(QByteArrayView hex)
{
    // Whitespace inside the string is dropped and every four hex digits make one UTF-16 unit, so a
    // surrogate pair stays two units; "<>" is a valid empty text, and "<41>" fails since it is not
    // whole units.
    if (hex.size() < 2 || hex.front() != '<' || hex.back() != '>')
        return std::nullopt;
    const QByteArray digits = QByteArray::fromRawData(hex.data() + 1, hex.size() - 2).simplified().replace(' ', "");
    if (digits.size() % 4 != 0)
        return std::nullopt;
    QString text;
    for (qsizetype i = 0; i < digits.size(); i += 4) {
        bool ok = false;
        const uint unit = digits.mid(i, 4).toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        text.append(QChar(char16_t(unit)));
    }
    return text;
}

// Exactly one unit, so codes range over 0..FFFF: the two-byte codes of an Identity-encoded font.
std::optional<int> HexCode(QByteArrayView hex)
{
    const std::optional<QString> text = Utf16Hex(hex);
    if (!text || text->size() != 1)
        return std::nullopt;
    return text->at(0).unicode();
}

// The next token of a CMap body: a hex string, "[", "]" or a word.
QByteArrayView CMapToken(Lexer& lexer, QByteArrayView text)
{
    // Empty at the end of the body and also at a token that cannot be read, such as a stray ")",
    // which ParseToUnicode takes as the end.
    lexer.SkipSpace();
    const qsizetype start = lexer.At();
    if (lexer.AtEnd())
        return {};
    if (text[start] == '<') {
        lexer.SkipValue();
        return text.sliced(start, lexer.At() - start);
    }
    // The lexer is reset past the bracket alone, because SkipValue would skip the whole array and
    // its contents would be lost.
    if (text[start] == '[' || text[start] == ']') {
        lexer = Lexer(text, start + 1);
        return text.sliced(start, 1);
    }
    if (IsDelimiter(text[start])) {
        lexer.SkipValue();
        return text.sliced(start, lexer.At() - start);
    }
    return lexer.Word();
}

// Upper-case and padded to four digits: 65 gives "0041". A value above FFFF would give more
// digits, which the callers keep from happening.
QByteArray Hex4(int value)
{
    return QByteArray::number(value, 16).toUpper().rightJustified(4, '0');
}

}  // namespace

// Tokens outside bfchar and bfrange sections (header, codespacerange, block counts) are ignored;
// inside a section any token that is not a hex string fails the whole map. A later entry for the
// same code replaces an earlier one, and a stray delimiter ends the parse with the map read so
// far.
std::optional<QHash<int, QString>> ParseToUnicode(QByteArrayView cmap)
{
    QHash<int, QString> map;
    Lexer lexer(cmap);
    enum class Section { None, Char, Range } section = Section::None;
    for (;;) {
        const QByteArrayView token = CMapToken(lexer, cmap);
        if (token.isEmpty())
            break;
        if (token == "beginbfchar") {
            section = Section::Char;
        } else if (token == "beginbfrange") {
            section = Section::Range;
        } else if (token == "endbfchar" || token == "endbfrange") {
            section = Section::None;
        } else if (section == Section::Char && token.startsWith('<')) {
            // bfchar: a one-unit source code, then its text of any length (a ligature maps to
            // several units).
            const std::optional<int> code = HexCode(token);
            const std::optional<QString> text = Utf16Hex(CMapToken(lexer, cmap));
            if (!code || !text)
                return std::nullopt;
            map.insert(*code, *text);
        } else if (section == Section::Range && token.startsWith('<')) {
            const std::optional<int> low = HexCode(token);
            const std::optional<int> high = HexCode(CMapToken(lexer, cmap));
            // bfrange: low and high codes, then either an array of one text per code or one
            // starting text.
            if (!low || !high || *high < *low)
                return std::nullopt;
            const QByteArrayView target = CMapToken(lexer, cmap);
            if (target == "[") {
                for (int code = *low; code <= *high; ++code) {
                    const std::optional<QString> text = Utf16Hex(CMapToken(lexer, cmap));
                    if (!text)
                        return std::nullopt;
                    map.insert(code, *text);
                }
                if (CMapToken(lexer, cmap) != "]")
                    return std::nullopt;
            } else {
                // The last code unit counts up through the range.
                std::optional<QString> text = Utf16Hex(target);
                if (!text || text->isEmpty())
                    return std::nullopt;
                // "<0003> <0005> <0041>" maps 3 to A, 4 to B and 5 to C; a last unit of FFFF wraps
                // to 0000 in char16_t.
                for (int code = *low; code <= *high; ++code) {
                    map.insert(code, *text);
                    (*text)[text->size() - 1] = QChar(char16_t(text->back().unicode() + 1));
                }
            }
        } else if (section != Section::None) {
            return std::nullopt;
        }
    }
    return map;
}

// `tail` is the document's last bytes, starting at `tailStart`; `head` its first bytes, from
// offset 0. The xref table and trailer must both lie in the tail, and the document must have one
// revision and no encryption; otherwise nothing is returned.
std::optional<DocumentEnd> ReadDocumentEnd(QByteArrayView tail, qint64 tailStart, QByteArrayView head)
{
    // "startxref N %%EOF" closes the document, perhaps followed by a line end.
    const qsizetype startxref = tail.lastIndexOf(QByteArrayView("startxref"));
    if (startxref < 0)
        return std::nullopt;
    Lexer closing(tail, startxref + 9);
    const std::optional<qint64> xref = closing.Integer();
    if (!xref || !closing.Expect("%%EOF"))
        return std::nullopt;
    closing.SkipSpace();
    // Only whitespace may follow %%EOF, and the xref offset must point into the tail.
    if (!closing.AtEnd() || *xref < tailStart || *xref >= tailStart + tail.size())
        return std::nullopt;

    DocumentEnd end;
    end.xrefOffset = *xref;
    Lexer lexer(tail, *xref - tailStart);
    if (lexer.Word() != "xref")
        return std::nullopt;
    QHash<int, qint64> offsets;
    for (;;) {
        // A peek: "trailer" ends the table; otherwise the lexer stays where it was and reads the
        // next subsection header.
        Lexer ahead(tail, lexer.At());
        if (ahead.Word() == "trailer") {
            lexer = ahead;
            break;
        }
        const std::optional<qint64> first = lexer.Integer();
        const std::optional<qint64> count = lexer.Integer();
        // A subsection is "first count" followed by count entries of "offset generation n|f";
        // numbers must stay within int.
        if (!first || !count || *first < 0 || *count < 0 || *first + *count > INT_MAX)
            return std::nullopt;
        for (qint64 i = 0; i < *count; ++i) {
            const std::optional<qint64> offset = lexer.Integer();
            const std::optional<qint64> generation = lexer.Integer();
            const QByteArrayView kind = lexer.Word();
            if (!offset || !generation || (kind != "n" && kind != "f"))
                return std::nullopt;
            // Free entries are checked but not kept, so Objects never finds a freed object.
            if (kind == "n")
                offsets.insert(static_cast<int>(*first + i), *offset);
        }
    }
    const std::optional<QHash<QByteArray, QByteArrayView>> trailer = lexer.Dictionary();
    // /Prev means the document already has an earlier update whose objects this one would not see;
    // /Encrypt means its strings and streams are encrypted.
    if (!trailer || trailer->contains("Prev") || trailer->contains("Encrypt"))
        return std::nullopt;
    Lexer sizeLexer(trailer->value("Size"));
    const std::optional<qint64> documentSize = sizeLexer.Integer();
    // Size is one more than the highest object number, so it is the first free number that
    // OutlineObjects uses for new objects.
    if (!documentSize || *documentSize <= 0 || *documentSize > INT_MAX || !Reference(trailer->value("Root")))
        return std::nullopt;
    end.size = static_cast<int>(*documentSize);
    // Kept as written for the new trailer; a missing Info or ID is an empty value and is then left
    // out there.
    end.root = trailer->value("Root").toByteArray();
    end.info = trailer->value("Info").toByteArray();
    end.id = trailer->value("ID").toByteArray();

    end.catalogObject = *Reference(trailer->value("Root"));
    // The catalog is read from the head with the same absolute offsets, since the head starts at
    // byte 0. With no head, or no catalog found there, the catalog stays empty and OutlineObjects
    // writes nothing.
    if (!head.isEmpty()) {
        const Objects headObjects(head, 0, offsets);
        if (const auto catalog = headObjects.Dictionary(end.catalogObject)) {
            for (auto it = catalog->constBegin(); it != catalog->constEnd(); ++it)
                end.catalog.append({it.key(), it.value().toByteArray()});
            // Sorted by key, which gives the rewritten catalog a fixed order.
            std::sort(end.catalog.begin(), end.catalog.end());
        }
    }
    const Objects objects(tail, tailStart, std::move(offsets));
    // Only the Pages entry is read, so without a catalog the page list stays empty.
    for (const auto& [key, value] : end.catalog) {
        if (key != "Pages")
            continue;
        const std::optional<int> pagesObject = Reference(value);
        const auto pages = pagesObject ? objects.Dictionary(*pagesObject) : std::nullopt;
        if (!pages)
            break;
        // "[3 0 R 9 0 R]": every kid must be a page, else the tree is not flat.
        Lexer kids(pages->value("Kids"));
        if (!kids.Expect("["))
            break;
        QList<int> found;
        for (;;) {
            Lexer ahead = kids;
            if (ahead.Expect("]"))
                break;
            const std::optional<qint64> number = kids.Integer();
            const std::optional<qint64> generation = kids.Integer();
            // A kid that is not a plain reference empties the list: without every kid the titles
            // could not be matched to pages.
            if (!number || !generation || *number <= 0 || *number > INT_MAX || kids.Word() != "R") {
                found.clear();
                break;
            }
            // A kid whose object is not in the tail is still accepted; only one that is read and
            // typed otherwise (a nested /Pages node) empties the list.
            const auto kid = objects.Dictionary(static_cast<int>(*number));
            if (kid && kid->value("Type") != "/Page") {
                found.clear();
                break;
            }
            found.append(static_cast<int>(*number));
        }
        end.pages = found;
    }
    // Object numbers are sorted so that fonts come in the order of their objects, whatever the
    // hash's order.
    QList<int> numbers = objects.Offsets().keys();
    std::sort(numbers.begin(), numbers.end());
    for (const int number : numbers) {
        const auto font = objects.Dictionary(number);
        if (!font || font->value("Type") != "/Font" || font->value("Subtype") != "/Type0")
            continue;
        const std::optional<int> toUnicode = Reference(font->value("ToUnicode"));
        const std::optional<int> descendant = FirstReferenceIn(font->value("DescendantFonts"));
        if (!toUnicode || !descendant)
            continue;
        const auto stream = objects.Stream(*toUnicode);
        // Only an unfiltered ToUnicode stream is parsed; a font without a readable map or glyph
        // count is left out, and so keeps its map.
        if (!stream || !stream->first.value("Filter").isEmpty())
            continue;
        std::optional<QHash<int, QString>> map = ParseToUnicode(stream->second);
        const int glyphs = EmbeddedGlyphCount(objects, *descendant);
        if (!map || glyphs <= 0)
            continue;
        EmbeddedFont embedded;
        // The name without its leading slash.
        embedded.baseFont = font->value("BaseFont").toByteArray().mid(1);
        embedded.fontObject = number;
        embedded.descendantObject = *descendant;
        // Empty when the dictionary cannot be read; SubsetNameObjects then skips the font.
        embedded.fontDictionary = objects.DictionaryText(number).value_or(QByteArrayView()).toByteArray();
        embedded.descendantDictionary = objects.DictionaryText(*descendant).value_or(QByteArrayView()).toByteArray();
        if (const auto cidFont = objects.Dictionary(*descendant)) {
            const std::optional<int> descriptor = Reference(cidFont->value("FontDescriptor"));
            if (const auto entries = descriptor ? objects.Dictionary(*descriptor) : std::nullopt)
                embedded.subsetName = entries->value("FontName").toByteArray().mid(1);
        }
        embedded.toUnicodeObject = *toUnicode;
        embedded.glyphCount = glyphs;
        embedded.toUnicode = std::move(*map);
        end.fonts.append(std::move(embedded));
    }
    return end;
}

// Scans raw bytes without an xref table, so it works on the part of a document written so far. It
// finds each "/Type /Page" with one space, walks back to the nearest "<<" and the " obj" before
// it, and keeps the page only when that header starts a line and is followed directly by this
// dictionary; a /Type that comes after a nested dictionary is not found.
QList<std::pair<int, QByteArray>> PageObjectsIn(QByteArrayView text)
{
    QList<std::pair<int, QByteArray>> pages;
    // Every "N G obj" at a line's start whose body is a page dictionary.
    constexpr QByteArrayView kType = "/Type /Page";
    for (qsizetype at = text.indexOf(kType); at >= 0; at = text.indexOf(kType, at + kType.size())) {
        // "/Type /Pages" is the page tree.
        if (at + kType.size() < text.size() && !IsDelimiter(text[at + kType.size()]))
            continue;
        const qsizetype dictionary = text.first(at).lastIndexOf(QByteArrayView("<<"));
        const qsizetype obj = dictionary >= 0 ? text.first(dictionary).lastIndexOf(QByteArrayView(" obj")) : -1;
        if (obj < 0)
            continue;
        qsizetype line = text.first(obj).lastIndexOf('\n') + 1;
        Lexer header(text, line);
        const std::optional<qint64> number = header.Integer();
        const std::optional<qint64> generation = header.Integer();
        if (!number || !generation || *number <= 0 || *number > INT_MAX || header.Word() != "obj")
            continue;
        header.SkipSpace();
        if (header.At() != dictionary)
            continue;
        Lexer body(text, dictionary);
        const std::optional<QHash<QByteArray, QByteArrayView>> entries = body.Dictionary();
        // A dictionary cut off at the end of the text fails here, so a page still being written is
        // not returned.
        if (!entries || entries->value("Type") != "/Page")
            continue;
        pages.append({static_cast<int>(*number), text.sliced(dictionary, body.At() - dictionary).toByteArray()});
        // The search resumes right after this dictionary: the loop's step adds kType.size() back.
        at = body.At() - kType.size();
    }
    return pages;
}

namespace {

// A length in points as a PDF number: at most two decimals (a
// hundredth of a point is 3.5 micrometres; A4 reads as checkers expect it,
// 595.28 x 841.89), no trailing zeros.
QByteArray PdfNumber(double value)
{
    // Rounded to hundredths, then trailing zeros and a bare point dropped: 595.2756 gives
    // "595.28", 842.0 gives "842", and -0.001 gives "-0", written as "0".
    QByteArray text = QByteArray::number(std::round(value * 100) / 100, 'f', 2);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text == "-0" ? QByteArray("0") : text;
}

}  // namespace

// Only a MediaBox written as a direct array of four numbers from 0 0 is read; a reference to an
// array, or a box that does not start at the origin, gives nothing.
std::optional<QSizeF> WrittenPageSize(QByteArrayView page)
{
    Lexer lexer(page);
    const std::optional<QHash<QByteArray, QByteArrayView>> entries = lexer.Dictionary();
    if (!entries)
        return std::nullopt;
    Lexer media(entries->value("MediaBox"));
    if (!media.Expect("["))
        return std::nullopt;
    double written[4] = {};
    for (double& value : written) {
        bool ok = false;
        const QByteArrayView word = media.Word();
        value = QByteArray(word.data(), word.size()).toDouble(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (!media.Expect("]") || written[0] != 0 || written[1] != 0 || written[2] <= 0 || written[3] <= 0)
        return std::nullopt;
    return QSizeF(written[2], written[3]);
}

// The written MediaBox must be within one point of `boxes.page` in each direction: A4 written as
// 595 x 842 against 595.28 x 841.89 differs by 0.28 and 0.11 and is accepted, while a page of
// another size is refused.
std::optional<QByteArray> PageWithBoxes(QByteArrayView page, const PageBoxes& boxes)
{
    Lexer lexer(page);
    const std::optional<QHash<QByteArray, QByteArrayView>> entries = lexer.Dictionary();
    const std::optional<QSizeF> written = WrittenPageSize(page);
    if (!entries || !written || boxes.page.isEmpty() || std::abs(written->width() - boxes.page.width()) > 1
        || std::abs(written->height() - boxes.page.height()) > 1)
        return std::nullopt;
    // The page is drawn downwards from its top edge at the written height.
    const double top = written->height();
    const auto box = [&](const QRectF& r) {
        return '[' + PdfNumber(r.left()) + ' ' + PdfNumber(top - r.bottom()) + ' ' + PdfNumber(r.right()) + ' '
            + PdfNumber(top - r.top()) + ']';
    };
    // Other entries are copied as written, in key order; the old Type and all three boxes are
    // replaced.
    QList<QByteArray> keys = entries->keys();
    std::sort(keys.begin(), keys.end());
    QByteArray out = "<<";
    // The type first, as every writer puts it.
    out += " /Type /Page";
    for (const QByteArray& key : keys) {
        if (key != "Type" && key != "MediaBox" && key != "TrimBox" && key != "BleedBox")
            out += " /" + key + ' ' + entries->value(key).toByteArray();
    }
    out += " /MediaBox " + box(QRectF(QPointF(0, 0), boxes.page));
    // An empty rectangle gives no entry for that box.
    if (!boxes.bleed.isEmpty())
        out += " /BleedBox " + box(boxes.bleed);
    if (!boxes.trim.isEmpty())
        out += " /TrimBox " + box(boxes.trim);
    out += " >>";
    return out;
}

namespace {

// `dictionary` with `key` set to `value`; nothing when it is not one
// dictionary.
std::optional<QByteArray> DictionaryWith(QByteArrayView dictionary, const QByteArray& key, const QByteArray& value)
{
    // The dictionary is rebuilt in key order with `key` last; an existing entry of that key is
    // replaced, not kept twice.
    Lexer lexer(dictionary);
    const std::optional<QHash<QByteArray, QByteArrayView>> entries = lexer.Dictionary();
    if (!entries)
        return std::nullopt;
    QList<QByteArray> keys = entries->keys();
    std::sort(keys.begin(), keys.end());
    QByteArray out = "<<";
    for (const QByteArray& k : keys) {
        if (k != key)
            out += " /" + k + ' ' + entries->value(k).toByteArray();
    }
    out += " /" + key + ' ' + value + " >>";
    return out;
}

// "ABCDEF+Name": six capital letters and a plus before `name`.
bool IsSubsetNameOf(const QByteArray& subset, const QByteArray& name)
{
    // The size check comes first, so subset[6] is always inside the string.
    if (subset.size() != name.size() + 7 || subset[6] != '+' || !subset.endsWith(name))
        return false;
    return std::all_of(subset.begin(), subset.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; });
}

}  // namespace

// For each font whose descriptor has the tagged subset name of its BaseFont, gives the Type0 and
// CIDFont dictionaries again with BaseFont set to that tagged name. A font yields both objects or
// neither.
QList<std::pair<int, QByteArray>> SubsetNameObjects(const DocumentEnd& end)
{
    QList<std::pair<int, QByteArray>> objects;
    for (const EmbeddedFont& font : end.fonts) {
        if (!IsSubsetNameOf(font.subsetName, font.baseFont))
            continue;
        const QByteArray name = '/' + font.subsetName;
        const std::optional<QByteArray> type0 = DictionaryWith(font.fontDictionary, "BaseFont", name);
        const std::optional<QByteArray> cidFont = DictionaryWith(font.descendantDictionary, "BaseFont", name);
        if (!type0 || !cidFont)
            continue;
        objects.append({font.fontObject, *type0});
        objects.append({font.descendantObject, *cidFont});
    }
    return objects;
}

// `texts` is indexed by glyph id; glyphs with empty text, and any beyond FFFF, get no entry. Each
// text is written as its UTF-16 units, four hex digits each.
QByteArray ToUnicodeCMap(const QList<QString>& texts)
{
    QList<int> codes;
    for (int code = 0; code < texts.size() && code <= 0xFFFF; ++code) {
        if (!texts[code].isEmpty())
            codes.append(code);
    }
    QByteArray cmap =
        "/CIDInit /ProcSet findresource begin\n"
        "12 dict begin\n"
        "begincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n"
        "/CMapType 2 def\n"
        "1 begincodespacerange\n"
        "<0000> <FFFF>\n"
        "endcodespacerange\n";
    // At most 100 entries a block.
    for (qsizetype first = 0; first < codes.size(); first += 100) {
        const qsizetype count = std::min<qsizetype>(100, codes.size() - first);
        cmap += QByteArray::number(count) + " beginbfchar\n";
        for (qsizetype i = first; i < first + count; ++i) {
            cmap += '<' + Hex4(codes[i]) + "> <";
            for (const QChar unit : texts[codes[i]])
                cmap += Hex4(unit.unicode());
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap +=
        "endcmap\n"
        "CMapName currentdict /CMap defineresource pop\n"
        "end\n"
        "end\n";
    return cmap;
}

// The outline root takes number end.size and its items the numbers after it, one per page with a
// title that is not blank; titles beyond the page list are ignored. With end.size 40 and three
// titled pages: root 40, items 41 to 43, and *size becomes 44. With nothing to write *size stays
// end.size and the list is empty.
QList<std::pair<int, QByteArray>> OutlineObjects(const DocumentEnd& end, const QStringList& titles, int* size)
{
    if (size)
        *size = end.size;
    QList<int> entries;  // the pages that get an entry
    for (qsizetype i = 0; i < end.pages.size() && i < titles.size(); ++i) {
        if (!titles[i].trimmed().isEmpty())
            entries.append(static_cast<int>(i));
    }
    // The catalog is rewritten as a whole, so without its entries no outline can be hooked in.
    if (end.catalog.isEmpty() || entries.isEmpty())
        return {};
    const int root = end.size;
    const auto item = [&](qsizetype i) { return root + 1 + static_cast<int>(i); };
    const auto ref = [](int number) { return QByteArray::number(number) + " 0 R"; };
    QList<std::pair<int, QByteArray>> objects;

    QByteArray catalog = "<<";
    // Any old Outlines or PageMode entry is dropped so that the catalog points only to the new
    // outline and opens with it shown.
    for (const auto& [key, value] : end.catalog) {
        if (key != "Outlines" && key != "PageMode")
            catalog += " /" + key + ' ' + value;
    }
    catalog += " /Outlines " + ref(root) + " /PageMode /UseOutlines >>";
    objects.append({end.catalogObject, catalog});
    objects.append({root, "<< /Type /Outlines /First " + ref(item(0)) + " /Last " + ref(item(entries.size() - 1))
                              + " /Count " + QByteArray::number(entries.size()) + " >>"});
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // The title as a UTF-16BE text string, which any text can be written in.
        QByteArray title = "<FEFF";
        const QString text = titles[entries[i]].trimmed();
        for (const QChar c : text)
            title += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
        title += '>';
        QByteArray body = "<< /Title " + title + " /Parent " + ref(root);
        if (i > 0)
            body += " /Prev " + ref(item(i - 1));
        if (i + 1 < entries.size())
            body += " /Next " + ref(item(i + 1));
        // Each entry shows its page fitted to the window.
        body += " /Dest [" + ref(end.pages[entries[i]]) + " /Fit] >>";
        objects.append({item(i), body});
    }
    if (size)
        *size = item(entries.size());
    return objects;
}

// The same update with no objects besides the streams, and the trailer's Size kept.
QByteArray IncrementalUpdate(const DocumentEnd& end, qint64 documentSize,
                             const QList<std::pair<int, QByteArray>>& streams)
{
    return IncrementalUpdate(end, documentSize, streams, {}, end.size);
}

// `documentSize` must be the byte length of the document as it stands, since the update is
// appended there and every offset in its xref is counted from the document's start. Streams are
// compressed only when that makes them smaller; objects are written as given. All new versions
// have generation 0.
QByteArray IncrementalUpdate(const DocumentEnd& end, qint64 documentSize,
                             const QList<std::pair<int, QByteArray>>& streams,
                             const QList<std::pair<int, QByteArray>>& objects, int size)
{
    QByteArray update;
    QList<std::pair<int, qint64>> placed;
    for (const auto& [number, data] : streams) {
        placed.append({number, documentSize + update.size()});
        const QByteArray deflated = Deflate(data);
        const bool packed = !deflated.isEmpty() && deflated.size() < data.size();
        update += QByteArray::number(number) + " 0 obj\n<< /Length "
                  + QByteArray::number(packed ? deflated.size() : data.size())
                  + (packed ? " /Filter /FlateDecode" : "") + " >>\nstream\n" + (packed ? deflated : data)
                  + "\nendstream\nendobj\n";
    }
    for (const auto& [number, body] : objects) {
        placed.append({number, documentSize + update.size()});
        update += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    // Sorted by number so that runs can be grouped: 7, 8, 9 and 15 give the subsections "7 3" and
    // "15 1".
    std::sort(placed.begin(), placed.end());
    const qint64 xref = documentSize + update.size();
    update += "xref\n";
    // One subsection per run of consecutive object numbers.
    for (qsizetype i = 0; i < placed.size();) {
        qsizetype j = i + 1;
        while (j < placed.size() && placed[j].first == placed[j - 1].first + 1)
            ++j;
        update += QByteArray::number(placed[i].first) + ' ' + QByteArray::number(j - i) + '\n';
        for (; i < j; ++i)
            update += QByteArray::number(placed[i].second).rightJustified(10, '0') + " 00000 n \n";
    }
    // Size never shrinks below the old one; /Prev points to the old xref so that readers still
    // find every object left unchanged.
    update += "trailer\n<<\n/Size " + QByteArray::number(std::max(size, end.size)) + "\n/Root " + end.root;
    if (!end.info.isEmpty())
        update += "\n/Info " + end.info;
    if (!end.id.isEmpty())
        update += "\n/ID " + end.id;
    update += "\n/Prev " + QByteArray::number(end.xrefOffset) + "\n>>\nstartxref\n" + QByteArray::number(xref)
              + "\n%%EOF\n";
    return update;
}

}  // namespace output::pdf
