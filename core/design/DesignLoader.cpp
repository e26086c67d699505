/*
 * Turns a design file's bytes into a checked CardDesign, or into a single "FILE:LINE: message"
 * naming the first problem. LoadDesign reads at most one byte past the size limit and hands off to
 * LoadDesignFromBytes, which decodes UTF-8 itself and runs a Reader over the text. The Reader
 * walks the XML tokens once. Read finds the single <design> root. ReadDesign reads the root's
 * attributes and then each child through ReadElement, ReadOrder or ReadBack. After the closing
 * tag, CheckReferences checks the ids that texts and <first-copy-order> name. Each attribute
 * helper leaves its output untouched when the attribute is absent, so the struct defaults stand.
 */
#include "design/DesignLoader.h"

#include "design/DesignFields.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <span>
#include <vector>

namespace design {
namespace {

// Limits that catch mistakes (a card "8500" mm wide, text of 1,000 points)
// before they reach a renderer.
constexpr double kMaxCardMm = 1000;
// Upper bounds in points for a text's size and for line and border widths, and in degrees, either
// way, for a gradient's angle.
constexpr double kMaxPoints = 500;
constexpr double kMaxStrokePoints = 72;
constexpr double kMaxAngle = 360;
// Rounding slack when comparing millimetres worked out from other units.
constexpr double kSlackMm = 1e-6;
// 25.4 mm per inch divided by 72 points per inch, so 1 pt is about 0.3528 mm. Used to compare a
// text's size with the card's height.
constexpr double kMmPerPoint = 25.4 / 72;

// The tags ReadElement knows. ReadElement's last else branch treats any tag not matched earlier as
// qr, so callers check membership in this list before calling it.
const QStringList kElementTags{QStringLiteral("text"), QStringLiteral("image"), QStringLiteral("line"),
                               QStringLiteral("rect"), QStringLiteral("gradient"), QStringLiteral("qr")};
const QString kOrderTag = QStringLiteral("first-copy-order");
const QString kBackTag = QStringLiteral("back");
// What separates the ids of close-gap and <first-copy-order>.
const QRegularExpression kSpace(QStringLiteral("\\s+"));
// Family names every font set-up answers, whatever is installed.
const QStringList kGenericFamilies{QStringLiteral("sans-serif"), QStringLiteral("serif"), QStringLiteral("monospace")};

// One accepted attribute word and the value it stands for. Choice() walks an array of these, and
// the array's order is the order its error message lists the words in.
template <class E>
struct Keyword {
    const char* word;
    E value;
};

constexpr Keyword<Unit> kUnits[] = {
    {"mm", Unit::Millimetre}, {"twip", Unit::Twip}, {"pt", Unit::Point}, {"in", Unit::Inch}};
constexpr Keyword<Adapt> kAdapts[] = {{"scale", Adapt::Scale}, {"reflow", Adapt::Reflow}};
// "rtl" maps straight onto CardDesign::mirrorRtl: "keep" gives false, "mirror" gives true.
constexpr Keyword<bool> kRtl[] = {{"keep", false}, {"mirror", true}};
constexpr Keyword<Show> kShows[] = {{"always", Show::Always}, {"blank", Show::Blank}, {"contact", Show::Contact}};
constexpr Keyword<Align> kAligns[] = {{"start", Align::Start}, {"end", Align::End},   {"left", Align::Left},
                                      {"right", Align::Right}, {"centre", Align::Centre}};
constexpr Keyword<Room> kRooms[] = {{"box", Room::Box}, {"card", Room::Card}};
constexpr Keyword<ImageFit> kImageFits[] = {{"contain", ImageFit::Contain}, {"cover", ImageFit::Cover}};
constexpr Keyword<LineStyle> kLineStyles[] = {
    {"solid", LineStyle::Solid}, {"dotted", LineStyle::Dotted}, {"dashed", LineStyle::Dashed}};
// Only the exact lower-case words are accepted. "1", "yes" and "True" all fail.
constexpr Keyword<bool> kBools[] = {{"true", true}, {"false", false}};

QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The element as its start tag names it: <text id="name">.
QString TagOf(const Element& e)
{
    // With id "name" this gives <text id="name">; without an id it gives just <text>.
    return e.id.isEmpty() ? QStringLiteral("<%1>").arg(e.Tag()) : QStringLiteral("<%1 id=\"%2\">").arg(e.Tag(), e.id);
}

QString Mm(double mm)
{
    // Six significant digits, so a length like 85.0000001 mm, left over from converting units,
    // prints as 85.
    return QString::number(mm, 'g', 6);
}

// Reads one design from its text. Every check fails with the first problem
// found in file order, so the message names the line to fix first.
class Reader {
public:
    Reader(const QString& text, const QString& name, const QString& folder)
        : m_text(text), m_xml(text), m_name(name), m_folder(folder)
    {
        m_lineStarts.push_back(0);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('\n'))
                m_lineStarts.push_back(i + 1);
        }
    }

