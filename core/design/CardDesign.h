#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QRgb>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

// A card design as data: the value a design file describes (the file format
// is quorlin-design(5); DesignLoader.h reads it). A design is the card it
// was drawn for, a safe area, and a list of elements, each in a box on the
// card:
//
//   <design version="1" title="Plain" unit="mm" width="85" height="55"
//           safe-area="3" adapt="reflow" rtl="mirror">
//     <rect left="0" top="0" width="100%" height="100%" border="#000000"
//           border-style="dotted" cut="true"/>
//     <text field="name" left="6" top="6" right="26" height="7"
//           font="Noto Sans, DejaVu Sans, sans-serif" size="14" bold="true"
//           colour="#1A1A1A" shrink="70%" lines="2"/>
//     <text id="title" field="title" left="6" top="14" right="26" height="4"
//           font="Noto Sans, sans-serif" size="8" close-gap="phone"/>
//     <text id="phone" field="phone.mobile" label="M " left="6" top="19"
//           right="26" height="4" font="Noto Sans, sans-serif" size="8"/>
//     <image field="photo" fit="cover" right="6" top="6" width="17" height="17"/>
//   </design>
//
// Elements are drawn in file order, the first at the back.
namespace design {

// The unit a design's lengths are written in (the file's `unit`, default
// mm). Lengths keep the unit they were written in, so that a design written
// in twips (1/1440 inch) keeps whole numbers and a renderer can round them
// to pixels exactly as the built-in sheet always has.
enum class Unit { Millimetre, Twip, Point, Inch };

// Millimetres in one `unit`: 1, 25.4 / 1440, 25.4 / 72, 25.4.
double MillimetresPer(Unit unit);

// One length of a box: a number in the design's unit, or a percentage of
// the card's width (for left, width, right) or height (top, height,
// bottom), so that a box can follow a card of any size.
struct Length {
    double value = 0;
    bool percent = false;

    bool operator==(const Length&) const = default;
};

// One axis of a box: exactly two of `start` (left or top: from the card's
// left or top edge to the box's), `size` (width or height) and `end` (right
// or bottom: from the box's right or bottom edge to the card's). Which two
// are given says how the box follows a card of another size in a design
// that reflows: start and size keep it at the start edge, size and end at
// the end edge, start and end stretch it with the card.
struct Span {
    std::optional<Length> start;
    std::optional<Length> size;
    std::optional<Length> end;

    bool operator==(const Span&) const = default;
};

struct Box {
    Span x;
    Span y;

    bool operator==(const Box&) const = default;
};

// When an element shows (`show`).
enum class Show {
    Always,   // "always", the default
    Blank,    // "blank": only on the blank card, the design shown without a
              // contact (placeholders such as "Company Logo")
    Contact,  // "contact": only on a contact's card
};

// Where a text's lines sit in its box (`align`). Start and End follow the
// text's direction: Start is the left for Latin text and the right for
// Hebrew or Arabic.
enum class Align { Left, Right, Centre, Start, End };

// Where a text may spread before its fit rule starts (`room`).
enum class Room {
    Box,   // "box", the default: its own box
    Card,  // "card": the box gives the text's top and start edge (the
           // right one for right-aligned text); the text may run on past
           // the box, up to the safe area's far edge, before the fit rule
           // starts (the built-in sheet's self-sizing labels)
};

// The fit rule of a text too wide for its room, tried in this order:
// 1. the largest size from `points` down to `shrinkPercent` % of it at
//    which the text fits on one line ("shrink", default 100%: no shrinking);
// 2. the largest such size at which it fits on at most `lines` lines,
//    wrapped between words ("lines", default 1: no wrapping);
// 3. the smallest size, its last line cut after a word (or a character,
//    in scripts without spaces) and ended with an ellipsis; the card's
//    check warns that the text was cut.
// A line break in the value always starts a new line; such lines are not
// counted against `lines`.
struct Fit {
    int shrinkPercent = 100;  // 1 to 100
    int lines = 1;            // 1 to kMaxLines
    Room room = Room::Box;

