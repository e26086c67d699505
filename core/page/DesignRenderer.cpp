#include "page/DesignRenderer.h"

#include "card/CardFonts.h"
#include "output/PdfText.h"
#include "page/QrCode.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QSvgRenderer>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace page {

using design::Align;
using design::CardDesign;
using design::Element;

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerInch = 72.0;
// The largest pixel size Qt opens a font at; past it, its fonts draw boxes.
constexpr double kLargestTextPixels = 0xffff;

// How the design's own boxes land on the card: for a design that scales,
// one factor and an offset; for one that reflows, the boxes are laid out
// on the card itself (factor 1).
struct Fitting {
    double factor = 1;
    QPointF offset;
};

Fitting FittingOf(const CardDesign& design, QSizeF cardMm)
{
    Fitting fitting;
    if (design.adapt == design::Adapt::Reflow)
        return fitting;
    const QSizeF own = design.SizeMm();
    // A design with a cut rectangle is fitted to the card by it; any other
    // by its whole size.
    QRectF fitted(QPointF(0, 0), own);
    for (const Element& e : design.elements) {
        const design::Rect* rect = e.As<design::Rect>();
        if (rect && rect->cut) {
            fitted = design::ElementRectMm(design, e, own);
            break;
        }
    }
    if (fitted.isEmpty() || cardMm.isEmpty())
        return fitting;
    fitting.factor = std::min(cardMm.width() / fitted.width(), cardMm.height() / fitted.height());
    fitting.offset = QPointF(cardMm.width() / 2, cardMm.height() / 2) - fitted.center() * fitting.factor;
    return fitting;
}

QRectF BaseRect(const CardDesign& design, const Element& element, QSizeF cardMm, const Fitting& fitting)
{
    if (design.adapt == design::Adapt::Reflow)
        return design::ElementRectMm(design, element, cardMm);
    const QRectF own = design::ElementRectMm(design, element, design.SizeMm());
    return QRectF(own.topLeft() * fitting.factor + fitting.offset, own.size() * fitting.factor);
}

Qt::PenStyle PenStyleOf(design::LineStyle style)
{
    switch (style) {
    case design::LineStyle::Dotted: return Qt::DotLine;
    case design::LineStyle::Dashed: return Qt::DashLine;
    case design::LineStyle::Solid: break;
    }
    return Qt::SolidLine;
}