    std::optional<CardDesign> Read(QString* error);

private:
    // Keeps only the first message, so a later failure caused by the first cannot replace it.
    // Always returns false, so callers can write return Fail(...).
    bool Fail(int line, const QString& message)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1:%2: %3").arg(m_name).arg(line).arg(message);
        return false;
    }
    // The XML reader's own error, at the line it stopped on.
    bool FailXml()
    {
        return Fail(static_cast<int>(m_xml.lineNumber()),
                    QStringLiteral("not well-formed XML: %1").arg(m_xml.errorString()));
    }

    // The 1-based line holding character `offset`.
    int LineAt(qint64 offset) const
    {
        const auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
        return static_cast<int>(it - m_lineStarts.begin());
    }
    // The next token, remembering where it starts: the reader's line number
    // is where a token ends, and a start tag written over several lines is
    // better named by its first.
    QXmlStreamReader::TokenType Next()
    {
        // Read before readNext, characterOffset is where the previous token ended, which is where
        // this one starts.
        m_tokenStart = m_xml.characterOffset();
        return m_xml.readNext();
    }
    // The line of the current token's first character that is not white
    // space: a token may take in the line break before it.
    int TokenLine() const
    {
        // Skips white space from the token's start. An offset that stops on a line break therefore
        // counts toward the next line's tag, not the previous line.
        qsizetype at = m_tokenStart;
        while (at < m_text.size() && m_text[at].isSpace())
            ++at;
        return LineAt(at);
    }

    bool ReadDesign(CardDesign& design);
    // Reads one element into `into` (the design's elements or its back's).
    bool ReadElement(const QString& tag, CardDesign& design, QList<Element>& into);
    bool ReadBack(CardDesign& design);
    // Reads the picture an <image>'s "src" names into `image`.
    bool ReadPicture(Image& image);
    bool CheckTexts(const CardDesign& design, const QList<Element>& elements);
    bool ReadOrder(CardDesign& design);
    // Reads to the current element's end tag, which holds nothing.
    bool ReadEmpty(const QString& tag);
    bool CheckReferences(const CardDesign& design);

    // Attributes of the current start tag.
    bool CheckAttributes(const QString& tag, const QStringList& allowed);
    bool Has(const char* attr) const { return m_attributes.hasAttribute(QLatin1String(attr)); }
    QString Value(const char* attr) const { return m_attributes.value(QLatin1String(attr)).toString(); }
    bool Require(const QString& tag, const char* attr);
    bool Number(const char* attr, double& out, double min, double max, bool aboveMin = false);
    bool Integer(const char* attr, int& out, int min, int max);
    bool Percentage(const char* attr, int& out);
    bool ReadLength(const char* attr, std::optional<Length>& out);
    bool Colour(const char* attr, QRgb& out);
    bool OptionalColour(const char* attr, std::optional<QRgb>& out);
    template <class E, size_t N>
    bool Choice(const char* attr, const Keyword<E> (&words)[N], E& out);
    bool ReadBox(const QString& tag, Box& box);
    bool ReadFonts(QStringList& families);
    bool InsideCard(const CardDesign& design, const Element& element);

    // Only a reference: the caller's string must outlive the Reader. LoadDesignFromBytes keeps it
    // in a local that lasts through Read.
    const QString& m_text;
    QXmlStreamReader m_xml;
    QString m_name;
    QString m_folder;  // relative picture paths start here
    QString m_error;
    std::vector<qint64> m_lineStarts;
    qint64 m_tokenStart = 0;
    int m_line = 0;  // the current start tag's line
    // The lines of the first <first-copy-order> and the first <back>. Lines are 1-based, so 0
    // means not yet seen, and a non-zero value makes a second one fail.
    int m_orderLine = 0;
    int m_backLine = 0;
    // Every id read so far, from the front and the back together, with its line. Ids must
    // therefore be unique across both sides.
    QHash<QString, int> m_idLines;
    // Filled by CheckAttributes, so that must run first for each tag before Has, Value and the
    // parsers read it.
    QXmlStreamAttributes m_attributes;  // the current start tag's
};

// qualifiedName keeps any prefix, and the allowed list is matched case-sensitively. So "Width" or
// a prefixed name like "xml:lang" is refused rather than read.
bool Reader::CheckAttributes(const QString& tag, const QStringList& allowed)
{
    m_attributes = m_xml.attributes();
    for (const QXmlStreamAttribute& a : std::as_const(m_attributes)) {
        const QString name = a.qualifiedName().toString();
        if (!allowed.contains(name)) {
            return Fail(m_line, QStringLiteral("<%1> has no attribute %2; it takes %3")
                                    .arg(tag, Quoted(name), allowed.join(QStringLiteral(", "))));
        }
    }
    return true;
}

bool Reader::Require(const QString& tag, const char* attr)
{
    if (Has(attr))
        return true;
    return Fail(m_line, QStringLiteral("<%1> needs the attribute \"%2\"").arg(tag, QLatin1String(attr)));
}

// An absent attribute succeeds and leaves out unchanged. With aboveMin the lower bound is
// exclusive: width="0" fails, while safe-area="0" passes.
bool Reader::Number(const char* attr, double& out, double min, double max, bool aboveMin)
{
    if (!Has(attr))
        return true;
    const QString text = Value(attr).trimmed();
    bool ok = false;
    const double value = text.toDouble(&ok);
    // isfinite also refuses infinite and NaN results, so such a value cannot reach the range check
    // or the design.
    if (!ok || !std::isfinite(value))
        return Fail(m_line, QStringLiteral("bad number %1 for \"%2\"").arg(Quoted(text), QLatin1String(attr)));
    if ((aboveMin ? value <= min : value < min) || value > max) {
        return Fail(m_line, QStringLiteral("\"%1\" must be %2 %3 and at most %4 (it is %5)")
                                .arg(QLatin1String(attr), aboveMin ? QStringLiteral("above") : QStringLiteral("at least"))
                                .arg(min)
                                .arg(max)
                                .arg(text));
    }
    out = value;
    return true;
}

bool Reader::Integer(const char* attr, int& out, int min, int max)
{
    if (!Has(attr))
        return true;
    const QString text = Value(attr).trimmed();
    bool ok = false;
    // toInt takes no fraction, so lines="2.5" is a bad whole number rather than 2.
    const int value = text.toInt(&ok);
    if (!ok)
        return Fail(m_line, QStringLiteral("bad whole number %1 for \"%2\"").arg(Quoted(text), QLatin1String(attr)));
    if (value < min || value > max) {
        return Fail(m_line, QStringLiteral("\"%1\" must be from %2 to %3 (it is %4)")
                                .arg(QLatin1String(attr))
                                .arg(min)
                                .arg(max)
                                .arg(value));
    }
    out = value;
    return true;
}

