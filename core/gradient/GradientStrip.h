#pragma once

#include "gradient/PropertyBag.h"
#include "display/SystemColours.h"
#include "display/Units.h"

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;
class QPaintDevice;

namespace gradient {

// A thin decorative strip painted with a two-colour gradient, with an
// optional one-line caption over its left end.
//
// Colours use the 32-bit encoding red + 256 * green + 65536 * blue; a value
// with the top bit set names a system colour (translated when painted).
//
// Layout: the gradient surface is frameless, as wide and as high as the
// strip, and lies one pixel above it; it shows only where it overlaps the
// strip, so the strip's last row shows the strip's white face. The caption
// sits 3 pixels from the surface's left edge, centred vertically on it,
// sized to its text.
//
// Setting Color1, Color2 or Angle notifies the property-changed handler with
// the property's name and then asks for a redraw of the gradient; Alignment,
// Caption, Font and ForeColor only notify. Resize asks for a redraw too.
class GradientStrip {
public:
    static constexpr qint32 kDefaultColor1 = 0;          // black
    static constexpr qint32 kDefaultColor2 = 16777215;   // white
    static constexpr qint16 kDefaultAngle = 1;
    static constexpr qint16 kLeftJustify = 0;
    static constexpr qint16 kRightJustify = 1;
    static constexpr qint16 kCenter = 2;
    static constexpr qint16 kDefaultAlignment = kLeftJustify;
    static constexpr qint32 kDefaultForeColour = display::SystemColour(display::kColourButtonText);
    static constexpr int kDesignWidthTwips = 4815;
    static constexpr int kDesignHeightTwips = 1080;
    static constexpr int kMinimumHeightTwips = 30;  // 2 pixels at 96 dpi
    static constexpr int kCaptionLeft = 3;

    // Property-bag keys, in the order they are read and written.
    static const QStringList& PropertyKeys();

    using PropertyChangedHandler = std::function<void(const QString& name)>;
    using RedrawHandler = std::function<void()>;

    // The caption font defaults to `containerFont` (the application's
    // default font for the default constructor).
    GradientStrip();
    explicit GradientStrip(const QFont& containerFont);

    qint32 Color1() const { return m_colour1; }
    void SetColor1(qint32 colour);
    qint32 Color2() const { return m_colour2; }
    void SetColor2(qint32 colour);
    // Stored as given; the engine brings it into [0, 360) (400 paints as 40).
    qint16 Angle() const { return m_angle; }
    void SetAngle(qint16 degrees);

    // The caption's alignment inside its own text-sized box: kLeftJustify,
    // kRightJustify or kCenter. It never moves the caption. Returns false
    // and keeps the old value for anything else.
    qint16 Alignment() const { return m_alignment; }
    bool SetAlignment(qint16 alignment);
    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    const QFont& Font() const { return m_font; }
    void SetFont(const QFont& font);
    qint32 ForeColor() const { return m_foreColour; }
    void SetForeColor(qint32 colour);

    // A newly placed strip: the gradient fields get their defaults; the
    // caption properties are left alone. Nothing is notified.
    void InitProperties();
    // Loads all seven properties from `bag`, each with its default when the
    // key is absent or its value unusable. Nothing is notified or redrawn.
    void ReadProperties(const PropertyBag& bag, const QFont& containerFont);
    // Saves the seven properties; values equal to their defaults are left out.
    void WriteProperties(PropertyBag& bag, const QFont& containerFont) const;

    // The strip's size in twips; 4815 x 1080 for a new strip.
    int WidthTwips() const { return m_widthTwips; }
    int HeightTwips() const { return m_heightTwips; }
    // Sets the size; a height under 2 pixels at `dpi` becomes 30 twips.
    void Resize(int widthTwips, int heightTwips, int dpi = display::kDefaultDpi);
    // The size in pixels at `dpi`, rounded to nearest with halves to even.
    int WidthInPixels(int dpi = display::kDefaultDpi) const;
    int HeightInPixels(int dpi = display::kDefaultDpi) const;

    void SetPropertyChangedHandler(PropertyChangedHandler handler) { m_propertyChanged = std::move(handler); }
    void SetRedrawHandler(RedrawHandler handler) { m_redraw = std::move(handler); }

    // Paints the strip whose own rectangle, in the painter's pixel
    // coordinates, is `stripRect`: its white face, the gradient swept fresh
    // over the surface above it, and the caption. Nothing is painted outside
    // `stripRect`. Safe to call from several threads on one strip.
    void Paint(QPainter& painter, const QRect& stripRect) const;

    // The caption's text-sized box in the painter's coordinates for a strip
    // at `stripRect`, measured for `device` (before clipping to the strip).
    QRect CaptionRect(const QRect& stripRect, const QPaintDevice* device) const;

private:
    void Notify(const QString& name) const;
    void Redraw() const;

    qint32 m_colour1 = kDefaultColor1;
    qint32 m_colour2 = kDefaultColor2;
    qint16 m_angle = kDefaultAngle;
    qint16 m_alignment = kDefaultAlignment;
    QString m_caption;
    QFont m_font;
    qint32 m_foreColour = kDefaultForeColour;
    int m_widthTwips = kDesignWidthTwips;
    int m_heightTwips = kDesignHeightTwips;
    PropertyChangedHandler m_propertyChanged;
    RedrawHandler m_redraw;
};

}  // namespace gradient