// A pen `points` wide at `pxPerMm` (0: one device pixel).
QPen PenOf(QRgb colour, double points, design::LineStyle style, double pxPerMm)
{
    QPen pen{QColor::fromRgba(colour)};
    pen.setWidthF(points > 0 ? points / kPointsPerInch * kMmPerInch * pxPerMm : 1.0);
    pen.setStyle(PenStyleOf(style));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// The words of a line with the spaces that end them, for wrapping.
QStringList Words(const QString& text)
{
    QStringList words;
    QString word;
    for (QChar c : text) {
        word.append(c);
        if (c == QLatin1Char(' ')) {
            words.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

// `text` cut at a grapheme boundary to the longest start that fits `width`.
QString CutToWidth(const QString& text, const QFontMetricsF& metrics, double width)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype best = 0;
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        if (metrics.horizontalAdvance(text.left(at)) > width)
            break;
        best = at;
    }
    return text.left(best).trimmed();
}

// `text` cut to fit `width` with an ellipsis in place of what is left out:
// after its last whole word when that fills at least half the room (a
// name keeps whole words), else at a grapheme (scripts without spaces).
QString CutWithEllipsis(const QString& text, const QFontMetricsF& metrics, double width)
{
    const QString ellipsis(QChar(0x2026));
    const double room = width - metrics.horizontalAdvance(ellipsis);
    if (room <= 0)
        return CutToWidth(text, metrics, width);
    const QString plain = text.trimmed();
    QString cut = CutToWidth(plain, metrics, room);
    const bool endsAWord = cut.size() < plain.size() && plain.at(cut.size()).isSpace();
    const qsizetype space = cut.lastIndexOf(QLatin1Char(' '));
    if (!endsAWord && space > 0 && metrics.horizontalAdvance(cut.left(space)) >= room / 2)
        cut = cut.left(space);
    // No dangling separator before the ellipsis: "Acme, Sales," becomes "Acme, Sales…".
    while (!cut.isEmpty() && (cut.back().isSpace() || cut.back().isPunct()) && cut.back() != QLatin1Char(')'))
        cut.chop(1);
    return cut.isEmpty() ? CutToWidth(plain, metrics, width) : cut + ellipsis;
}

// Greedy wrapping of `paragraph` into lines no wider than `width`; a word
// wider than the width stands on a line of its own.
QStringList Wrap(const QString& paragraph, const QFontMetricsF& metrics, double width)
{
    QStringList lines;
    QString line;
    for (const QString& word : Words(paragraph)) {
        const QString tried = line + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(tried.trimmed()) > width) {
            lines.append(line.trimmed());
            line = word;
        } else {
            line = tried;
        }
    }
    if (!line.trimmed().isEmpty() || lines.isEmpty())
        lines.append(line.trimmed());
    return lines;
}

constexpr int kContentAddressLines = 5;

// `rect` (millimetres on a card of `card`) drawn on by `bleed` past every
// card edge it touches.
QRectF Bled(QRectF rect, QSizeF card, double bleed)
{
    constexpr double kTouchMm = 0.01;
    if (rect.left() <= kTouchMm)
        rect.setLeft(rect.left() - bleed);
    if (rect.top() <= kTouchMm)
        rect.setTop(rect.top() - bleed);
    if (rect.right() >= card.width() - kTouchMm)
        rect.setRight(rect.right() + bleed);
    if (rect.bottom() >= card.height() - kTouchMm)
        rect.setBottom(rect.bottom() + bleed);
    return rect;
}

// The contact's picture an image shows: its field's, else none.
const QImage* FieldPicture(const design::Image& image, const card::SheetContent& content)
{
    if (content.blank)
        return nullptr;
    const QImage* picture = nullptr;
    if (image.field == QLatin1String("photo"))
        picture = &content.photo;
    else if (image.field == QLatin1String("logo"))
        picture = &content.logo;
    return picture && !picture->isNull() ? picture : nullptr;
}

// The last address line a text of `design` shows (address1 to address5,
// or postal1 to postal5); 0 when it shows none.
int AddressLinesOf(const CardDesign& design)
{
    int last = 0;
    for (const Element& e : design.elements) {
        const design::Text* text = e.As<design::Text>();
        if (!text)
            continue;
        qsizetype prefix = 0;
        if (text->field.startsWith(QLatin1String("address")))
            prefix = 7;
        else if (text->field.startsWith(QLatin1String("postal")))
            prefix = 6;
        else
            continue;
        bool isLine = false;
        const int line = QStringView(text->field).mid(prefix).toInt(&isLine);
        if (isLine && line >= 1 && line <= kContentAddressLines)
            last = std::max(last, line);
    }
    return last;
}

}  // namespace

QString FieldText(const card::SheetContent& content, const QString& field)
{
    static const QHash<QString, QString card::SheetContent::*> kMembers{
        {QStringLiteral("name"), &card::SheetContent::name},
        {QStringLiteral("organisation"), &card::SheetContent::organisation},
        {QStringLiteral("address1"), &card::SheetContent::address1},
        {QStringLiteral("address2"), &card::SheetContent::address2},
        {QStringLiteral("address3"), &card::SheetContent::address3},
        {QStringLiteral("address4"), &card::SheetContent::address4},
        {QStringLiteral("address5"), &card::SheetContent::address5},
        {QStringLiteral("email"), &card::SheetContent::email},
        {QStringLiteral("phone"), &card::SheetContent::phone},
        {QStringLiteral("web"), &card::SheetContent::web},
    };
    const auto member = kMembers.constFind(field);
    const QString value = member != kMembers.cend() ? content.*(*member) : content.fields.value(field);
    // The name line of a contact without a name holds a lone space.
    return value.trimmed().isEmpty() ? QString() : value;
}

QStringList DesignCheck::Warnings() const
{
    QStringList warnings;
    if (addressJoined)
        warnings.append(QStringLiteral("The address has more lines than the design's %1; some are joined "
                                       "with commas.")
                            .arg(designAddressLines));
    for (const DesignTextCheck& t : texts) {
        if (t.clipped)
            warnings.append(QStringLiteral("%1 \"%2\" was cut to fit the card.").arg(t.element, t.text));
    }
    for (const DesignTextCheck& t : leftOff)
        warnings.append(QStringLiteral("%1 \"%2\" does not fit on the card and is left off.").arg(t.element, t.text));
    if (!portraitCard.isEmpty())
        warnings.append(PortraitCardWarning(portraitCard));
    return warnings;
}