bool Reader::Percentage(const char* attr, int& out)
{
    if (!Has(attr))
        return true;
    const QString text = Value(attr).trimmed();
    bool ok = false;
    // Without a trailing % the value is never parsed and ok stays false. So shrink="70" fails,
    // while shrink="70%" gives 70.
    const int value = text.endsWith(QLatin1Char('%')) ? text.chopped(1).toInt(&ok) : 0;
    if (!ok)
        return Fail(m_line, QStringLiteral("bad percentage %1 for \"%2\"; write e.g. 70%")
                                .arg(Quoted(text), QLatin1String(attr)));
    // The same 1 to 100 range that Fit::shrinkPercent holds.
    if (value < 1 || value > 100) {
        return Fail(m_line,
                    QStringLiteral("\"%1\" must be from 1% to 100% (it is %2)").arg(QLatin1String(attr), text));
    }
    out = value;
    return true;
}

bool Reader::ReadLength(const char* attr, std::optional<Length>& out)
{
    if (!Has(attr))
        return true;
    const QString text = Value(attr).trimmed();
    Length length;
    // A trailing % marks a share of the card: "50%" gives value 50 with percent set. Negative
    // values pass here. ReadBox refuses a negative size, and InsideCard catches a start or end
    // that places the box off the card.
    length.percent = text.endsWith(QLatin1Char('%'));
    bool ok = false;
    length.value = (length.percent ? text.chopped(1) : text).toDouble(&ok);
    if (!ok || !std::isfinite(length.value)) {
        return Fail(m_line, QStringLiteral("bad length %1 for \"%2\"; write a number in the design's unit "
                                           "or a percentage of the card")
                                .arg(Quoted(text), QLatin1String(attr)));
    }
    out = length;
    return true;
}

bool Reader::Colour(const char* attr, QRgb& out)
{
    if (!Has(attr))
        return true;
    const QString text = Value(attr).trimmed();
    // Exactly "#" and six hex digits. "#1a1A1A" passes; "#FFF" and "#FF000000" fail.
    bool ok = text.size() == 7 && text[0] == QLatin1Char('#');
    for (qsizetype i = 1; ok && i < text.size(); ++i)
        ok = text[i].unicode() < 128 && std::isxdigit(static_cast<unsigned char>(text[i].toLatin1()));
    if (!ok)
        return Fail(m_line, QStringLiteral("bad colour %1 for \"%2\"; write #RRGGBB").arg(Quoted(text), QLatin1String(attr)));
    // Alpha is forced opaque: "#1A1A1A" becomes 0xFF1A1A1A.
    out = 0xFF000000u | text.sliced(1).toUInt(nullptr, 16);
    return true;
}

bool Reader::OptionalColour(const char* attr, std::optional<QRgb>& out)
{
    if (!Has(attr))
        return true;
    // out is set only when the attribute is present and valid. Otherwise it stays empty, which for
    // a rect's fill or border means none.
    QRgb colour = 0;
    if (!Colour(attr, colour))
        return false;
    out = colour;
    return true;
}

template <class E, size_t N>
bool Reader::Choice(const char* attr, const Keyword<E> (&words)[N], E& out)
{
    if (!Has(attr))
        return true;
    const QString text = Value(attr).trimmed();
    QStringList known;
    // Matching is exact and case-sensitive. The known list grows as the loop goes, so on a miss it
    // holds every word, in array order, for the message.
    for (const Keyword<E>& w : words) {
        if (text == QLatin1String(w.word)) {
            out = w.value;
            return true;
        }
        known.append(QString::fromLatin1(w.word));
    }
    return Fail(m_line, QStringLiteral("bad value %1 for \"%2\"; it takes %3")
                            .arg(Quoted(text), QLatin1String(attr), known.join(QStringLiteral(", "))));
}

bool Reader::ReadBox(const QString& tag, Box& box)
{
    // Each axis needs exactly two of its three lengths; one or all three fail. For example,
    // left="6" with right="26" gives a box that stretches with the card.
    const auto axis = [&](Span& span, const char* start, const char* size, const char* end) {
        if (!ReadLength(start, span.start) || !ReadLength(size, span.size) || !ReadLength(end, span.end))
            return false;
        // Only the size is checked for sign here. start and end may be negative and are judged
        // once the box is placed, by InsideCard.
        if (span.size && span.size->value < 0)
            return Fail(m_line, QStringLiteral("\"%1\" must not be negative (it is %2)")
                                    .arg(QLatin1String(size), Value(size).trimmed()));
        QStringList given;
        // Counts attributes that are present. All three have parsed by this point, so present
        // means valid.
        for (const char* a : {start, size, end}) {
            if (Has(a))
                given.append(QLatin1String(a));
        }
        if (given.size() == 2)
            return true;
        return Fail(m_line, QStringLiteral("<%1> needs two of %2, %3 and %4; it has %5")
                                .arg(tag, QLatin1String(start), QLatin1String(size), QLatin1String(end),
                                     given.isEmpty() ? QStringLiteral("none") : given.join(QStringLiteral(", "))));
    };
    // x is read before y, so a box wrong on both axes is reported for x.
    return axis(box.x, "left", "width", "right") && axis(box.y, "top", "height", "bottom");
}

bool Reader::ReadFonts(QStringList& families)
{
    // Split on commas with blank parts dropped: "Noto Sans, , sans-serif" gives two families.
    const QString text = Value("font");
    for (const QString& part : text.split(QLatin1Char(','))) {
        if (!part.trimmed().isEmpty())
            families.append(part.trimmed());
    }
    if (families.isEmpty())
        return Fail(m_line, QStringLiteral("\"font\" names no font family"));
    // The font database needs the GUI application; without one fonts are
    // taken on trust.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return true;
    // The font database keeps its list of families: asking is cheap.
    const QStringList installed = QFontDatabase::families();
    // The first family that is generic or installed, matched ignoring case, is enough, and the
    // rest are not checked. A missing family listed before it is accepted.
    for (const QString& family : std::as_const(families)) {
        if (kGenericFamilies.contains(family, Qt::CaseInsensitive) || installed.contains(family, Qt::CaseInsensitive))
            return true;
    }
    // A single uninstalled family gets a message suggesting a fallback. A longer list gets one
    // asking for a generic family at its end.
    if (families.size() == 1) {
        return Fail(m_line, QStringLiteral("the font %1 is not installed and has no fallback; add one, e.g. "
                                           "font=\"%2, sans-serif\"")
                                .arg(Quoted(families[0]), families[0]));
    }
    QStringList quoted;
    for (const QString& family : std::as_const(families))
        quoted.append(Quoted(family));
    return Fail(m_line, QStringLiteral("none of the fonts %1 is installed; end the list with sans-serif, serif or "
                                       "monospace")
                            .arg(quoted.join(QStringLiteral(", "))));
}

