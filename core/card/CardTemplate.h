#pragma once

#include <QtGlobal>

#include <array>
#include <optional>
#include <span>

// The design of the business-card sheet, held as data: the sheet, the six
// card containers and one table of the elements inside a card. Every copy of
// the card uses the same element table; the copies differ only in where
// their container sits and in the stacking order (copy 0 has its own).
//
// Positions and sizes are in twips (1440 per inch), relative to the parent:
// the sheet for the cards, the card's inner area for the elements.
// Colours use the 32-bit encoding red + 256 * green + 65536 * blue.
namespace card {

inline constexpr int kTwipsPerInch = 1440;

inline constexpr int kSheetWidthTwips = 10800;
inline constexpr int kSheetHeightTwips = 9495;
inline constexpr qint32 kSheetBackColour = 0xFFFFFF;

inline constexpr int kCardCount = 6;
inline constexpr int kCardWidthTwips = 5285;
inline constexpr int kCardHeightTwips = 3015;
inline constexpr qint32 kCardBackColour = 0x808080;
// The card containers keep the picture box's default border: a sunken
// three-dimensional edge, two pixels wide at any resolution, around the
// inner area that the elements are placed in.
inline constexpr int kCardEdgePixels = 2;

struct CardPlacement {
    int left;
    int top;
};
inline constexpr std::array<CardPlacement, kCardCount> kCardPlacements{{
    {0, 0}, {5520, 0}, {0, 3240}, {5520, 3240}, {0, 6480}, {5520, 6480},
}};

enum class ElementId {
    Shape2,
    a1,
    b8GradLine1,
    Picture2,
    b1,
    c1,
    d1,
    e1,
    f1,
    g1,
    i1,
    h1,
    b8GradLine2,
    Picture3,
    j1,
    Shape3,
    lblPrevLogo,
    imgLogoPrev,
    imgPrev2,
};
inline constexpr int kElementCount = 19;

enum class ElementKind {
    Shape,         // rectangle: optional opaque fill, dotted border
    Label,         // transparent text
    GradientLine,  // gradient::GradientStrip
    PictureBox,    // opaque white box; imgPrev2 shows the photo at natural size
    Image,         // stretches the photo over its box, aspect not kept
};

enum class TextAlign { Left, Right, Centre };

struct FontSpec {
    const char* family;   // requested by name; see CardFonts.h
    int centipoints;      // size in 1/100 point: 825 is 8.25 pt
    bool bold;
    int charset;          // design character set; Qt text is Unicode anyway
};

struct Element {
    ElementId id;
    const char* name;     // the element's design name, e.g. "a1"
    ElementKind kind;
    int left, top, width, height;  // twips; for auto-size labels the size of the design caption
    const char* caption;  // labels: the design caption
    FontSpec font;        // labels and gradient lines
    qint32 foreColour;    // text or border colour
    std::optional<qint32> backColour;  // fill; none for transparent
    TextAlign align;
    bool autoSize;        // labels: width and height follow the caption
    // Gradient lines: colours set in the design; unset ones keep the strip's
    // defaults.
    std::optional<qint32> gradColour1;
    std::optional<qint32> gradColour2;
};

// The element table, in ElementId order.
const std::array<Element, kElementCount>& Elements();
const Element& ElementFor(ElementId id);

// Stacking order of copy `copy` (0 to 5), from front to back, over all
// elements. Copy 0 reverses the order of the labels, Shape3 and
// imgLogoPrev; the picture boxes and gradient lines are above those in
// every copy and Shape2 is beneath everything.
std::span<const ElementId, kElementCount> StackingOrder(int copy);

// True for the elements whose relative order differs between copy 0 and
// the other copies.
bool IsInReorderedGroup(ElementId id);

}  // namespace card