QString PortraitCardWarning(QSizeF cardMm)
{
    return QStringLiteral("The card is portrait (%1 x %2 mm) and the design is drawn for landscape cards: it fills "
                          "only part of the card.")
        .arg(QString::number(cardMm.width(), 'g', 4), QString::number(cardMm.height(), 'g', 4));
}

bool LandscapeDesignOnPortraitCard(const design::CardDesign& design, QSizeF cardMm)
{
    const QSizeF own = design.SizeMm();
    return own.width() > own.height() && cardMm.height() > cardMm.width();
}

// One element as laid out on one card.
struct Placed {
    const Element* element = nullptr;
    QRectF rect;    // millimetres on the card
    QString value;  // a text's value, label included, or empty
    QString label;  // the label part of `value`
    bool shown = true;
    bool wide = false;     // a text whose wide-without elements are all hidden
    bool leftOff = false;  // a text with a value the card has no room for
};

class DesignRenderer::Impl {
public:
    explicit Impl(const CardDesign& design) : m_design(design), m_addressLines(AddressLinesOf(design)) {}

    // The elements of the design laid out for `content` on `cardMm`.
    std::vector<Placed> Layout(const card::SheetContent& content, QSizeF cardMm, const DesignPaint& how,
                               Fitting* fittingOut) const;
    const QList<Element>& ElementsOf(Face face) const
    {
        return face == Face::Back ? m_design.backElements : m_design.elements;
    }
    // The font of `text` at `pixels` device pixels.
    QFont FontOf(const design::Text& text, int pixels) const;
    // Lays a text out in device pixels: its lines, the size drawn.
    DesignTextCheck FitText(const Placed& placed, QSizeF cardMm, double pxPerMm, double factor, bool mirrored,
                            int* pixelsOut) const;
    bool Mirrored(const card::SheetContent& content) const
    {
        return m_design.mirrorRtl && FieldText(content, QStringLiteral("name")).isRightToLeft();
    }

    void PaintText(QPainter& painter, const Placed& placed, QSizeF cardMm, double pxPerMm, double factor,
                   bool mirrored) const;
    void PaintImage(QPainter& painter, const Placed& placed, const card::SheetContent& content, double pxPerMm,
                    const DesignPaint& how);
    void PaintQr(QPainter& painter, const Placed& placed, const card::SheetContent& content, double pxPerMm);

    const CardDesign& m_design;
    const int m_addressLines;  // AddressLines()
    // The last picture each image element scaled: its source, size and
    // the result.
    struct Scaled {
        qint64 key = 0;
        QSize size;
        QImage picture;
    };
    QHash<const Element*, Scaled> m_scaled;
    // The SVG drawings of the design's fixed pictures, parsed once.
    QHash<const design::Picture*, std::shared_ptr<QSvgRenderer>> m_svgs;
    // The fonts of the texts by size (FontOf); at most kMostFonts.
    static constexpr qsizetype kMostFonts = 4096;
    mutable QHash<std::pair<const design::Text*, int>, QFont> m_fonts;
    // The last QR code encoded.
    QByteArray m_qrData;
    std::optional<QrSymbol> m_qr;
};