// Places the box on the card the design was drawn for. Every edge that crosses the card goes into
// one message, so all of them are named at once.
bool Reader::InsideCard(const CardDesign& design, const Element& element)
{
    const QSizeF card = design.SizeMm();
    const QRectF r = ElementRectMm(design, element, card);
    // Lengths each finite can still add up to no number (1e308 in, less
    // -1e308 in): such a box is nowhere.
    if (!std::isfinite(r.left()) || !std::isfinite(r.top()) || !std::isfinite(r.width()) || !std::isfinite(r.height()))
        return Fail(element.line, QStringLiteral("%1 has edges too far out to place on the card (%2 x %3 mm)")
                                      .arg(TagOf(element), Mm(card.width()), Mm(card.height())));
    QStringList where;
    // kSlackMm absorbs rounding from converting other units to millimetres. A box that ends
    // exactly on the card's edge in twips may come out a hair past it in millimetres.
    if (r.width() < -kSlackMm)
        where.append(QStringLiteral("its left and right edges cross (width %1 mm)").arg(Mm(r.width())));
    if (r.height() < -kSlackMm)
        where.append(QStringLiteral("its top and bottom edges cross (height %1 mm)").arg(Mm(r.height())));
    if (r.left() < -kSlackMm)
        where.append(QStringLiteral("it starts %1 mm left of the card").arg(Mm(-r.left())));
    if (r.top() < -kSlackMm)
        where.append(QStringLiteral("it starts %1 mm above the card").arg(Mm(-r.top())));
    // A right or bottom overrun is reported only when that width or height is not negative,
    // because crossed edges already have their own message.
    if (r.right() > card.width() + kSlackMm && r.width() >= 0)
        where.append(QStringLiteral("it ends %1 mm past the card's right edge").arg(Mm(r.right() - card.width())));
    if (r.bottom() > card.height() + kSlackMm && r.height() >= 0)
        where.append(QStringLiteral("it ends %1 mm below the card").arg(Mm(r.bottom() - card.height())));
    if (where.isEmpty())
        return true;
    return Fail(element.line, QStringLiteral("%1 lies outside the card (%2 x %3 mm): %4")
                                  .arg(TagOf(element), Mm(card.width()),
                                       Mm(card.height()), where.join(QStringLiteral("; "))));
}

std::optional<CardDesign> Reader::Read(QString* error)
{
    CardDesign design;
    bool seenRoot = false;
    bool ok = true;
    // Stops at the first failure; ok carries it out of the switch.
    while (ok && !m_xml.atEnd()) {
        switch (Next()) {
        case QXmlStreamReader::DTD:
            // Any DOCTYPE is refused, which also keeps entity declarations out of design files.
            ok = Fail(TokenLine(), QStringLiteral("a design file has no DOCTYPE"));
            break;
        case QXmlStreamReader::StartElement:
            m_line = TokenLine();
            if (seenRoot) {
                // ReadDesign returns only after the root's end tag, so any start tag seen after
                // seenRoot is set is a second root.
                ok = FailXml();  // the reader reports the second root itself
            } else if (m_xml.name() != QLatin1String("design")) {
                ok = Fail(m_line, QStringLiteral("the file starts with <%1>; a design file holds one <design>")
                                      .arg(m_xml.name().toString()));
            } else {
                seenRoot = true;
                ok = ReadDesign(design);
            }
            break;
        case QXmlStreamReader::Invalid:
            ok = FailXml();
            break;
        default:
            break;
        }
    }
    // An error can end the loop after ReadDesign returned true. This catches it, so trailing bad
    // input still fails the file.
    if (ok && m_xml.hasError())
        ok = FailXml();
    if (ok && !seenRoot)
        ok = Fail(1, QStringLiteral("no <design> in the file"));
    if (!ok) {
        if (error)
            *error = m_error;
        return std::nullopt;
    }
    return design;
}

bool Reader::ReadDesign(CardDesign& design)
{
    const QString tag = QStringLiteral("design");
    if (!CheckAttributes(tag, {QStringLiteral("version"), QStringLiteral("title"), QStringLiteral("unit"),
                               QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("safe-area"),
                               QStringLiteral("adapt"), QStringLiteral("rtl"), QStringLiteral("requires")}))
        return false;
    // version, width and height are required. Every other attribute keeps CardDesign's default
    // when absent.
    if (!Require(tag, "version") || !Require(tag, "width") || !Require(tag, "height"))
        return false;
    // Only the exact text "1" after trimming is accepted, so "1.0" is refused.
    if (Value("version").trimmed() != QLatin1String("1")) {
        return Fail(m_line, QStringLiteral("unsupported version %1; this program reads version 1")
                                .arg(Quoted(Value("version"))));
    }
    if (Has("title"))
        design.title = Value("title").trimmed();
    // unit is read before the sizes because it sets their limit: 1000 mm is about 56692.9 twips,
    // 2834.6 pt or 39.37 in.
    if (!Choice("unit", kUnits, design.unit))
        return false;
    const double maxLength = kMaxCardMm / MillimetresPer(design.unit);
    if (!Number("width", design.width, 0, maxLength, true) || !Number("height", design.height, 0, maxLength, true))
        return false;
    // At most half the shorter side, so the margins from opposite edges never overlap. On an 85 by
    // 55 card that allows up to 27.5.
    if (!Number("safe-area", design.safeArea, 0, std::min(design.width, design.height) / 2))
        return false;
    if (!Choice("adapt", kAdapts, design.adapt) || !Choice("rtl", kRtl, design.mirrorRtl))
        return false;
    if (Has("requires")) {
        design.requiredField = Value("requires").trimmed();
        // requires must name a text field; a picture field such as "photo" is refused.
        const Field* field = FindField(design.requiredField);
        if (!field || field->kind != FieldKind::Text) {
            return Fail(m_line, QStringLiteral("\"requires\" names unknown text field %1; known fields: %2")
                                    .arg(Quoted(design.requiredField),
                                         FieldNames(FieldKind::Text).join(QStringLiteral(", "))));
        }
    }

    while (!m_xml.atEnd()) {
        switch (Next()) {
        case QXmlStreamReader::StartElement: {
            m_line = TokenLine();
            const QString name = m_xml.name().toString();
            if (kElementTags.contains(name)) {
                if (!ReadElement(name, design, design.elements))
                    return false;
            } else if (name == kOrderTag) {
                if (!ReadOrder(design))
                    return false;
            } else if (name == kBackTag) {
                if (!ReadBack(design))
                    return false;
            } else {
                return Fail(m_line, QStringLiteral("unknown element <%1> in <design>; it holds %2, %3 and %4")
                                        .arg(name, kElementTags.join(QStringLiteral(", ")), kOrderTag, kBackTag));
            }
            break;
        }
        case QXmlStreamReader::Characters:
            // White space between child elements is allowed. Any other text is refused, showing
            // its first 40 characters.
            if (!m_xml.isWhitespace())
                return Fail(TokenLine(), QStringLiteral("text %1 in <design>, which holds only elements")
                                             .arg(Quoted(m_xml.text().trimmed().left(40).toString())));
            break;
        case QXmlStreamReader::EndElement:
            // The end tag of <design>. The front needs at least one element, and a <back> alone
            // does not count. References are checked only now, because close-gap, wide-without and
            // <first-copy-order> may name elements that come later in the file.
            if (design.elements.isEmpty())
                return Fail(LineAt(m_xml.characterOffset()), QStringLiteral("the design has no elements"));
            return CheckReferences(design);
        case QXmlStreamReader::Invalid:
            return FailXml();
        default:
            break;
        }
    }
    return m_xml.hasError() ? FailXml() : true;
}

