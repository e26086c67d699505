/*
 * Holds the card's design as constant data: one row per element, in ElementId order, plus two
 * front-to-back stacking orders. The functions below only index or select these tables, so they
 * are fixed at compile time and shared by every caller. A static_assert keeps the row order
 * matching the enum, which is what lets ElementFor index by id. The stacking tables list the same
 * ids; the reordered middle group differs between copy 0 and the other copies.
 */
#include "card/CardTemplate.h"

#include "card/SheetContent.h"
#include "display/SystemColours.h"

namespace card {
namespace {

// Labels use the system's standard text colour.
constexpr qint32 kText = display::SystemColour(display::kColourButtonText);
// Black, white and grey have equal red, green and blue parts, so they read the same in the red +
// 256 * green + 65536 * blue encoding as in 0xRRGGBB.
constexpr qint32 kBlack = 0x000000;
constexpr qint32 kWhite = 0xFFFFFF;
constexpr qint32 kGrey = 0x808080;
// Charset numbers are only carried in FontSpec.charset; the text itself is Unicode either way.
constexpr int kCyrillic = 204;
constexpr int kDefaultCharset = 1;

// 825 centipoints is 8.25 pt, the size that gives 11 px ascent and 13 px line height for Tahoma at
// 96 dpi (CardFonts.h).
constexpr FontSpec kTahoma825{"Tahoma", 825, false, kCyrillic};
constexpr FontSpec kArial825{"Arial", 825, false, kCyrillic};
// Used by the shapes, picture boxes and the image, which draw no text. FontSpec is used only for
// labels and gradient lines.
constexpr FontSpec kNoFont{"", 0, false, 0};

using K = ElementKind;
using E = ElementId;
using C = SheetContent;
// An unset colour means no fill, or that a gradient line keeps the strip's default colour.
constexpr std::nullopt_t kNone = std::nullopt;

// clang-format off
constexpr std::array<Element, kElementCount> kElements{{
    // id              name             kind             left  top   width height caption                   font                                   fore    back    align             auto   grad1   grad2  text                shown
    {E::CardOutline,       "Shape2",       K::Shape,        70,   80,   5115, 2835, nullptr,                  kNoFont,                              kBlack, kWhite, TextAlign::Left,   false, kNone,  kNone, nullptr,           nullptr},
    {E::Name,           "a1",           K::Label,        285,  180,  3375, 345,  "Your Company Name Here", {"Impact", 1425, true, kDefaultCharset}, kText,  kNone,  TextAlign::Left,   true,  kNone,  kNone, &C::name,          nullptr},
    {E::UpperStrip,  "b8GradLine1",  K::GradientLine, 240,  540,  4155, 30,   nullptr,                  kArial825,                            kBlack, kNone,  TextAlign::Left,   false, kNone,  kNone, nullptr,           nullptr},
    {E::UpperStripBase,     "Picture2",     K::PictureBox,   240,  540,  4155, 30,   nullptr,                  kNoFont,                              kBlack, kWhite, TextAlign::Left,   false, kNone,  kNone, nullptr,           nullptr},
    {E::Organisation,           "b1",           K::Label,        285,  600,  1230, 195,  "Company Tagline",        kTahoma825,                           kText,  kNone,  TextAlign::Left,   true,  kNone,  kNone, &C::organisation,  nullptr},
    {E::Address1,           "c1",           K::Label,        300,  840,  1050, 195,  "Address Line 1",         kTahoma825,                           kText,  kNone,  TextAlign::Left,   true,  kNone,  kNone, &C::address1,      nullptr},
    {E::Address2,           "d1",           K::Label,        285,  1080, 1050, 195,  "Address Line 2",         kTahoma825,                           kText,  kNone,  TextAlign::Left,   true,  kNone,  kNone, &C::address2,      nullptr},
    {E::Address3,           "e1",           K::Label,        285,  1320, 1050, 195,  "Address Line 3",         kTahoma825,                           kText,  kNone,  TextAlign::Left,   true,  kNone,  kNone, &C::address3,      nullptr},
    {E::Address4,           "f1",           K::Label,        285,  1560, 1050, 195,  "Address Line 4",         kTahoma825,                           kText,  kNone,  TextAlign::Left,   true,  kNone,  kNone, &C::address4,      nullptr},
    {E::Address5,           "g1",           K::Label,        285,  1800, 1050, 195,  "Address Line 5",         kTahoma825,                           kText,  kNone,  TextAlign::Left,   true,  kNone,  kNone, &C::address5,      nullptr},
    {E::Phone,           "i1",           K::Label,        285,  2040, 1095, 195,  "Contact Details",        kTahoma825,                           kText,  kNone,  TextAlign::Left,   true,  kNone,  kNone, &C::phone,         nullptr},
    {E::Email,           "h1",           K::Label,        285,  2280, 1140, 195,  "E - mail Address",       kTahoma825,                           kText,  kNone,  TextAlign::Left,   true,  kNone,  kNone, &C::email,         nullptr},
    {E::LowerStrip,  "b8GradLine2",  K::GradientLine, 1680, 2580, 3315, 30,   nullptr,                  kArial825,                            kBlack, kNone,  TextAlign::Left,   false, kWhite, kBlack, nullptr,           nullptr},
    {E::LowerStripBase,     "Picture3",     K::PictureBox,   1680, 2580, 3315, 30,   nullptr,                  kNoFont,                              kBlack, kWhite, TextAlign::Left,   false, kNone,  kNone, nullptr,           nullptr},
    {E::Web,           "j1",           K::Label,        4125, 2640, 915,  315,  "Website URL",            kTahoma825,                           kText,  kNone,  TextAlign::Right,  true,  kNone,  kNone, &C::web,           nullptr},
    {E::LogoFrame,       "Shape3",       K::Shape,        3300, 720,  1755, 1695, nullptr,                  kNoFont,                              kGrey,  kNone,  TextAlign::Left,   false, kNone,  kNone, nullptr,           &C::logoFrameVisible},
    {E::LogoCaption,  "lblPrevLogo",  K::Label,        3300, 1440, 1755, 375,  "Company Logo",           {"Tahoma", 900, true, kCyrillic},     kGrey,  kNone,  TextAlign::Centre, false, kNone,  kNone, nullptr,           &C::logoPlaceholderVisible},
    {E::LogoPhoto,  "imgLogoPrev",  K::Image,        3360, 780,  1635, 1575, nullptr,                  kNoFont,                              kBlack, kNone,  TextAlign::Left,   false, kNone,  kNone, nullptr,           &C::photoVisible},
    {E::NaturalPhoto,     "imgPrev2",     K::PictureBox,   3360, 780,  1635, 1575, nullptr,                  kNoFont,                              kBlack, kWhite, TextAlign::Left,   false, kNone,  kNone, nullptr,           &C::fullPhotoVisible},
}};

// Front to back.
constexpr std::array<ElementId, kElementCount> kStackCopy0{
    E::NaturalPhoto, E::LowerStrip, E::LowerStripBase, E::UpperStrip, E::UpperStripBase,
    E::LogoFrame, E::LogoPhoto, E::Address3, E::Address4, E::Address5, E::LogoCaption, E::Email, E::Phone, E::Web,
    E::Address2, E::Address1, E::Organisation, E::Name,
    E::CardOutline,
};
// The same 19 ids as copy 0: the first five entries and CardOutline match, and the thirteen
// between them are copy 0's in reverse. Each table must list every id once, or an element would be
// drawn twice or not at all.
constexpr std::array<ElementId, kElementCount> kStackOtherCopies{
    E::NaturalPhoto, E::LowerStrip, E::LowerStripBase, E::UpperStrip, E::UpperStripBase,
    E::Name, E::Organisation, E::Address1, E::Address2, E::Web, E::Phone, E::Email, E::LogoCaption, E::Address5, E::Address4,
    E::Address3, E::LogoPhoto, E::LogoFrame,
    E::CardOutline,
};
// clang-format on

constexpr bool TableIsInIdOrder()
{
    // Row i must hold id i, because ElementFor indexes the table by the enum's value. For example,
    // swapping the Name and UpperStrip rows fails at i = 1.
    for (int i = 0; i < kElementCount; ++i) {
        if (static_cast<int>(kElements[i].id) != i)
            return false;
    }
    return true;
}
// Evaluated at compile time, so a misordered table stops the build instead of mapping ids to the
// wrong rows.
static_assert(TableIsInIdOrder(), "the element table must be in ElementId order");

}  // namespace

const std::array<Element, kElementCount>& Elements()
{
    return kElements;
}

const Element& ElementFor(ElementId id)
{
    // Direct index: valid for every id because the static_assert above ties row position to enum
    // value.
    return kElements[static_cast<int>(id)];
}

std::span<const ElementId, kElementCount> StackingOrder(int copy)
{
    // Any copy number other than 0 gets the shared order, including numbers outside 0 to 5.
    return copy == 0 ? std::span<const ElementId, kElementCount>(kStackCopy0)
                     : std::span<const ElementId, kElementCount>(kStackOtherCopies);
}

bool IsInReorderedGroup(ElementId id)
{
    // Chosen by kind, so it selects the 11 labels, LogoPhoto and LogoFrame: the 13 elements whose
    // order is reversed between the two stacking tables.
    switch (ElementFor(id).kind) {
    case ElementKind::Label:
    case ElementKind::Image:
        return true;
    case ElementKind::Shape:
        // CardOutline is a Shape but sits beneath everything in both orders.
        return id != ElementId::CardOutline;
    default:
        return false;
    }
}

}  // namespace card