std::vector<Placed> DesignRenderer::Impl::Layout(const card::SheetContent& content, QSizeF cardMm,
                                                 const DesignPaint& how, Fitting* fittingOut) const
{
    const Fitting fitting = FittingOf(m_design, cardMm);
    if (fittingOut)
        *fittingOut = fitting;
    const bool mirrored = Mirrored(content);
    const QList<Element>& elements = ElementsOf(how.face);
    std::vector<Placed> placed;
    placed.reserve(static_cast<size_t>(elements.size()));
    QHash<QString, size_t> byId;
    for (const Element& e : elements) {
        Placed p;
        p.element = &e;
        p.rect = BaseRect(m_design, e, cardMm, fitting);
        if (mirrored)
            p.rect.moveLeft(cardMm.width() - p.rect.right());
        if ((e.show == design::Show::Blank && !content.blank) || (e.show == design::Show::Contact && content.blank))
            p.shown = false;
        if (const design::Text* text = e.As<design::Text>()) {
            QString value;
            if (!text->field.isEmpty())
                value = content.blank ? text->sample : FieldText(content, text->field);
            else
                value = text->text;
            if (!value.isEmpty() && !text->label.isEmpty() && !text->field.isEmpty()) {
                p.label = text->label;
                value = text->label + value;
            }
            p.value = value;
            if (value.isEmpty())
                p.shown = false;
        } else if (const design::Image* image = e.As<design::Image>()) {
            // The contact's picture, else the fixed one.
            if (!FieldPicture(*image, content) && !image->picture)
                p.shown = false;
        } else if (const design::Qr* qr = e.As<design::Qr>()) {
            if (content.blank || content.code.isEmpty() || (qr->optional && !how.frontQr))
                p.shown = false;
        }
        if (!e.id.isEmpty())
            byId.insert(e.id, placed.size());
        placed.push_back(p);
    }
    // Texts beside elements that do not show take the room they leave.
    for (Placed& p : placed) {
        const design::Text* text = p.element->As<design::Text>();
        if (!text || text->wideWithout.isEmpty())
            continue;
        p.wide = std::none_of(text->wideWithout.cbegin(), text->wideWithout.cend(), [&](const QString& id) {
            const auto at = byId.constFind(id);
            return at != byId.cend() && placed[*at].shown;
        });
    }
    // Empty texts close their gaps, in file order: what they name moves up
    // by the distance from the empty text's top to the highest of them.
    for (const Placed& p : placed) {
        const design::Text* text = p.element->As<design::Text>();
        if (p.shown || !text || text->closeGap.isEmpty())
            continue;
        double highest = std::numeric_limits<double>::max();
        for (const QString& id : text->closeGap) {
            if (const auto at = byId.constFind(id); at != byId.cend())
                highest = std::min(highest, placed[*at].rect.top());
        }
        if (highest == std::numeric_limits<double>::max())
            continue;
        const double distance = highest - p.rect.top();
        if (distance <= 0)
            continue;
        for (const QString& id : text->closeGap) {
            if (const auto at = byId.constFind(id); at != byId.cend())
                placed[*at].rect.translate(0, -distance);
        }
    }
    // A text the card has no room for (its box reaches past the safe area,
    // as on a card smaller than the design was drawn for) is left off
    // rather than painted over the card's edge or the next card.
    const double safe = m_design.SafeAreaMm() * fitting.factor;
    const QRectF room = QRectF(QPointF(0, 0), cardMm).adjusted(safe, safe, -safe, -safe);
    constexpr double kSlackMm = 1e-6;
    for (Placed& p : placed) {
        if (!p.shown || !p.element->As<design::Text>())
            continue;
        if (p.rect.bottom() > room.bottom() + kSlackMm || p.rect.top() < room.top() - kSlackMm
            || p.rect.left() > room.right() + kSlackMm || p.rect.right() < room.left() - kSlackMm) {
            p.shown = false;
            p.leftOff = true;
        }
    }
    return placed;
}

QFont DesignRenderer::Impl::FontOf(const design::Text& text, int pixels) const
{
    // A font made once per text and size: copies share what Qt resolved
    // for it (the font engines of its families), which a new QFont would
    // look up again, on every card.
    const auto key = std::pair(&text, pixels);
    if (const auto known = m_fonts.constFind(key); known != m_fonts.cend())
        return *known;
    if (m_fonts.size() > kMostFonts)
        m_fonts.clear();
    QFont font;
    QStringList families;
    for (const QString& family : text.families) {
        if (family == QLatin1String("sans-serif"))
            font.setStyleHint(QFont::SansSerif);
        else if (family == QLatin1String("serif"))
            font.setStyleHint(QFont::Serif);
        else if (family == QLatin1String("monospace"))
            font.setStyleHint(QFont::Monospace);
        else
            families.append(family);
    }
    families.append(card::ScriptFallbackFamilies());
    font.setFamilies(families);
    font.setPixelSize(std::max(1, pixels));
    font.setBold(text.bold);
    font.setItalic(text.italic);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    m_fonts.insert(key, font);
    return font;
}