// Each element tag must be empty: self-closed, or holding only white space. Comments and other
// tokens fall through to the default case and are allowed.
bool Reader::ReadEmpty(const QString& tag)
{
    while (!m_xml.atEnd()) {
        switch (Next()) {
        case QXmlStreamReader::StartElement:
            return Fail(TokenLine(), QStringLiteral("<%1> holds no elements (found <%2>)").arg(tag, m_xml.name().toString()));
        case QXmlStreamReader::Characters:
            if (!m_xml.isWhitespace())
                return Fail(TokenLine(), QStringLiteral("<%1> holds no text").arg(tag));
            break;
        case QXmlStreamReader::EndElement:
            return true;
        case QXmlStreamReader::Invalid:
            return FailXml();
        default:
            break;
        }
    }
    // Input that runs out before the end tag fails with the XML reader's own message.
    return FailXml();
}

bool Reader::ReadBack(CardDesign& design)
{
    // <back> takes no attributes: the allowed list is empty, so any attribute fails.
    if (!CheckAttributes(kBackTag, {}))
        return false;
    if (m_backLine)
        return Fail(m_line, QStringLiteral("a second <%1>; the first is on line %2").arg(kBackTag).arg(m_backLine));
    m_backLine = m_line;
    while (!m_xml.atEnd()) {
        switch (Next()) {
        case QXmlStreamReader::StartElement: {
            m_line = TokenLine();
            const QString name = m_xml.name().toString();
            if (!kElementTags.contains(name)) {
                return Fail(m_line, QStringLiteral("unknown element <%1> in <%2>; it holds %3")
                                        .arg(name, kBackTag, kElementTags.join(QStringLiteral(", "))));
            }
            // Back elements go through the same ReadElement. They share id uniqueness with the
            // front and must also lie inside the card.
            if (!ReadElement(name, design, design.backElements))
                return false;
            break;
        }
        case QXmlStreamReader::Characters:
            if (!m_xml.isWhitespace())
                return Fail(TokenLine(), QStringLiteral("text %1 in <%2>, which holds only elements")
                                             .arg(Quoted(m_xml.text().trimmed().left(40).toString()), kBackTag));
            break;
        case QXmlStreamReader::EndElement:
            // An empty <back> is refused and named at the <back> tag's own line, since its end tag
            // may be further down.
            if (design.backElements.isEmpty())
                return Fail(m_backLine, QStringLiteral("<%1> has no elements").arg(kBackTag));
            return true;
        case QXmlStreamReader::Invalid:
            return FailXml();
        default:
            break;
        }
    }
    return FailXml();
}

