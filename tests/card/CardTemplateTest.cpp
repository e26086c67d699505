/*
 * Tests check the card template in five parts: the element table against the designer's positions,
 * captions and fonts; the styled colours and alignment; the grid of cards on a sheet; the stacking
 * order for each copy; and the mapping from content fields to labels. A last pair of tests checks
 * that font sizes convert to pixels and that each design font resolves to a face that can draw
 * ordinary letters. Tests look elements up both by scanning Elements() by name and through
 * ElementFor, so the two views of the table must agree.
 */
#include "card/CardFonts.h"
#include "card/CardTemplate.h"
#include "card/SheetContent.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QRawFont>

#include <algorithm>
#include <cstring>

namespace card {
namespace {

// One expected element as designed: kind, box, caption and font, with centipoints of 0 marking an
// element whose font is not checked.
struct DesignRow {
    const char* name;
    ElementKind kind;
    int left, top, width, height;
    const char* caption;
    const char* family;
    int centipoints;
    bool bold;
};

// The design values of one card, as the template's designer set them.
const DesignRow kDesign[] = {
    {"Shape2", ElementKind::Shape, 70, 80, 5115, 2835, nullptr, "", 0, false},
    {"a1", ElementKind::Label, 285, 180, 3375, 345, "Your Company Name Here", "Impact", 1425, true},
    {"b8GradLine1", ElementKind::GradientLine, 240, 540, 4155, 30, nullptr, "Arial", 825, false},
    {"Picture2", ElementKind::PictureBox, 240, 540, 4155, 30, nullptr, "", 0, false},
    {"b1", ElementKind::Label, 285, 600, 1230, 195, "Company Tagline", "Tahoma", 825, false},
    {"c1", ElementKind::Label, 300, 840, 1050, 195, "Address Line 1", "Tahoma", 825, false},
    {"d1", ElementKind::Label, 285, 1080, 1050, 195, "Address Line 2", "Tahoma", 825, false},
    {"e1", ElementKind::Label, 285, 1320, 1050, 195, "Address Line 3", "Tahoma", 825, false},
    {"f1", ElementKind::Label, 285, 1560, 1050, 195, "Address Line 4", "Tahoma", 825, false},
    {"g1", ElementKind::Label, 285, 1800, 1050, 195, "Address Line 5", "Tahoma", 825, false},
    {"i1", ElementKind::Label, 285, 2040, 1095, 195, "Contact Details", "Tahoma", 825, false},
    {"h1", ElementKind::Label, 285, 2280, 1140, 195, "E - mail Address", "Tahoma", 825, false},
    {"b8GradLine2", ElementKind::GradientLine, 1680, 2580, 3315, 30, nullptr, "Arial", 825, false},
    {"Picture3", ElementKind::PictureBox, 1680, 2580, 3315, 30, nullptr, "", 0, false},
    {"j1", ElementKind::Label, 4125, 2640, 915, 315, "Website URL", "Tahoma", 825, false},
    {"Shape3", ElementKind::Shape, 3300, 720, 1755, 1695, nullptr, "", 0, false},
    {"lblPrevLogo", ElementKind::Label, 3300, 1440, 1755, 375, "Company Logo", "Tahoma", 900, true},
    {"imgLogoPrev", ElementKind::Image, 3360, 780, 1635, 1575, nullptr, "", 0, false},
    {"imgPrev2", ElementKind::PictureBox, 3360, 780, 1635, 1575, nullptr, "", 0, false},
};

TEST(CardTemplateTest, ElementTableHoldsTheDesignValues)
{
    // Equal counts ensure the table has no element beyond the design rows, since each row is then
    // found by name below.
    ASSERT_EQ(std::size(kDesign), Elements().size());
    for (const DesignRow& row : kDesign) {
        SCOPED_TRACE(row.name);
        const auto it = std::find_if(Elements().begin(), Elements().end(),
                                     [&](const Element& e) { return std::strcmp(e.name, row.name) == 0; });
        ASSERT_NE(it, Elements().end());
        // ElementFor must return a reference to this same table entry, so the id lookup and the
        // name lookup reach one object.
        EXPECT_EQ(&ElementFor(it->id), &*it);
        EXPECT_EQ(it->kind, row.kind);
        EXPECT_EQ(it->left, row.left);
        EXPECT_EQ(it->top, row.top);
        EXPECT_EQ(it->width, row.width);
        EXPECT_EQ(it->height, row.height);
        EXPECT_STREQ(it->caption, row.caption);
        // Shapes, picture boxes and the image carry 0 here, so their empty family is never
        // compared.
        if (row.centipoints) {
            EXPECT_STREQ(it->font.family, row.family);
            EXPECT_EQ(it->font.centipoints, row.centipoints);
            EXPECT_EQ(it->font.bold, row.bold);
        }
        // Every label but the logo placeholder sizes itself to its text.
        if (row.kind == ElementKind::Label) {
            // The expected flag is true for every label except lblPrevLogo, which has a fixed box.
            EXPECT_EQ(it->autoSize, std::strcmp(row.name, "lblPrevLogo") != 0);
        }
    }
}

TEST(CardTemplateTest, AppearanceOfTheStyledElements)
{
    EXPECT_EQ(ElementFor(ElementId::CardOutline).foreColour, 0x000000);
    EXPECT_EQ(ElementFor(ElementId::CardOutline).backColour, 0xFFFFFF);
    EXPECT_EQ(ElementFor(ElementId::LogoFrame).foreColour, 0x808080);
    EXPECT_FALSE(ElementFor(ElementId::LogoFrame).backColour.has_value());
    EXPECT_EQ(ElementFor(ElementId::LogoCaption).foreColour, 0x808080);
    EXPECT_EQ(ElementFor(ElementId::LogoCaption).align, TextAlign::Centre);
    EXPECT_EQ(ElementFor(ElementId::Web).align, TextAlign::Right);
    // The first strip keeps the strip's defaults; the second runs white to black.
    EXPECT_FALSE(ElementFor(ElementId::UpperStrip).gradColour1.has_value());
    EXPECT_FALSE(ElementFor(ElementId::UpperStrip).gradColour2.has_value());
    EXPECT_EQ(ElementFor(ElementId::LowerStrip).gradColour1, 0xFFFFFF);
    EXPECT_EQ(ElementFor(ElementId::LowerStrip).gradColour2, 0x000000);
}

TEST(CardTemplateTest, CardsSitInTwoColumnsAndThreeRows)
{
    // Columns start 5520 apart and rows 3240 apart; with a 5285 by 3015 card that leaves 235
    // between columns and 225 between rows.
    const CardPlacement expected[] = {{0, 0}, {5520, 0}, {0, 3240}, {5520, 3240}, {0, 6480}, {5520, 6480}};
    for (int k = 0; k < kCardCount; ++k) {
        EXPECT_EQ(kCardPlacements[k].left, expected[k].left) << k;
        EXPECT_EQ(kCardPlacements[k].top, expected[k].top) << k;
    }
    EXPECT_EQ(kCardWidthTwips, 5285);
    EXPECT_EQ(kCardHeightTwips, 3015);
}

// Gives the index of the first match; an absent id yields kElementCount, which makes the presence
// check below fail.
int Position(std::span<const ElementId, kElementCount> order, ElementId id)
{
    return static_cast<int>(std::find(order.begin(), order.end(), id) - order.begin());
}

TEST(CardTemplateTest, CopyZeroReversesTheOrderOfLabelsShapeAndImage)
{
    using E = ElementId;
    // Expected front-to-back order of the reordered group on copy 0; every other copy expects the
    // reverse.
    const E copy0[] = {E::LogoFrame, E::LogoPhoto, E::Address3, E::Address4, E::Address5, E::LogoCaption, E::Email,
                       E::Phone, E::Web, E::Address2, E::Address1, E::Organisation, E::Name};
    for (int copy = 0; copy < kCardCount; ++copy) {
        SCOPED_TRACE(copy);
        const auto order = StackingOrder(copy);
        // Each element appears once.
        for (const Element& e : Elements())
            EXPECT_LT(Position(order, e.id), kElementCount) << e.name;
        // The reordered group, front to back.
        std::vector<E> group;
        // Walking the full order and keeping only group members gives their relative order,
        // whatever else lies between them.
        for (E id : order) {
            if (IsInReorderedGroup(id))
                group.push_back(id);
        }
        std::vector<E> expected(std::begin(copy0), std::end(copy0));
        if (copy != 0)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(group, expected);
        // Picture boxes and strips are above every label, shape and image;
        // each strip above its white box; the card outline at the back.
        const int lowestBox = std::max({Position(order, E::UpperStripBase), Position(order, E::LowerStripBase),
                                        Position(order, E::NaturalPhoto), Position(order, E::UpperStrip),
                                        Position(order, E::LowerStrip)});
        for (E id : group)
            EXPECT_GT(Position(order, id), lowestBox);
        // A smaller index is nearer the front, so each strip must be drawn over its base box.
        EXPECT_LT(Position(order, E::UpperStrip), Position(order, E::UpperStripBase));
        EXPECT_LT(Position(order, E::LowerStrip), Position(order, E::LowerStripBase));
        // The outline is the last entry, the rearmost of all.
        EXPECT_EQ(order.back(), E::CardOutline);
    }
}

TEST(CardTemplateTest, EveryContentFieldHasOneElement)
{
    // Each text field of the content is shown by exactly one label, and each
    // visibility by one element; only the logo caption keeps its design text.
    SheetContent probe;
    int texts = 0;
    int visibilities = 0;
    for (const Element& e : Elements()) {
        SCOPED_TRACE(e.name);
        // text is a pointer to a SheetContent string member; only labels may carry one.
        if (e.text) {
            EXPECT_EQ(e.kind, ElementKind::Label);
            // A default-constructed QString is null, so a field that is still null has not been
            // claimed by an earlier label; setting it to "x" marks it taken.
            EXPECT_TRUE((probe.*e.text).isNull()) << "a field shown twice";
            probe.*e.text = QStringLiteral("x");
            ++texts;
        } else if (e.kind == ElementKind::Label) {
            // The only label without a content field must be the logo caption.
            EXPECT_EQ(e.id, ElementId::LogoCaption);
        }
        if (e.shown)
            ++visibilities;
    }
    // Ten text fields and four visibility switches are expected across the whole table.
    EXPECT_EQ(texts, 10);
    EXPECT_EQ(visibilities, 4);
    // Design() must fill the fields with the design captions, for example the e-mail and website
    // text.
    const SheetContent design = SheetContent::Design();
    EXPECT_EQ(design.email, QStringLiteral("E - mail Address"));
    EXPECT_EQ(design.web, QStringLiteral("Website URL"));
}

TEST(CardFontsTest, PointsBecomePixelsAtTheRenderResolution)
{
    // 825 centipoints is 8.25 points; at 96 pixels per inch that is 8.25 × 96 / 72 = 11 pixels
    // exactly.
    EXPECT_EQ(display::CentipointsToPixels(825, 96), 11);
    EXPECT_EQ(display::CentipointsToPixels(825, 120), 14);  // 13.75
    // 14.25 × 96 / 72 = 19, and 9 points give 12 at 96 and 15 at 120.
    EXPECT_EQ(display::CentipointsToPixels(1425, 96), 19);
    EXPECT_EQ(display::CentipointsToPixels(900, 96), 12);
    EXPECT_EQ(display::CentipointsToPixels(900, 120), 15);
}

TEST(CardFontsTest, DesignFontsResolveToFacesThatDrawLetters)
{
    for (const Element& e : Elements()) {
        if (e.font.centipoints == 0)
            continue;
        SCOPED_TRACE(e.name);
        const QFont font = CardFont(e.font, 96);
        // QFontInfo reports the face actually resolved, so CardFont must set a pixel size matching
        // CentipointsToPixels for the same resolution.
        EXPECT_EQ(QFontInfo(font).pixelSize(), display::CentipointsToPixels(e.font.centipoints, 96));
        const QRawFont raw = QRawFont::fromFont(font);
        // A symbol font would be chosen for "Impact" without the stand-in.
        for (char32_t c : {U'A', U'z', U'0', U'@', U'é'})
            EXPECT_TRUE(raw.supportsCharacter(c)) << raw.familyName().toStdString();
        const QString family = QFontInfo(font).family();
        // Either the named face or the listed substitute passes, so the test holds on systems with
        // or without Impact installed.
        if (qstrcmp(e.font.family, "Impact") == 0) {
            EXPECT_TRUE(family == "Impact" || family == "DejaVu Sans Condensed") << family.toStdString();
        }
        // Arial passes as itself or as Liberation Sans, depending on the fonts present.
        if (qstrcmp(e.font.family, "Arial") == 0) {
            EXPECT_TRUE(family == "Arial" || family == "Liberation Sans") << family.toStdString();
        }
    }
}

}  // namespace
}  // namespace card
