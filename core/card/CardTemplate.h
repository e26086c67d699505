#pragma once

#include "display/Units.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <span>

// The design of the business-card sheet, held as data: the sheet, the six
// card containers and one table of the elements inside a card. Every copy of
// the card uses the same element table; the copies differ only in where
// their container sits and in the stacking order (copy 0 has its own).
//
// Positions and sizes are in twips (display/Units.h), relative to the
// parent: the sheet for the cards, the card's inner area for the elements.
// Colours use the 32-bit encoding red + 256 * green + 65536 * blue.
//
// The elements keep their design names (a1, h1, imgLogoPrev, ...) here and
// only here: the table maps each to the SheetContent field it shows, so a
// new element is one row in the table plus its field.
namespace card {

struct SheetContent;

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

// The elements of a card, named by what they show; the element table gives
// each its design name.
enum class ElementId {
    CardOutline,     // the dotted outline of the card
    Name,
    UpperStrip,      // the gradient strip under the name
    UpperStripBase,  // the white box beneath it
    Organisation,
    Address1,
    Address2,
    Address3,
    Address4,
    Address5,
    Phone,
    Email,
    LowerStrip,      // the gradient strip above the web address
    LowerStripBase,
    Web,
    LogoFrame,       // the logo box's dotted frame
    LogoCaption,     // "Company Logo" in the logo box
    LogoPhoto,       // the photo fitted into the logo box
    NaturalPhoto,    // the photo at natural size over the logo box
};
inline constexpr int kElementCount = 19;

enum class ElementKind {
    Shape,         // rectangle: optional opaque fill, dotted border
    Label,         // transparent text
    GradientLine,  // gradient::GradientStrip
    PictureBox,    // opaque white box; NaturalPhoto shows the photo at natural size
    Image,         // the photo covering its box: proportions kept, centred, what overflows cut off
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
    // Labels: the content field holding the caption; none keeps the design
    // caption (LogoCaption).
    QString SheetContent::*text;
    // The content field saying whether the element shows; none: always.
    bool SheetContent::*shown;
};

// The element table, in ElementId order.
const std::array<Element, kElementCount>& Elements();
const Element& ElementFor(ElementId id);

// Stacking order of copy `copy` (0 to 5), from front to back, over all
// elements. Copy 0 reverses the order of the labels, LogoFrame and
// LogoPhoto; the picture boxes and gradient lines are above those in every
// copy and CardOutline is beneath everything.
std::span<const ElementId, kElementCount> StackingOrder(int copy);

// True for the elements whose relative order differs between copy 0 and
// the other copies.
bool IsInReorderedGroup(ElementId id);

}  // namespace card