namespace {

// The first reference in an SVG drawing to something outside it: an href
// (xlink:href) that is neither a fragment ("#id") nor inline data, or a
// url() in a style that is not a fragment, or an entity declaration. Empty
// when it holds none. Such references are never followed: the drawing is
// refused.
QString SvgOutsideReference(const QByteArray& svg)
{
    // Captures the target of url(...) unless its first character is "#", a quote, white space or
    // ")". So url(#g) and url('#g') pass, while url(pic.png) is caught; data: targets are let
    // through below.
    static const QRegularExpression url(QStringLiteral("url\\(\\s*['\"]?\\s*([^#'\"\\s)][^'\")]*)"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression import(QStringLiteral("@import"), QRegularExpression::CaseInsensitiveOption);
    // Used on every attribute value and every text run, not only on style attributes, so a url()
    // anywhere in the drawing is found.
    const auto styleReference = [&](QStringView text) -> QString {
        const QRegularExpressionMatch match = url.match(text);
        if (match.hasMatch() && !match.captured(1).startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
            return QStringLiteral("url(%1)").arg(match.captured(1).trimmed());
        if (text.contains(import))
            return QStringLiteral("@import");
        return {};
    };
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // Any entity declaration in a DTD refuses the drawing, whether or not it is used.
            if (!xml.entityDeclarations().isEmpty())
                return QStringLiteral("an entity declaration");
            break;
        case QXmlStreamReader::StartElement:
            for (const QXmlStreamAttribute& a : xml.attributes()) {
                const QStringView value = a.value().trimmed();
                // name() is the local name without its prefix, so both href and xlink:href are
                // checked.
                if (a.name() == QLatin1String("href")) {
                    if (!value.startsWith(u'#') && !value.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
                        return QStringLiteral("\"%1\"").arg(value.left(80).toString());
                } else if (const QString found = styleReference(value); !found.isEmpty()) {
                    return found;
                }
            }
            break;
        case QXmlStreamReader::Characters:
            if (const QString found = styleReference(xml.text()); !found.isEmpty())
                return found;
            break;
        default:
            break;
        }
    }
    return {};
}

}  // namespace

bool Reader::ReadPicture(Image& image)
{
    image.src = Value("src").trimmed();
    if (image.src.isEmpty())
        return Fail(m_line, QStringLiteral("\"src\" names no picture"));
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    // A scheme needs at least two letters before the colon, so "http:" and "file:" are refused. A
    // drive letter such as "C:" is not matched and goes on to the file checks.
    if (scheme.match(image.src).hasMatch())
        return Fail(m_line, QStringLiteral("picture %1 is not a file; a design's pictures are files, never "
                                           "fetched from the web")
                                .arg(Quoted(image.src)));
    // A relative src is resolved against the design file's own folder, which LoadDesignFromBytes
    // passes in. It does not depend on the working directory.
    const QString path = QDir::isAbsolutePath(image.src) ? image.src : QDir(m_folder).filePath(image.src);
    const auto fail = [&](const QString& reason) {
        return Fail(m_line, QStringLiteral("picture %1: %2").arg(Quoted(image.src), reason));
    };
    QFile file(path);
    // isFile is false for folders and for missing paths, so both give "not found".
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("not found (looked for %1)").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot be read: %1").arg(file.errorString()));
    // The size is checked after opening but before reading, so an oversized file is never read
    // into memory.
    if (file.size() > kMaxPictureBytes)
        return fail(QStringLiteral("too large (%1 bytes; at most %2)").arg(file.size()).arg(kMaxPictureBytes));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("cannot be read: %1").arg(file.errorString()));

    auto picture = std::make_shared<Picture>();
    picture->path = path;
    // Either an ".svg" name or "<svg" in the first 1024 bytes makes the picture SVG, so a misnamed
    // SVG is still read as a drawing.
    const bool svg = path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)
                     || bytes.left(1024).contains("<svg");
    if (svg) {
        if (const QString outside = SvgOutsideReference(bytes); !outside.isEmpty())
            return fail(QStringLiteral("the SVG drawing refers to %1 outside itself; a design's SVG pictures "
                                       "must hold everything they show")
                            .arg(outside));
        QSvgRenderer renderer(bytes);
        if (!renderer.isValid())
            return fail(QStringLiteral("not a readable SVG drawing"));
        picture->svg = bytes;
        // The viewBox gives the size when it has one; otherwise the renderer's default size is
        // used. An empty result fails below.
        picture->size = renderer.viewBoxF().isEmpty() ? QSizeF(renderer.defaultSize()) : renderer.viewBoxF().size();
        if (picture->size.isEmpty())
            return fail(QStringLiteral("the SVG drawing has no size"));
    } else {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize declared = reader.size();
        // The header's declared size is checked before decoding, so an oversized picture is
        // refused without allocating its pixels. The qint64 keeps width times height from
        // overflowing int.
        if (declared.isValid() && qint64(declared.width()) * declared.height() > kMaxPicturePixels) {
            return fail(QStringLiteral("%1 x %2 pixels; pictures of more than %3 megapixels are not read")
                            .arg(declared.width())
                            .arg(declared.height())
                            .arg(kMaxPicturePixels / 1000000));
        }
        picture->raster = reader.read();
        if (picture->raster.isNull())
            return fail(QStringLiteral("not a PNG, JPEG, WebP or SVG picture (%1)").arg(reader.errorString()));
        picture->size = picture->raster.size();
    }
    image.picture = std::move(picture);
    return true;
}