namespace {

// Left, right or centre, for a text of `direction` on a card that may be
// mirrored.
Qt::Alignment HorizontalOf(Align align, bool rightToLeft, bool mirrored)
{
    switch (align) {
    case Align::Centre: return Qt::AlignHCenter;
    case Align::Left: return mirrored ? Qt::AlignRight : Qt::AlignLeft;
    case Align::Right: return mirrored ? Qt::AlignLeft : Qt::AlignRight;
    // On a mirrored card every line starts at the right, as the card reads;
    // elsewhere a line starts where its own text does.
    case Align::Start: return rightToLeft || mirrored ? Qt::AlignRight : Qt::AlignLeft;
    case Align::End: return rightToLeft || mirrored ? Qt::AlignLeft : Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

}  // namespace

DesignTextCheck DesignRenderer::Impl::FitText(const Placed& placed, QSizeF cardMm, double pxPerMm, double factor,
                                              bool mirrored, int* pixelsOut) const
{
    const design::Text& text = *placed.element->As<design::Text>();
    DesignTextCheck check;
    check.id = placed.element->id;
    check.element = placed.element->Describe();
    check.text = placed.value;
    check.designPoints = text.points;
    const double pxPerPoint = kMmPerInch / kPointsPerInch * pxPerMm;
    // No font is opened past kLargestTextPixels: a design scaled onto a
    // far larger card (or a card of a millionth of a millimetre) would
    // otherwise search sizes without end.
    const int full =
        static_cast<int>(std::clamp(std::round(text.points * factor * pxPerPoint), 1.0, kLargestTextPixels));
    const int floor = std::max(1, static_cast<int>(std::ceil(full * text.fit.shrinkPercent / 100.0)));

    // The room: the box, or with room="card" from the box's start edge on
    // to the safe area's far edge.
    const double safe = m_design.SafeAreaMm() * factor;
    const Qt::Alignment horizontal = HorizontalOf(text.align, placed.value.isRightToLeft(), mirrored);
    double width = placed.rect.width();
    if (text.fit.room == design::Room::Card || placed.wide) {
        width = horizontal == Qt::AlignRight ? placed.rect.right() - safe : cardMm.width() - safe - placed.rect.left();
        width = std::max(width, placed.rect.width());
    }
    const double widthPx = width * pxPerMm;
    const QStringList paragraphs = placed.value.split(QLatin1Char('\n'));

    // The width of the widest paragraph at `pixels`.
    const auto widest = [&](int pixels) {
        const QFontMetricsF metrics(FontOf(text, pixels));
        double most = 0;
        for (const QString& paragraph : paragraphs)
            most = std::max(most, metrics.horizontalAdvance(paragraph));
        return most;
    };
    const auto oneLine = [&](int pixels) { return widest(pixels) <= widthPx; };
    const auto wrapped = [&](int pixels, QStringList* lines) {
        const QFontMetricsF metrics(FontOf(text, pixels));
        QStringList all;
        int extra = 0;
        for (const QString& paragraph : paragraphs) {
            const QStringList some = Wrap(paragraph, metrics, widthPx);
            extra += static_cast<int>(some.size()) - 1;
            all.append(some);
        }
        if (lines)
            *lines = all;
        if (extra > text.fit.lines - 1)
            return false;
        for (const QString& line : all) {
            if (metrics.horizontalAdvance(line) > widthPx)
                return false;
        }
        return true;
    };

    int pixels = full;
    // The largest size on one line. Sizes fit from some size down, and a
    // text's width grows about in proportion to its size: the search starts
    // at the size that proportion gives and steps from there (hinting moves
    // the answer a pixel or two at most).
    const double fullWidth = widest(full);
    // From there the steps double until the answer is bracketed, then halve:
    // a pixel or two of steps as a rule, and few however far off it is.
    int fits = 0;  // the largest size known to fit on one line; 0: none
    if (fullWidth <= widthPx) {
        fits = full;
    } else if (floor < full) {
        const int start = std::clamp(static_cast<int>(full * widthPx / fullWidth), floor, full - 1);
        int low = floor - 1;  // fits (or is below the floor)
        int high = full;      // does not fit
        if (oneLine(start)) {
            low = start;
            for (int step = 1; low + step < high; step *= 2) {
                if (!oneLine(low + step)) {
                    high = low + step;
                    break;
                }
                low += step;
            }
        } else {
            high = start;
            for (int step = 1; high - step > low; step *= 2) {
                if (oneLine(high - step)) {
                    low = high - step;
                    break;
                }
                high -= step;
            }
        }
        while (high - low > 1) {
            const int middle = low + (high - low) / 2;
            (oneLine(middle) ? low : high) = middle;
        }
        fits = low >= floor ? low : 0;
    }
    if (fits > 0) {
        pixels = fits;
        check.lines = paragraphs;
    } else {
        bool done = false;
        if (text.fit.lines > 1) {
            for (int size = full; size >= floor && !done; --size) {
                QStringList lines;
                if (wrapped(size, &lines)) {
                    pixels = size;
                    check.lines = lines;
                    check.wrapped = true;
                    done = true;
                }
            }
        }
        if (!done) {
            // The smallest size: wrapped as far as allowed, then cut.
            pixels = floor;
            const QFontMetricsF metrics(FontOf(text, pixels));
            QStringList lines;
            wrapped(pixels, &lines);
            const int allowed = text.fit.lines + static_cast<int>(paragraphs.size()) - 1;
            if (lines.size() > allowed) {
                // What is left over joins the last line allowed, to be cut.
                const QStringList rest = lines.mid(allowed - 1);
                lines = lines.mid(0, allowed - 1);
                lines.append(rest.join(QLatin1Char(' ')));
            }
            for (QString& line : lines) {
                if (metrics.horizontalAdvance(line) > widthPx)
                    line = CutWithEllipsis(line, metrics, widthPx);
            }
            check.wrapped = lines.size() > paragraphs.size();
            check.lines = lines;
            check.clipped = true;
        }
    }
    check.points = pixels / pxPerPoint / factor;
    check.shrunk = pixels < full;
    if (pixelsOut)
        *pixelsOut = pixels;
    return check;
}

void DesignRenderer::Impl::PaintText(QPainter& painter, const Placed& placed, QSizeF cardMm, double pxPerMm,
                                     double factor, bool mirrored) const
{
    const design::Text& text = *placed.element->As<design::Text>();
    int pixels = 0;
    const DesignTextCheck check = FitText(placed, cardMm, pxPerMm, factor, mirrored, &pixels);
    const QFont font = FontOf(text, pixels);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    const QRectF box(placed.rect.topLeft() * pxPerMm, placed.rect.size() * pxPerMm);
    // The first line sits in the middle of the box's height; the others
    // follow at the font's line spacing.
    const double firstBaseline = box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
    const bool rightToLeft = placed.value.isRightToLeft();
    const Qt::Alignment horizontal = HorizontalOf(text.align, rightToLeft, mirrored);
    const QColor colour = QColor::fromRgba(text.colour);
    const QColor labelColour = QColor::fromRgba(text.labelColour.value_or(text.colour));
    for (qsizetype i = 0; i < check.lines.size(); ++i) {
        const QString& line = check.lines[i];
        const double width = metrics.horizontalAdvance(line);
        double x = box.left();
        if (horizontal == Qt::AlignRight)
            x = box.right() - width;
        else if (horizontal == Qt::AlignHCenter)
            x = box.left() + (box.width() - width) / 2;
        const int baseline = static_cast<int>(std::lround(firstBaseline + i * metrics.lineSpacing()));
        // A label in a colour of its own starts the first line.
        if (i == 0 && !placed.label.isEmpty() && labelColour != colour && line.startsWith(placed.label)) {
            const QString rest = line.mid(placed.label.size());
            const double labelWidth = metrics.horizontalAdvance(placed.label);
            const double restWidth = metrics.horizontalAdvance(rest);
            double labelX = x;
            double restX = x + labelWidth;
            if (rightToLeft) {
                restX = x;
                labelX = x + restWidth;
            }
            painter.setPen(labelColour);
            output::DrawTextLine(painter, QPoint(static_cast<int>(std::lround(labelX)), baseline), placed.label);
            painter.setPen(colour);
            output::DrawTextLine(painter, QPoint(static_cast<int>(std::lround(restX)), baseline), rest);
            continue;
        }
        painter.setPen(colour);
        output::DrawTextLine(painter, QPoint(static_cast<int>(std::lround(x)), baseline), line);
    }
}

void DesignRenderer::Impl::PaintImage(QPainter& painter, const Placed& placed, const card::SheetContent& content,
                                      double pxPerMm, const DesignPaint& how)
{
    const design::Image& image = *placed.element->As<design::Image>();
    const QImage* fieldPicture = FieldPicture(image, content);
    const design::Picture* fixed = fieldPicture ? nullptr : image.picture.get();
    const QRectF box(placed.rect.topLeft() * pxPerMm, placed.rect.size() * pxPerMm);
    if (box.isEmpty() || (!fieldPicture && !fixed))
        return;
    // A logo is shown whole: cutting off a wide logo's ends loses its name.
    const bool cover = image.fit == design::ImageFit::Cover && image.field != QLatin1String("logo");
    const Qt::AspectRatioMode mode = cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio;
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    if (fixed && fixed->IsSvg()) {
        // Drawn as the drawing's own lines and shapes: PDF output keeps it
        // vector.
        std::shared_ptr<QSvgRenderer>& svg = m_svgs[fixed];
        if (!svg)
            svg = std::make_shared<QSvgRenderer>(fixed->svg);
        const QSizeF drawn = fixed->size.scaled(box.size(), mode);
        svg->setAspectRatioMode(Qt::IgnoreAspectRatio);
        svg->render(&painter, QRectF(box.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn));
        painter.restore();
        return;
    }
    const QImage& source = fieldPicture ? *fieldPicture : fixed->raster;
    // The picture is prepared once at the resolution it is printed at, at
    // most pictureDpi, so that a PDF holds no more pixels than print shows.
    const double pictureScale = std::min(1.0, how.pictureDpi / kMmPerInch / pxPerMm);
    const QSizeF boxPixels = box.size() * pictureScale;
    QSizeF drawn = QSizeF(source.size()).scaled(boxPixels, mode);
    const QSize target(std::max(1, static_cast<int>(std::lround(drawn.width()))),
                       std::max(1, static_cast<int>(std::lround(drawn.height()))));
    Scaled& scaled = m_scaled[placed.element];
    if (scaled.picture.isNull() || scaled.key != source.cacheKey() || scaled.size != target) {
        scaled.picture =
            source.size() == target ? source : source.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled.key = source.cacheKey();
        scaled.size = target;
    }
    const QSizeF drawnBox = QSizeF(target) / pictureScale;
    const QRectF where(box.center() - QPointF(drawnBox.width() / 2, drawnBox.height() / 2), drawnBox);
    painter.drawImage(where, scaled.picture);
    painter.restore();
}

void DesignRenderer::Impl::PaintQr(QPainter& painter, const Placed& placed, const card::SheetContent& content,
                                   double pxPerMm)
{
    const design::Qr& qr = *placed.element->As<design::Qr>();
    if (content.code != m_qrData || (!m_qr && m_qrData.isEmpty())) {
        m_qrData = content.code;
        m_qr = EncodeQr(content.code);
    }
    if (!m_qr)
        return;
    const QRectF box(placed.rect.topLeft() * pxPerMm, placed.rect.size() * pxPerMm);
    const QRectF square = QrSquare(box, m_qr->size);
    const double quiet = square.width() / m_qr->size * kQrQuietModules;
    painter.fillRect(square.adjusted(-quiet, -quiet, quiet, quiet), QColor::fromRgba(qr.background));
    page::PaintQr(painter, *m_qr, square, QColor::fromRgba(qr.colour));
}

DesignRenderer::DesignRenderer(std::shared_ptr<const CardDesign> design)
    : m_design(std::move(design)), m_impl(std::make_unique<Impl>(*m_design))
{
    card::EnsureCardFonts();
}

DesignRenderer::~DesignRenderer() = default;

void DesignRenderer::Paint(QPainter& painter, const QRectF& cardMm, const card::SheetContent& content,
                           const DesignPaint& how)
{
    const QRectF device = painter.worldTransform().mapRect(cardMm);
    if (cardMm.isEmpty() || device.isEmpty())
        return;
    const double pxPerMm = device.width() / cardMm.width();
    Fitting fitting;
    const std::vector<Placed> placed = m_impl->Layout(content, cardMm.size(), how, &fitting);
    const bool mirrored = m_impl->Mirrored(content);

    const double bleed = std::max(0.0, how.bleedMm) * pxPerMm;
    painter.save();
    painter.setWorldTransform(QTransform::fromTranslate(device.left(), device.top()));
    painter.setClipRect(QRectF(QPointF(0, 0), device.size()).adjusted(-bleed, -bleed, bleed, bleed),
                        Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (Placed p : placed) {
        if (!p.shown)
            continue;
        const Element& e = *p.element;
        if (e.bleed && how.bleedMm > 0)
            p.rect = Bled(p.rect, cardMm.size(), how.bleedMm);
        const QRectF box(p.rect.topLeft() * pxPerMm, p.rect.size() * pxPerMm);
        if (e.As<design::Text>()) {
            m_impl->PaintText(painter, p, cardMm.size(), pxPerMm, fitting.factor, mirrored);
        } else if (e.As<design::Image>()) {
            m_impl->PaintImage(painter, p, content, pxPerMm, how);
        } else if (e.As<design::Qr>()) {
            m_impl->PaintQr(painter, p, content, pxPerMm);
        } else if (const design::Rect* rect = e.As<design::Rect>()) {
            if (rect->fill)
                painter.fillRect(box, QColor::fromRgba(*rect->fill));
            if (rect->border && (!rect->cut || how.outline)) {
                const QPen pen = PenOf(*rect->border, rect->borderWidth, rect->borderStyle, pxPerMm);
                const double inset = pen.widthF() / 2;
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(box.adjusted(inset, inset, -inset, -inset));
            }
        } else if (const design::Line* line = e.As<design::Line>()) {
            painter.setPen(PenOf(line->colour, line->thickness, line->style, pxPerMm));
            if (box.width() >= box.height())
                painter.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
            else
                painter.drawLine(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.bottom()));
        } else if (const design::Gradient* gradient = e.As<design::Gradient>()) {
            const double radians = gradient->angle * M_PI / 180.0;
            const QPointF direction(std::cos(radians), -std::sin(radians));
            const double reach = (std::abs(box.width() * direction.x()) + std::abs(box.height() * direction.y())) / 2;
            QLinearGradient fill(box.center() - direction * reach, box.center() + direction * reach);
            fill.setColorAt(0, QColor::fromRgba(mirrored ? gradient->to : gradient->from));
            fill.setColorAt(1, QColor::fromRgba(mirrored ? gradient->from : gradient->to));
            painter.fillRect(box, fill);
        }
    }
    painter.restore();
}

DesignCheck DesignRenderer::Check(const card::SheetContent& content, QSizeF cardMm, int dpi, const DesignPaint& how)
{
    DesignCheck check;
    check.designAddressLines = m_impl->m_addressLines;
    // Placed for fewer lines than the classic card's (PlaceContactForDesign):
    // the joining is this design's doing, and said here.
    check.addressJoined = !content.blank && content.addressJoined && check.designAddressLines > 0
                          && check.designAddressLines < kContentAddressLines;
    Fitting fitting;
    const std::vector<Placed> placed = m_impl->Layout(content, cardMm, how, &fitting);
    const bool mirrored = m_impl->Mirrored(content);
    const double pxPerMm = dpi / kMmPerInch;
    for (const Placed& p : placed) {
        if (p.shown && p.element->As<design::Text>())
            check.texts.append(m_impl->FitText(p, cardMm, pxPerMm, fitting.factor, mirrored, nullptr));
        if (p.leftOff && !content.blank) {
            DesignTextCheck leftOff;
            leftOff.id = p.element->id;
            leftOff.element = p.element->Describe();
            leftOff.text = p.value;
            leftOff.lines = QStringList{p.value};
            leftOff.designPoints = p.element->As<design::Text>()->points;
            check.leftOff.append(leftOff);
        }
    }
    if (LandscapeDesignOnPortraitCard(*m_design, cardMm))
        check.portraitCard = cardMm;
    return check;
}

QImage DesignRenderer::RenderCard(const card::SheetContent& content, QSizeF cardMm, int dpi, const DesignPaint& how)
{
    const double pxPerMm = dpi / kMmPerInch;
    QImage image(static_cast<int>(std::lround(cardMm.width() * pxPerMm)),
                 static_cast<int>(std::lround(cardMm.height() * pxPerMm)), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    const int dotsPerMetre = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(pxPerMm, pxPerMm);
    Paint(painter, QRectF(QPointF(0, 0), cardMm), content, how);
    return image;
}

int DesignRenderer::AddressLines() const
{
    return m_impl->m_addressLines;
}

std::optional<QRectF> DesignRenderer::ElementRect(const Element& element, const card::SheetContent& content,
                                                  QSizeF cardMm, Face face) const
{
    DesignPaint how;
    how.frontQr = true;
    how.face = face;
    for (const Placed& p : m_impl->Layout(content, cardMm, how, nullptr)) {
        if (p.element == &element)
            return p.shown ? std::optional<QRectF>(p.rect) : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace page