    bool operator==(const Fit&) const = default;
};
inline constexpr int kMaxLines = 20;

// A line of text (<text>): a contact's field, or a fixed text.
struct Text {
    QString field;          // a text field of DesignFields.h ("field"); empty for fixed text
    QString text;           // the fixed text ("text"), when there is no field
    QString sample;         // shown on the blank card in place of the field ("sample")
    QString label;          // put before a value that is not empty, e.g. "T " ("label")
    // Font families, most wanted first ("font", comma-separated): each
    // character is drawn from the first of them that is installed and has
    // it. At least one is installed, or is one of the generic families
    // sans-serif, serif and monospace.
    QStringList families;
    double points = 0;      // the size in points ("size"), above 0
    bool bold = false;
    bool italic = false;
    QRgb colour = 0xFF000000;             // "colour", default #000000
    std::optional<QRgb> labelColour;      // "label-colour"; none: the text's colour
    Align align = Align::Start;
    Fit fit;
    // "close-gap": when the value is empty, the text is left out and the
    // elements named here (by id, the ones below it) move up by the
    // distance from this text's top to the top of the highest of them, so
    // that no empty line is left. A moved element that is empty in turn
    // closes its own gap.
    QStringList closeGap;
    // "wide-without": ids of elements beside this text (a photo, a QR
    // code). When none of them shows on a card, the text has the room of
    // room="card" there: on past its box to the safe area's far edge.
    QStringList wideWithout;

    bool operator==(const Text&) const = default;
};

// How a picture fills its box (`fit`).
enum class ImageFit {
    Cover,    // "cover": the whole box, centred, what reaches past it cut off
    Contain,  // "contain", the default: all of it, as large as fits, centred
};

// A fixed picture of a design (<image src>), read and checked with the
// design: a PNG, JPEG or WebP picture decoded, or an SVG drawing kept as
// its text so that it is drawn as lines and shapes (PDF output keeps it
// vector).
struct Picture {
    QString path;     // the file it was read from
    QImage raster;    // the decoded picture; null for an SVG drawing
    QByteArray svg;   // the SVG drawing's text; empty for a raster picture
    QSizeF size;      // its own size: pixels, or the SVG's default size

    bool IsSvg() const { return !svg.isEmpty(); }
};

// A picture (<image>): the contact's "photo" or "logo" (`field`), a fixed
// picture (`src`), or a field with a fixed picture for contacts without
// one.
struct Image {
    QString field;  // empty: the fixed picture alone
    // "fit"; a logo is always contained, whatever it says: cutting off a
    // wide logo's ends loses the name it shows.
    ImageFit fit = ImageFit::Contain;
    QString src;    // as written in the file; empty when none
    std::shared_ptr<const Picture> picture;  // `src` as read

    bool operator==(const Image&) const = default;
};

enum class LineStyle { Solid, Dotted, Dashed };

// A straight line (<line>) through the middle of its box along its longer
// side: a horizontal line for a box wider than high, else a vertical one.
// The box may be 0 high (or wide).
struct Line {
    QRgb colour = 0xFF000000;  // "colour", default #000000
    double thickness = 0;      // points ("thickness"); 0: one device pixel
    LineStyle style = LineStyle::Solid;

    bool operator==(const Line&) const = default;
};

// A rectangle (<rect>): a fill, a border, or both.
struct Rect {
    std::optional<QRgb> fill;       // "fill"; none: transparent
    std::optional<QRgb> border;     // "border"; none: no border
    double borderWidth = 0;         // points ("border-width"); 0: one device pixel
    LineStyle borderStyle = LineStyle::Solid;
    // "cut": the rectangle is the card's cut line. Its border is drawn only
    // where outlines are asked for (the six-card sheet always, card stock
    // with --outline); its fill always. A design for a card stock is fitted
    // to the card by this rectangle when it has one.
    bool cut = false;