bool Reader::ReadElement(const QString& tag, CardDesign& design, QList<Element>& into)
{
    // The box and show attributes every tag shares. Each branch below adds its own, and bleed
    // appears only for image, rect and gradient.
    QStringList allowed{QStringLiteral("id"),    QStringLiteral("left"),  QStringLiteral("top"),
                        QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("right"),
                        QStringLiteral("bottom"), QStringLiteral("show")};
    if (tag == QLatin1String("text")) {
        allowed << QStringLiteral("field") << QStringLiteral("text") << QStringLiteral("sample")
                << QStringLiteral("label") << QStringLiteral("font") << QStringLiteral("size")
                << QStringLiteral("bold") << QStringLiteral("italic") << QStringLiteral("colour")
                << QStringLiteral("label-colour") << QStringLiteral("align") << QStringLiteral("shrink")
                << QStringLiteral("lines") << QStringLiteral("room") << QStringLiteral("close-gap")
                << QStringLiteral("wide-without");
    } else if (tag == QLatin1String("image")) {
        allowed << QStringLiteral("field") << QStringLiteral("src") << QStringLiteral("fit")
                << QStringLiteral("bleed");
    } else if (tag == QLatin1String("line")) {
        allowed << QStringLiteral("colour") << QStringLiteral("thickness") << QStringLiteral("style");
    } else if (tag == QLatin1String("rect")) {
        allowed << QStringLiteral("fill") << QStringLiteral("border") << QStringLiteral("border-width")
                << QStringLiteral("border-style") << QStringLiteral("cut") << QStringLiteral("bleed");
    } else if (tag == QLatin1String("gradient")) {
        allowed << QStringLiteral("from") << QStringLiteral("to") << QStringLiteral("angle") << QStringLiteral("bleed");
    } else {
        allowed << QStringLiteral("colour") << QStringLiteral("background") << QStringLiteral("optional");
    }
    if (!CheckAttributes(tag, allowed))
        return false;

    Element e;
    e.line = m_line;
    if (Has("id")) {
        e.id = Value("id").trimmed();
        // An id that is blank after trimming, or that holds white space, is refused. close-gap,
        // wide-without and <first-copy-order> split their ids on white space, so such an id could
        // never be named.
        if (e.id.isEmpty() || e.id.contains(kSpace))
            return Fail(m_line, QStringLiteral("bad id %1: an id is one word").arg(Quoted(Value("id"))));
        // The id is checked against both sides read so far. A back element cannot reuse a front
        // id.
        if (const auto it = m_idLines.constFind(e.id); it != m_idLines.cend())
            return Fail(m_line, QStringLiteral("the id %1 is taken already (line %2)").arg(Quoted(e.id)).arg(*it));
        m_idLines.insert(e.id, m_line);
    }
    // bleed is read for every tag, but CheckAttributes has already refused it on text, line and
    // qr, so for those it stays false.
    if (!ReadBox(tag, e.box) || !Choice("show", kShows, e.show) || !Choice("bleed", kBools, e.bleed))
        return false;

    if (tag == QLatin1String("text")) {
        Text t;
        // Has("field") == Has("text") is true both when the two are given and when neither is, so
        // exactly one is required.
        if (Has("field") == Has("text"))
            return Fail(m_line, QStringLiteral("<text> needs either \"field\" or \"text\", not both"
                                               " nor neither"));
        if (Has("field")) {
            t.field = Value("field").trimmed();
            const Field* field = FindField(t.field);
            if (!field) {
                return Fail(m_line, QStringLiteral("unknown field %1; known fields: %2")
                                        .arg(Quoted(t.field), FieldNames(FieldKind::Text).join(QStringLiteral(", "))));
            }
            if (field->kind != FieldKind::Text)
                return Fail(m_line, QStringLiteral("%1 is a picture; show it with <image>").arg(Quoted(t.field)));
        }
        // text, sample and label are kept untrimmed, so the trailing space of a label like "T "
        // survives. An absent one gives an empty string.
        t.text = Value("text");
        t.sample = Value("sample");
        t.label = Value("label");
        if (!Require(tag, "font") || !Require(tag, "size") || !ReadFonts(t.families)
            || !Number("size", t.points, 0, kMaxPoints, true) || !Choice("bold", kBools, t.bold)
            || !Choice("italic", kBools, t.italic) || !Colour("colour", t.colour)
            || !OptionalColour("label-colour", t.labelColour) || !Choice("align", kAligns, t.align)
            || !Percentage("shrink", t.fit.shrinkPercent) || !Integer("lines", t.fit.lines, 1, kMaxLines)
            || !Choice("room", kRooms, t.fit.room))
            return false;
        // Split on runs of white space with empty parts skipped: "phone  email" gives two ids.
        // Whether they exist is checked later by CheckTexts.
        t.closeGap = Value("close-gap").split(kSpace, Qt::SkipEmptyParts);
        t.wideWithout = Value("wide-without").split(kSpace, Qt::SkipEmptyParts);
        e.what = t;
    } else if (tag == QLatin1String("image")) {
        Image image;
        if (!Has("field") && !Has("src"))
            return Fail(m_line, QStringLiteral("<image> needs \"field\", \"src\" or both"));
        if (Has("field")) {
            image.field = Value("field").trimmed();
            const Field* field = FindField(image.field);
            if (!field || field->kind != FieldKind::Picture) {
                return Fail(m_line,
                            QStringLiteral("unknown picture field %1; known: %2")
                                .arg(Quoted(image.field), FieldNames(FieldKind::Picture).join(QStringLiteral(", "))));
            }
        }
        // A picture is read only when src is given, so an image bound to a field alone has no
        // picture.
        if (!Choice("fit", kImageFits, image.fit) || (Has("src") && !ReadPicture(image)))
            return false;
        e.what = image;
    } else if (tag == QLatin1String("line")) {
        Line line;
        if (!Colour("colour", line.colour) || !Number("thickness", line.thickness, 0, kMaxStrokePoints)
            || !Choice("style", kLineStyles, line.style))
            return false;
        e.what = line;
    } else if (tag == QLatin1String("rect")) {
        Rect rect;
        if (!OptionalColour("fill", rect.fill) || !OptionalColour("border", rect.border)
            || !Number("border-width", rect.borderWidth, 0, kMaxStrokePoints)
            || !Choice("border-style", kLineStyles, rect.borderStyle) || !Choice("cut", kBools, rect.cut))
            return false;
        // A rect with neither fill nor border would draw nothing, so one of the two is required.
        if (!rect.fill && !rect.border)
            return Fail(m_line, QStringLiteral("<rect> needs \"fill\", \"border\" or both"));
        e.what = rect;
    } else if (tag == QLatin1String("gradient")) {
        Gradient gradient;
        if (!Require(tag, "from") || !Require(tag, "to") || !Colour("from", gradient.from)
            || !Colour("to", gradient.to) || !Number("angle", gradient.angle, -kMaxAngle, kMaxAngle))
            return false;
        e.what = gradient;
    } else {
        Qr qr;
        if (!Colour("colour", qr.colour) || !Colour("background", qr.background)
            || !Choice("optional", kBools, qr.optional))
            return false;
        e.what = qr;
    }
    // Checked after the attributes of each kind, so an attribute error is reported before a
    // placement error on the same line.
    if (!InsideCard(design, e))
        return false;
    // A text whose point size alone is taller than the card fails. On an 85 by 55 mm card, size
    // 160 (about 56.4 mm) is refused, while 155 (about 54.7 mm) passes.
    if (const Text* text = e.As<Text>(); text && text->points * kMmPerPoint > design.SizeMm().height() + kSlackMm)
        return Fail(m_line, QStringLiteral("%1: a size of %2 pt (%3 mm) is taller than the card (%4 mm high)")
                                .arg(TagOf(e), QString::number(text->points), Mm(text->points * kMmPerPoint),
                                     Mm(design.SizeMm().height())));
    // Appended only after every check, so a failed element never reaches the design. ReadEmpty
    // then requires the tag to hold nothing.
    into.append(e);
    return ReadEmpty(tag);
}

