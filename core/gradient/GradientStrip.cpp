/*
 * Keeps the strip's seven properties and its size, tells the optional handlers about changes,
 * moves the properties to and from a property bag with defaults, and paints the strip. Setters
 * store the value, then notify by key name, and for the gradient fields then ask for a redraw.
 * Paint fills the white face, runs a fresh GradientEngine over a PainterSurface lying one pixel
 * higher and clipped to its overlap with the strip, then draws the caption clipped the same way.
 * Painting reads the properties but changes no member.
 */
#include "gradient/GradientStrip.h"

#include "gradient/GradientEngine.h"
#include "gradient/PainterSurface.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <limits>

namespace gradient {
namespace {

constexpr QLatin1String kColor1Key("Color1");
constexpr QLatin1String kColor2Key("Color2");
constexpr QLatin1String kAngleKey("Angle");
constexpr QLatin1String kAlignmentKey("Alignment");
constexpr QLatin1String kCaptionKey("Caption");
constexpr QLatin1String kFontKey("Font");
constexpr QLatin1String kForeColorKey("ForeColor");

// A colour from the bag: any integer from -2^31 to 2^32 - 1 (so a system
// colour may be stored either way round), else the default.
qint32 ReadColour(const PropertyBag& bag, const QString& key, qint32 defaultValue)
{
    bool ok = false;
    const qint64 value = bag.ReadProperty(key, defaultValue).toLongLong(&ok);
    if (!ok || value < std::numeric_limits<qint32>::min() || value > qint64(std::numeric_limits<quint32>::max()))
        return defaultValue;
    // The cast keeps all 32 bits, so 2147483653 (2^31 + 5) is read as the same value as
    // SystemColour(5).
    return qint32(quint32(value));
}

qint16 ReadShort(const PropertyBag& bag, const QString& key, qint16 defaultValue)
{
    bool ok = false;
    const qint64 value = bag.ReadProperty(key, defaultValue).toLongLong(&ok);
    // An out-of-range value takes the default rather than being truncated: 40000 gives the
    // default, not its low 16 bits.
    if (!ok || value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        return defaultValue;
    return qint16(value);
}

bool IsAlignment(qint16 value)
{
    return value == GradientStrip::kLeftJustify || value == GradientStrip::kRightJustify
        || value == GradientStrip::kCenter;
}

Qt::Alignment ToQtAlignment(qint16 alignment)
{
    switch (alignment) {
    case GradientStrip::kRightJustify:
        return Qt::AlignRight;
    case GradientStrip::kCenter:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

// The gradient surface: as large as the strip, one pixel higher up.
QRect SurfaceRect(const QRect& stripRect)
{
    return stripRect.translated(0, -1);
}

}  // namespace

const QStringList& GradientStrip::PropertyKeys()
{
    static const QStringList keys{QString(kColor1Key), QString(kColor2Key), QString(kAngleKey),
                                  QString(kAlignmentKey), QString(kCaptionKey), QString(kFontKey),
                                  QString(kForeColorKey)};
    return keys;
}

GradientStrip::GradientStrip() = default;

GradientStrip::GradientStrip(const QFont& containerFont) : m_font(containerFont) {}

void GradientStrip::Notify(const QString& name) const
{
    // Either handler may be unset; an empty std::function throws when called, so each call is
    // guarded.
    if (m_propertyChanged)
        m_propertyChanged(name);
}

void GradientStrip::Redraw() const
{
    if (m_redraw)
        m_redraw();
}

void GradientStrip::SetColor1(qint32 colour)
{
    m_colour1 = colour;
    Notify(kColor1Key);
    Redraw();
}

void GradientStrip::SetColor2(qint32 colour)
{
    m_colour2 = colour;
    Notify(kColor2Key);
    Redraw();
}

void GradientStrip::SetAngle(qint16 degrees)
{
    m_angle = degrees;
    Notify(kAngleKey);
    Redraw();
}

bool GradientStrip::SetAlignment(qint16 alignment)
{
    // An invalid value is rejected before anything is stored, so nothing is notified.
    if (!IsAlignment(alignment))
        return false;
    m_alignment = alignment;
    Notify(kAlignmentKey);
    return true;
}

void GradientStrip::SetCaption(const QString& caption)
{
    m_caption = caption;
    Notify(kCaptionKey);
}

void GradientStrip::SetFont(const QFont& font)
{
    m_font = font;
    Notify(kFontKey);
}

void GradientStrip::SetForeColor(qint32 colour)
{
    m_foreColour = colour;
    Notify(kForeColorKey);
}

void GradientStrip::InitProperties()
{
    m_colour1 = kDefaultColor1;
    m_colour2 = kDefaultColor2;
    m_angle = kDefaultAngle;
}

void GradientStrip::ReadProperties(const PropertyBag& bag, const QFont& containerFont)
{
    m_colour1 = ReadColour(bag, kColor1Key, kDefaultColor1);
    m_colour2 = ReadColour(bag, kColor2Key, kDefaultColor2);
    m_angle = ReadShort(bag, kAngleKey, kDefaultAngle);
    const qint16 alignment = ReadShort(bag, kAlignmentKey, kDefaultAlignment);
    // A value that fits 16 bits but is none of the three alignments, such as 5, also becomes
    // left-justified.
    m_alignment = IsAlignment(alignment) ? alignment : kDefaultAlignment;
    m_caption = bag.ReadProperty(kCaptionKey, QString()).toString();
    const QVariant font = bag.ReadProperty(kFontKey, containerFont);
    // A font entry that cannot be turned into a QFont falls back to the container's font.
    m_font = font.canConvert<QFont>() ? font.value<QFont>() : containerFont;
    m_foreColour = ReadColour(bag, kForeColorKey, kDefaultForeColour);
}

void GradientStrip::WriteProperties(PropertyBag& bag, const QFont& containerFont) const
{
    bag.WriteProperty(kColor1Key, m_colour1, kDefaultColor1);
    bag.WriteProperty(kColor2Key, m_colour2, kDefaultColor2);
    bag.WriteProperty(kAngleKey, int(m_angle), int(kDefaultAngle));
    bag.WriteProperty(kAlignmentKey, int(m_alignment), int(kDefaultAlignment));
    bag.WriteProperty(kCaptionKey, m_caption, QString());
    bag.WriteProperty(kFontKey, QVariant::fromValue(m_font), QVariant::fromValue(containerFont));
    bag.WriteProperty(kForeColorKey, m_foreColour, kDefaultForeColour);
}

void GradientStrip::Resize(int widthTwips, int heightTwips, int dpi)
{
    m_widthTwips = widthTwips;
    m_heightTwips = heightTwips;
    // Checked at the given dpi: 20 twips at 96 dpi is 20 * 96 / 1440 = 1.33, rounded to 1, so the
    // height becomes 30 twips (2 px).
    if (HeightInPixels(dpi) < 2)
        m_heightTwips = kMinimumHeightTwips;
    Redraw();
}

int GradientStrip::WidthInPixels(int dpi) const
{
    return display::TwipsToPixels(m_widthTwips, dpi);
}

int GradientStrip::HeightInPixels(int dpi) const
{
    return display::TwipsToPixels(m_heightTwips, dpi);
}

QRect GradientStrip::CaptionRect(const QRect& stripRect, const QPaintDevice* device) const
{
    const QFontMetrics metrics = device ? QFontMetrics(m_font, device) : QFontMetrics(m_font);
    const QRect surface = SurfaceRect(stripRect);
    const int height = metrics.height();
    // Centres the text box on the surface, not the strip: a 20 px surface and a 15 px font give
    // 2.5, rounded half to even to 2; a font taller than the surface gives a negative offset.
    const int top = int(std::nearbyint((surface.height() - height) / 2.0));
    return QRect(surface.left() + kCaptionLeft, surface.top() + top, metrics.horizontalAdvance(m_caption), height);
}

void GradientStrip::Paint(QPainter& painter, const QRect& stripRect) const
{
    // An empty rectangle paints nothing at all, not even the face.
    if (stripRect.isEmpty())
        return;
    const QRect surface = SurfaceRect(stripRect);
    // For a strip at (0, 0, 100, 20) the surface is (0, -1, 100, 20) and the overlap (0, 0, 100,
    // 19), so row 19 keeps the face colour.
    const QRect shown = surface & stripRect;

    // The strip's face is white, and so is the surface's background (the
    // system window colour): pixels no line reaches stay white.
    painter.fillRect(stripRect, display::ToQColor(display::SystemColour(display::kColourWindow)));

    {
        // A new engine per call leaves the strip's stored colours untranslated; the engine
        // resolves system colours at this moment.
        GradientEngine engine;
        engine.SetColor1(m_colour1);
        engine.SetColor2(m_colour2);
        engine.SetAngle(float(m_angle));
        PainterSurface target(painter, surface, shown);
        engine.Draw(target);
    }

    if (!m_caption.isEmpty() && !shown.isEmpty()) {
        // Saving and restoring keep the clip, font and pen from leaking into the caller's painter
        // state.
        painter.save();
        painter.setClipRect(shown, Qt::IntersectClip);
        painter.setFont(m_font);
        painter.setPen(display::ToQColor(m_foreColour));
        // AlignTop because CaptionRect already centres the box vertically; TextSingleLine keeps
        // line breaks in the caption from wrapping it.
        painter.drawText(CaptionRect(stripRect, painter.device()),
                         int(ToQtAlignment(m_alignment) | Qt::AlignTop | Qt::TextSingleLine), m_caption);
        painter.restore();
    }
}

}  // namespace gradient