    bool operator==(const Rect&) const = default;
};

// A two-colour gradient strip (<gradient>): from `from` to `to` across the
// box, in the direction `angle` (degrees, counter-clockwise; 0 runs from
// left to right, 90 from bottom to top).
struct Gradient {
    QRgb from = 0xFF000000;
    QRgb to = 0xFFFFFFFF;
    double angle = 0;

    bool operator==(const Gradient&) const = default;
};

// A QR code of the contact's vCard (<qr>), as the QR backs carry it,
// centred in its box as a square as large as fits.
struct Qr {
    QRgb colour = 0xFF000000;       // "colour", default #000000
    QRgb background = 0xFFFFFFFF;   // "background", default #FFFFFF
    // "optional": drawn only when the run asks for a QR code on the front.
    bool optional = false;

    bool operator==(const Qr&) const = default;
};

struct Element {
    QString id;              // "id": unique in the design; empty when none
    Box box;
    Show show = Show::Always;
    int line = 0;            // the element's line in its file, for messages
    // "bleed" (rect, gradient, image): where its box touches an edge of the
    // card, it is drawn on past that edge by the output's bleed.
    bool bleed = false;
    std::variant<Text, Image, Line, Rect, Gradient, Qr> what;

    template <class Kind>
    const Kind* As() const
    {
        return std::get_if<Kind>(&what);
    }
    // The element's tag name: "text", "image", "line", "rect", "gradient", "qr".
    QString Tag() const;
    // The element for people: `<text id="name"> (line 14)`.
    QString Describe() const;

    bool operator==(const Element&) const = default;
};

// How a design meets a card of another size (`adapt`).
enum class Adapt {
    // "scale", the default: the whole design scaled by one factor to the
    // largest size that fits the card, centred; balanced margins where the
    // proportions differ.
    Scale,
    // "reflow": every box laid out again on the card itself; lengths in the
    // design's unit keep their size, percentages follow the card, and each
    // box keeps to the edges its Span names. Text keeps its size.
    Reflow,
};

struct CardDesign {
    QString name;     // what a design is chosen by: its file's base name ("classic")
    QString title;    // for people ("title"): "Classic"; the name when the file has none
    QString source;   // where it was read from, as messages name it
    Unit unit = Unit::Millimetre;
    double width = 0;     // the card the design was drawn for, in `unit`
    double height = 0;
    double safeArea = 0;  // "safe-area", in `unit`: kept free at every edge
    Adapt adapt = Adapt::Scale;
    // "rtl": "mirror" lays a card out mirrored (left and right swapped)
    // when the contact's name is written right to left; "keep", the
    // default, does not.
    bool mirrorRtl = false;
    // "requires": a text field without which a card is useless (an address
    // label's "address1"); a contact with it empty gets no card, and the
    // run says so, unless the contact was chosen by its position. Empty:
    // every contact gets a card.
    QString requiredField;
    QList<Element> elements;  // back to front
    // <first-copy-order>: the ids of every element, back to front, in the
    // order the first card of the six-card sheet paints them; empty when
    // it paints them as every other card does.
    QStringList firstCopyOrder;
    // <back>: the elements of the card's back, back to front, laid out on
    // the same card as the front's; empty when the design has no back.
    QList<Element> backElements;

    bool HasBack() const { return !backElements.isEmpty(); }
    QSizeF SizeMm() const;
    double SafeAreaMm() const;
    // The element called `id`, or nullptr.
    const Element* Find(const QString& id) const;

    bool operator==(const CardDesign&) const = default;
};

// Where `element`'s box lies, in millimetres from the top-left corner of a
// card of `cardMm`, when `design` is drawn on it by its adapt rule.
QRectF ElementRectMm(const CardDesign& design, const Element& element, QSizeF cardMm);

// The elements (Element::Describe()) whose box on a card of `cardMm`
// reaches into the safe area (SafeAreaMm() from every edge) or past the
// card; empty when all keep inside. The safe area is a printing margin, so
// it keeps its size on any card. A cut rectangle marks the card's edge
// itself and is only checked against the card.
QStringList ElementsOutsideSafeArea(const CardDesign& design, QSizeF cardMm);

}  // namespace design