bool Reader::ReadOrder(CardDesign& design)
{
    if (!CheckAttributes(kOrderTag, {}))
        return false;
    if (m_orderLine)
        return Fail(m_line, QStringLiteral("a second <%1>; the first is on line %2").arg(kOrderTag).arg(m_orderLine));
    m_orderLine = m_line;
    // Text is gathered across tokens, so ids split by a comment are still all collected.
    QString ids;
    while (!m_xml.atEnd()) {
        switch (Next()) {
        case QXmlStreamReader::StartElement:
            return Fail(TokenLine(),
                        QStringLiteral("<%1> holds ids, not elements (found <%2>)").arg(kOrderTag, m_xml.name().toString()));
        case QXmlStreamReader::Characters:
            ids += m_xml.text();
            break;
        case QXmlStreamReader::EndElement:
            // An order holding only white space splits to nothing and is refused as empty.
            design.firstCopyOrder = ids.split(kSpace, Qt::SkipEmptyParts);
            if (design.firstCopyOrder.isEmpty())
                return Fail(m_orderLine, QStringLiteral("<%1> is empty").arg(kOrderTag));
            return true;
        case QXmlStreamReader::Invalid:
            return FailXml();
        default:
            break;
        }
    }
    return FailXml();
}

bool Reader::CheckReferences(const CardDesign& design)
{
    // Both sides' texts are checked. Each side's close-gap and wide-without may only name elements
    // of that same side.
    if (!CheckTexts(design, design.elements) || !CheckTexts(design, design.backElements))
        return false;
    if (design.firstCopyOrder.isEmpty())
        return true;
    QSet<QString> named;
    // Each named id must be found by design.Find and named only once.
    for (const QString& id : design.firstCopyOrder) {
        if (!design.Find(id))
            return Fail(m_orderLine, QStringLiteral("<%1> names %2, which is no element's id").arg(kOrderTag, Quoted(id)));
        if (named.contains(id))
            return Fail(m_orderLine, QStringLiteral("<%1> names %2 twice").arg(kOrderTag, Quoted(id)));
        named.insert(id);
    }
    // Every front element must carry an id and be named in the order. An element without an id
    // fails even if every other element is listed.
    for (const Element& e : design.elements) {
        if (e.id.isEmpty()) {
            return Fail(m_orderLine, QStringLiteral("<%1> must name every element, and %2 has no id")
                                         .arg(kOrderTag, e.Describe()));
        }
        if (!named.contains(e.id))
            return Fail(m_orderLine, QStringLiteral("<%1> leaves out %2").arg(kOrderTag, Quoted(e.id)));
    }
    return true;
}

// The texts of one side name only elements of that side in close-gap and
// wide-without.
bool Reader::CheckTexts(const CardDesign& design, const QList<Element>& elements)
{
    // Searches only this side's list, so a front text naming a back element's id fails as "no
    // element's id".
    const auto find = [&](const QString& id) -> const Element* {
        for (const Element& e : elements) {
            if (e.id == id)
                return &e;
        }
        return nullptr;
    };
    const QSizeF card = design.SizeMm();
    for (const Element& e : elements) {
        const Text* text = e.As<Text>();
        if (!text)
            continue;
        // Tops are taken on the card the design was drawn for.
        const double top = ElementRectMm(design, e, card).top();
        for (const QString& id : text->closeGap) {
            const Element* below = find(id);
            if (!below)
                return Fail(e.line, QStringLiteral("close-gap names %1, which is no element's id").arg(Quoted(id)));
            if (below == &e)
                return Fail(e.line, QStringLiteral("close-gap names the text itself (%1)").arg(Quoted(id)));
            // A close-gap target must not start above this text. One at the same top, within
            // kSlackMm, passes.
            if (ElementRectMm(design, *below, card).top() < top - kSlackMm) {
                return Fail(e.line, QStringLiteral("close-gap names %1, which is not below this text (line %2)")
                                        .arg(Quoted(id))
                                        .arg(below->line));
            }
        }
        for (const QString& id : text->wideWithout) {
            const Element* beside = find(id);
            if (!beside)
                return Fail(e.line, QStringLiteral("wide-without names %1, which is no element's id").arg(Quoted(id)));
            if (beside == &e)
                return Fail(e.line, QStringLiteral("wide-without names the text itself (%1)").arg(Quoted(id)));
        }
    }
    return true;
}

}  // namespace

std::optional<CardDesign> LoadDesignFromBytes(const QByteArray& bytes, const QString& name, QString* error)
{
    const auto fail = [&](const QString& message) -> std::optional<CardDesign> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    // The limit is checked here too, for callers that pass bytes directly. LoadDesign reads one
    // byte past the limit, so an oversized file fails here as well.
    if (bytes.size() > kMaxDesignBytes) {
        return fail(QStringLiteral("%1: too large for a design file (more than %2 bytes)").arg(name).arg(kMaxDesignBytes));
    }
    // Decoded here rather than by the XML reader, so that character offsets
    // (and from them the lines of start tags) index this text.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        const qsizetype bad = text.indexOf(QChar::ReplacementCharacter);
        const int line = 1 + static_cast<int>(text.first(std::max<qsizetype>(bad, 0)).count(QLatin1Char('\n')));
        return fail(QStringLiteral("%1:%2: not UTF-8 text").arg(name).arg(line));
    }
    // The folder of name is where relative picture paths start. name is the path LoadDesign was
    // given, or whatever the caller passes.
    Reader reader(text, name, QFileInfo(name).absolutePath());
    std::optional<CardDesign> design = reader.Read(error);
    if (design) {
        // Named with completeBaseName, as DesignFolders' NameOf names files, so a design loaded by
        // name carries the same name it was found by.
        design->name = QFileInfo(name).completeBaseName();
        design->source = name;
        // A file without a title gets its name as title, so title is never empty after a
        // successful load.
        if (design->title.isEmpty())
            design->title = design->name;
    }
    return design;
}

std::optional<CardDesign> LoadDesign(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // One byte more than allowed is enough to know a file is too large.
    const QByteArray bytes = file.read(kMaxDesignBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // The path doubles as the name in every message and as the base of relative picture paths.
    return LoadDesignFromBytes(bytes, path, error);
}

}  // namespace design
