/*
 * Converts a card design's lengths to millimetres and places its elements on a card. Lengths are
 * either a value in the design's unit (twip, point, inch or millimetre) or a percentage of the
 * axis extent. Each element box is resolved per axis from two of start, size and end. In Reflow
 * mode boxes resolve against the real card; otherwise they resolve against the design's own size,
 * then are scaled uniformly and centred. ElementsOutsideSafeArea uses that placement to list front
 * and back elements crossing the safe margin.
 */
#include "design/CardDesign.h"

#include <algorithm>
#include <utility>

namespace design {
namespace {

constexpr double kMmPerInch = 25.4;
// Rounding slack when comparing millimetres worked out from other units.
constexpr double kSlackMm = 1e-6;

// A percentage is of the axis extent: 50% on an 85 mm axis gives 42.5 mm.
double ToMm(const Length& length, double extentMm, double unitMm)
{
    return length.percent ? length.value / 100.0 * extentMm : length.value * unitMm;
}

// The start and size of `span` on an axis `extentMm` long.
std::pair<double, double> Resolve(const Span& span, double extentMm, double unitMm)
{
    // Start with size wins, then size with end measured back from the far edge (extent 85, end 5,
    // size 20 gives start 60); otherwise the size is what start and end leave, an absent length
    // counting as zero.
    const auto mm = [&](const std::optional<Length>& length) { return length ? ToMm(*length, extentMm, unitMm) : 0.0; };
    if (span.start && span.size)
        return {mm(span.start), mm(span.size)};
    if (span.size && span.end)
        return {extentMm - mm(span.end) - mm(span.size), mm(span.size)};
    return {mm(span.start), extentMm - mm(span.start) - mm(span.end)};
}

QRectF Resolve(const Box& box, QSizeF extentMm, double unitMm)
{
    const auto [left, width] = Resolve(box.x, extentMm.width(), unitMm);
    const auto [top, height] = Resolve(box.y, extentMm.height(), unitMm);
    return QRectF(left, top, width, height);
}

}  // namespace

double MillimetresPer(Unit unit)
{
    switch (unit) {
    // 1440 twips to the inch, so one twip is about 0.0176 mm.
    case Unit::Twip: return kMmPerInch / 1440.0;
    case Unit::Point: return kMmPerInch / 72.0;
    case Unit::Inch: return kMmPerInch;
    case Unit::Millimetre: break;
    }
    return 1.0;
}

QString Element::Tag() const
{
    // Indexed by the alternative `what` holds, so the order follows that variant's alternatives.
    static const char* const kTags[] = {"text", "image", "line", "rect", "gradient", "qr"};
    return QString::fromLatin1(kTags[what.index()]);
}

QString Element::Describe() const
{
    const QString tag = id.isEmpty() ? QStringLiteral("<%1>").arg(Tag())
                                     : QStringLiteral("<%1 id=\"%2\">").arg(Tag(), id);
    return QStringLiteral("%1 (line %2)").arg(tag).arg(line);
}

QSizeF CardDesign::SizeMm() const
{
    const double mm = MillimetresPer(unit);
    return QSizeF(width * mm, height * mm);
}

double CardDesign::SafeAreaMm() const
{
    return safeArea * MillimetresPer(unit);
}

const Element* CardDesign::Find(const QString& id) const
{
    if (id.isEmpty())
        return nullptr;
    for (const Element& e : elements) {
        if (e.id == id)
            return &e;
    }
    return nullptr;
}

QRectF ElementRectMm(const CardDesign& design, const Element& element, QSizeF cardMm)
{
    const double unitMm = MillimetresPer(design.unit);
    if (design.adapt == Adapt::Reflow)
        return Resolve(element.box, cardMm, unitMm);
    const QSizeF own = design.SizeMm();
    const QRectF r = Resolve(element.box, own, unitMm);
    if (own.isEmpty() || cardMm.isEmpty())
        return r;
    // The smaller ratio keeps proportions and fits both axes: an 85×55 design on a 90×55 card gets
    // k = 1 and a 2.5 mm offset on each side.
    const double k = std::min(cardMm.width() / own.width(), cardMm.height() / own.height());
    const QPointF offset((cardMm.width() - own.width() * k) / 2, (cardMm.height() - own.height() * k) / 2);
    return QRectF(r.left() * k + offset.x(), r.top() * k + offset.y(), r.width() * k, r.height() * k);
}

QStringList ElementsOutsideSafeArea(const CardDesign& design, QSizeF cardMm)
{
    QStringList outside;
    // Back elements are checked against the same card and margin as the front.
    QList<Element> both = design.elements;
    both.append(design.backElements);
    for (const Element& e : std::as_const(both)) {
        const Rect* rect = e.As<Rect>();
        // A cut rectangle and what bleeds may reach the edge.
        const double safe = (rect && rect->cut) || e.bleed ? 0.0 : design.SafeAreaMm();
        // Edges compared one by one: a line's box may be empty.
        const QRectF r = ElementRectMm(design, e, cardMm);
        // The slack keeps rounding from flagging an element that sits exactly on the margin; a
        // negative width or height also counts as outside.
        if (r.left() < safe - kSlackMm || r.top() < safe - kSlackMm
            || r.left() + r.width() > cardMm.width() - safe + kSlackMm
            || r.top() + r.height() > cardMm.height() - safe + kSlackMm || r.width() < 0 || r.height() < 0)
            outside.append(e.Describe());
    }
    return outside;
}

}  // namespace design
