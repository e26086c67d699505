/*
 * Checks card designs end to end: reading design XML through LoadDesign, LoadDesignFromBytes and
 * FindDesign, placing elements with ElementRectMm and ElementsOutsideSafeArea, the field table,
 * and how user and built-in designs are listed. The classic design is compared member by member
 * with the compiled-in card::Elements table, using helpers that turn each table entry into what
 * the loaded Element must hold. Refused files are tables of text paired with the start of the
 * expected error, which names the file and the line. Picture and folder tests write files into a
 * temporary tree, and DesignFoldersTest also points XDG_DATA_HOME at that tree for each test.
 */
#include "design/CardDesign.h"
#include "design/DesignFields.h"
#include "design/DesignFolders.h"
#include "design/DesignLoader.h"

#include "batch/CardFields.h"
#include "batch/Placement.h"
#include "card/CardTemplate.h"
#include "card/SheetContent.h"
#include "display/SystemColours.h"
#include "gradient/GradientStrip.h"

#include "TempTree.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <random>

// Readable values in failure messages.
namespace design {
// gtest looks PrintTo up by argument-dependent lookup, so it has to live in namespace design. A
// Length prints as its number, followed by % when it is a percentage, e.g. 10% or 30.
void PrintTo(const Length& length, std::ostream* os)
{
    *os << length.value << (length.percent ? "%" : "");
}
}  // namespace design

namespace {

using namespace design;

// Built-in designs, read from the Qt resource system (the ":/" prefix). The folder tests also
// expect these strings as a found design's path and source.
const QString kClassic = QStringLiteral(":/designs/classic.xml");
const QString kModern = QStringLiteral(":/designs/modern.xml");

// EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning void.
// On failure the loader's message is shown, and an empty CardDesign lets the test go on.
CardDesign Load(const QString& path)
{
    QString error;
    const std::optional<CardDesign> design = LoadDesign(path, &error);
    EXPECT_TRUE(design) << error.toStdString();
    return design.value_or(CardDesign{});
}

std::optional<CardDesign> FromText(const QString& text, QString* error)
{
    // Loaded under the name test.xml, which starts every expected error in the tables below and
    // gives the design the name "test".
    return LoadDesignFromBytes(text.toUtf8(), QStringLiteral("test.xml"), error);
}

// A design file around `body`, whose first line is the file's line 2.
QString Around(const QString& body)
{
    return QStringLiteral("<design version=\"1\" width=\"85\" height=\"55\">\n") + body
           + QStringLiteral("\n</design>\n");
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// --- The classic design against the compiled-in element table ---

// The design file's name for each element of the table.
const std::map<card::ElementId, QString>& ClassicIds()
{
    using E = card::ElementId;
    // Built once on first use. at() throws for an id absent from the map, so an element added to
    // the table without a design name cannot pass unnoticed.
    static const std::map<E, QString> ids{
        {E::CardOutline, "outline"},        {E::Name, "name"},
        {E::UpperStrip, "upper-strip"},     {E::UpperStripBase, "upper-strip-base"},
        {E::Organisation, "organisation"},  {E::Address1, "address1"},
        {E::Address2, "address2"},          {E::Address3, "address3"},
        {E::Address4, "address4"},          {E::Address5, "address5"},
        {E::Phone, "phone"},                {E::Email, "email"},
        {E::LowerStrip, "lower-strip"},     {E::LowerStripBase, "lower-strip-base"},
        {E::Web, "web"},                    {E::LogoFrame, "logo-frame"},
        {E::LogoCaption, "logo-caption"},   {E::LogoPhoto, "logo-photo"},
        {E::NaturalPhoto, "natural-photo"},
    };
    return ids;
}

// The field each content member of the sheet shows.
QString FieldOf(QString card::SheetContent::*member)
{
    using C = card::SheetContent;
    // Pointers to members compare equal only when they name the same member, so the loop finds the
    // member's field name. A member not listed gives an empty string, which fails the comparison
    // with the design's field.
    const std::pair<QString C::*, const char*> fields[] = {
        {&C::name, "name"},         {&C::organisation, "organisation"}, {&C::address1, "address1"},
        {&C::address2, "address2"}, {&C::address3, "address3"},         {&C::address4, "address4"},
        {&C::address5, "address5"}, {&C::phone, "phone"},               {&C::email, "email"},
        {&C::web, "web"},
    };
    for (const auto& [m, name] : fields) {
        if (m == member)
            return QString::fromLatin1(name);
    }
    return QString();
}

// When an element of the table shows: on the blank sheet (the design's own
// content) and on a contact's card (what placing any contact sets).
std::optional<Show> ShowOf(const card::Element& e)
{
    // shown points to a member of SheetContent that is tested as a flag; a null pointer means the
    // element always shows. The blank sheet reads the flag from SheetContent::Design(), a
    // contact's card from placing an empty CardFields. Both true gives Always. Neither gives
    // nullopt: the element never shows, and the design leaves it out.
    const bool blank = !e.shown || card::SheetContent::Design().*e.shown;
    const bool contact = !e.shown || batch::PlaceFields(batch::CardFields{}).*e.shown;
    if (blank && contact)
        return Show::Always;
    if (blank)
        return Show::Blank;
    if (contact)
        return Show::Contact;
    return std::nullopt;
}

// Table colours are qint32 and the design holds QRgb, so every colour comparison goes through the
// same display::ToRgb.
QRgb Rgb(qint32 colour)
{
    return display::ToRgb(colour);
}

void ExpectTwipBox(const Element& e, const card::Element& t)
{
    // The table's box is left, top, width and height in twips. The design must state it as start
    // plus size, both absolute rather than percent, with no end edge, so the numbers carry over
    // unchanged.
    EXPECT_EQ(e.box.x.start, (Length{double(t.left), false}));
    EXPECT_EQ(e.box.x.size, (Length{double(t.width), false}));
    EXPECT_FALSE(e.box.x.end);
    EXPECT_EQ(e.box.y.start, (Length{double(t.top), false}));
    EXPECT_EQ(e.box.y.size, (Length{double(t.height), false}));
    EXPECT_FALSE(e.box.y.end);
}

void ExpectMatches(const Element& e, const card::Element& t)
{
    ExpectTwipBox(e, t);
    EXPECT_EQ(e.show, ShowOf(t));
    switch (t.kind) {
    case card::ElementKind::Label: {
        const Text* text = e.As<Text>();
        ASSERT_TRUE(text);
        // A label bound to a field shows its caption only as the sample; one without a field
        // prints the caption as fixed text.
        if (t.text) {
            EXPECT_EQ(text->field, FieldOf(t.text));
            EXPECT_EQ(text->sample, QString::fromUtf8(t.caption));
        } else {
            EXPECT_EQ(text->text, QString::fromUtf8(t.caption));
        }
        ASSERT_FALSE(text->families.isEmpty());
        EXPECT_EQ(text->families.front(), QString::fromLatin1(t.font.family));
        // There are two checks on the size. The rounded one reports a readable mismatch, and the
        // exact one also rejects a value such as 8.004 pt that would round to the same hundredths.
        EXPECT_EQ(qRound(text->points * 100), t.font.centipoints);
        EXPECT_DOUBLE_EQ(text->points * 100, t.font.centipoints);
        EXPECT_EQ(text->bold, t.font.bold);
        EXPECT_FALSE(text->italic);
        EXPECT_EQ(text->colour, Rgb(t.foreColour));
        // A label colour may only come with a label.
        EXPECT_FALSE(text->label.isEmpty() && text->labelColour);
        // Every alignment other than right and centre maps to Left.
        const Align align = t.align == card::TextAlign::Right    ? Align::Right
                            : t.align == card::TextAlign::Centre ? Align::Centre
                                                                 : Align::Left;
        EXPECT_EQ(text->align, align);
        // Self-sizing labels run on to the card's edge and shrink to 70%;
        // a fixed one stays in its box, unshrunk.
        EXPECT_EQ(text->fit.room, t.autoSize ? Room::Card : Room::Box);
        EXPECT_EQ(text->fit.shrinkPercent, t.autoSize ? 70 : 100);
        EXPECT_EQ(text->fit.lines, 1);
        EXPECT_TRUE(text->closeGap.isEmpty());  // empty lines keep their place
        break;
    }
    case card::ElementKind::Shape: {
        const Rect* rect = e.As<Rect>();
        ASSERT_TRUE(rect);
        // A shape is filled only when the table gives a back colour. Its border is always a dotted
        // line of width 0, and only the card outline is marked as the cut line.
        EXPECT_EQ(rect->fill, t.backColour ? std::optional<QRgb>(Rgb(*t.backColour)) : std::nullopt);
        EXPECT_EQ(rect->border, Rgb(t.foreColour));
        EXPECT_EQ(rect->borderStyle, LineStyle::Dotted);
        EXPECT_EQ(rect->borderWidth, 0);  // one pixel
        EXPECT_EQ(rect->cut, t.id == card::ElementId::CardOutline);
        break;
    }
    case card::ElementKind::PictureBox: {
        const Rect* rect = e.As<Rect>();
        ASSERT_TRUE(rect);
        // A picture box becomes a borderless filled rect; a missing back colour counts as
        // 0xFFFFFF.
        EXPECT_EQ(rect->fill, Rgb(t.backColour.value_or(0xFFFFFF)));
        EXPECT_FALSE(rect->border);
        EXPECT_FALSE(rect->cut);
        break;
    }
    case card::ElementKind::GradientLine: {
        const Gradient* gradient = e.As<Gradient>();
        ASSERT_TRUE(gradient);
        // Unset gradient colours fall back to GradientStrip's defaults, and the angle is always
        // the default one.
        EXPECT_EQ(gradient->from, Rgb(t.gradColour1.value_or(gradient::GradientStrip::kDefaultColor1)));
        EXPECT_EQ(gradient->to, Rgb(t.gradColour2.value_or(gradient::GradientStrip::kDefaultColor2)));
        EXPECT_EQ(gradient->angle, gradient::GradientStrip::kDefaultAngle);
        break;
    }
    case card::ElementKind::Image: {
        const Image* image = e.As<Image>();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->field, QStringLiteral("photo"));
        EXPECT_EQ(image->fit, ImageFit::Cover);  // the renderer covers the logo box, centred
        break;
    }
    }
}

// The ids of `order` (front to back) turned back to front, leaving out
// the elements that never show.
QStringList BackToFront(std::span<const card::ElementId, card::kElementCount> order)
{
    QStringList ids;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        // Elements that never show are absent from the design, so they are dropped here too.
        if (ShowOf(card::ElementFor(*it)))
            ids.append(ClassicIds().at(*it));
    }
    return ids;
}

TEST(ClassicDesign, HoldsTheElementTableExactly)
{
    const CardDesign classic = Load(kClassic);
    EXPECT_EQ(classic.name, QStringLiteral("classic"));
    EXPECT_EQ(classic.title, QStringLiteral("Classic"));
    EXPECT_EQ(classic.unit, Unit::Twip);
    EXPECT_EQ(classic.width, card::kCardWidthTwips);
    EXPECT_EQ(classic.height, card::kCardHeightTwips);
    EXPECT_EQ(classic.safeArea, 0);
    EXPECT_EQ(classic.adapt, Adapt::Scale);
    EXPECT_FALSE(classic.mirrorRtl);

    // Walks the whole table. Each element that shows must be in the design and match its entry,
    // each that never shows must be absent, and the count below allows the design nothing else.
    int shown = 0;
    for (const card::Element& t : card::Elements()) {
        SCOPED_TRACE(t.name);
        const QString id = ClassicIds().at(t.id);
        const Element* e = classic.Find(id);
        if (!ShowOf(t)) {
            // The natural-size photo holder is hidden on the blank sheet and
            // on every contact's card: nothing of it ever shows.
            EXPECT_FALSE(e) << id.toStdString();
            continue;
        }
        ++shown;
        ASSERT_TRUE(e) << id.toStdString();
        ExpectMatches(*e, t);
    }
    EXPECT_EQ(classic.elements.size(), shown);
    // Exactly one table element never shows: the natural-size photo holder.
    EXPECT_EQ(shown, card::kElementCount - 1);
}

// The file lists its elements back to front in the order of StackingOrder(1), and firstCopyOrder
// holds that of StackingOrder(0). The inequality keeps the second check from passing by accident
// should the two orders coincide.
TEST(ClassicDesign, PaintsInTheSheetsStackingOrders)
{
    const CardDesign classic = Load(kClassic);
    QStringList fileOrder;
    for (const Element& e : classic.elements)
        fileOrder.append(e.id);
    EXPECT_EQ(fileOrder, BackToFront(card::StackingOrder(1)));
    EXPECT_EQ(classic.firstCopyOrder, BackToFront(card::StackingOrder(0)));
    EXPECT_NE(classic.firstCopyOrder, fileOrder);
}

TEST(ClassicDesign, TwipsAreExactMillimetres)
{
    const CardDesign classic = Load(kClassic);
    // There are 1440 twips and 25.4 mm to the inch. So 5285 twips is about 93.22 mm, and the web
    // box starts at 4125 twips (about 72.76 mm) and is 915 twips (about 16.14 mm) wide.
    // EXPECT_DOUBLE_EQ allows only a few units in the last place, so the twips must reach
    // millimetres by this same ratio.
    EXPECT_DOUBLE_EQ(classic.SizeMm().width(), 5285 * 25.4 / 1440);
    const Element* web = classic.Find(QStringLiteral("web"));
    ASSERT_TRUE(web);
    const QRectF r = ElementRectMm(classic, *web, classic.SizeMm());
    EXPECT_DOUBLE_EQ(r.left(), 4125 * 25.4 / 1440);
    EXPECT_DOUBLE_EQ(r.width(), 915 * 25.4 / 1440);
}

// --- Built-in designs on card stock ---

TEST(BuiltInDesigns, KeepInsideTheSafeAreaOnTrueCardSizes)
{
    const QSizeF sizes[] = {{85, 55}, {88.9, 50.8}};  // ISO 7810-like and 3.5 x 2 in
    // Both built-in designs are checked at two stock sizes; an empty list means no element enters
    // the margin.
    for (const QString& path : {kModern, kClassic}) {
        const CardDesign design = Load(path);
        for (const QSizeF size : sizes) {
            SCOPED_TRACE(QStringLiteral("%1 at %2 x %3 mm").arg(path).arg(size.width()).arg(size.height()).toStdString());
            EXPECT_EQ(ElementsOutsideSafeArea(design, size), QStringList());
        }
    }
}

TEST(BuiltInDesigns, ModernIsACardForStockThatReflows)
{
    const CardDesign modern = Load(kModern);
    EXPECT_EQ(modern.SizeMm(), QSizeF(85, 55));
    EXPECT_EQ(modern.SafeAreaMm(), 3);
    EXPECT_EQ(modern.adapt, Adapt::Reflow);
    EXPECT_TRUE(modern.mirrorRtl);
    // The photo and the QR code keep to the right edge on a wider card.
    const Element* photo = modern.Find(QStringLiteral("photo"));
    const Element* qr = modern.Find(QStringLiteral("qr"));
    ASSERT_TRUE(photo && qr);
    // On the 88.9 x 50.8 mm card, the photo's right edge and the QR code's bottom edge stay 4.5 mm
    // from the card's right and bottom edges.
    EXPECT_DOUBLE_EQ(ElementRectMm(modern, *photo, {88.9, 50.8}).right(), 88.9 - 4.5);
    EXPECT_DOUBLE_EQ(ElementRectMm(modern, *qr, {88.9, 50.8}).bottom(), 50.8 - 4.5);
    // The QR code is optional in this design.
    ASSERT_TRUE(qr->As<Qr>());
    EXPECT_TRUE(qr->As<Qr>()->optional);
    // Too short a card pushes the lower elements into the safe area: the
    // check does look.
    EXPECT_FALSE(ElementsOutsideSafeArea(modern, {85, 40}).isEmpty());
}

// --- Geometry ---

TEST(ElementRectMm, FollowsTheEdgesTheBoxNamesWhenReflowing)
{
    QString error;
    // On a 200 x 80 mm card: "right" keeps 10 mm from the right edge, so it starts at 200 - 10 -
    // 20 = 170. "stretch" keeps both side edges, so it is 200 - 10 - 10 = 180 wide; its bottom
    // edge stays 40 mm up, giving 80 - 40 = 40 high. "half" takes percentages of the new card
    // (left 50, width 100, height 8) and sits on the bottom at 80 - 8 = 72.
    const auto design = FromText(QStringLiteral(R"(<design version="1" width="100" height="50" adapt="reflow">
  <rect id="right" right="10" width="20" top="5" height="10" fill="#000000"/>
  <rect id="stretch" left="10" right="10" top="0" bottom="40" fill="#000000"/>
  <rect id="half" left="25%" width="50%" bottom="0" height="10%" fill="#000000"/>
</design>)"), &error);
    ASSERT_TRUE(design) << error.toStdString();
    const QSizeF card(200, 80);
    EXPECT_EQ(ElementRectMm(*design, *design->Find("right"), card), QRectF(170, 5, 20, 10));
    EXPECT_EQ(ElementRectMm(*design, *design->Find("stretch"), card), QRectF(10, 0, 180, 40));
    EXPECT_EQ(ElementRectMm(*design, *design->Find("half"), card), QRectF(50, 72, 100, 8));
}

TEST(ElementRectMm, ScalesTheWholeDesignUniformlyAndCentresIt)
{
    QString error;
    // 2 x 1 in is 50.8 x 25.4 mm. This design names no adapt, and it scales by the smaller of the
    // two ratios and is centred. Into 203.2 x 25.4 the ratios are 4 and 1, so it scales by 1; into
    // 101.6 x 101.6 they are 2 and 4, so by 2. The rect starts 0.5 in, or 12.7 mm, from the
    // design's left. It therefore lands at 76.2 + 12.7 unscaled, and at 2 x 12.7 = 25.4 when
    // doubled.
    const auto design = FromText(QStringLiteral(R"(<design version="1" unit="in" width="2" height="1">
  <rect id="r" right="0.5" width="1" top="0" height="1" fill="#000000"/>
</design>)"), &error);
    ASSERT_TRUE(design) << error.toStdString();
    // 50.8 x 25.4 mm into 203.2 x 25.4: scaled by 1, 76.2 mm margin each side.
    EXPECT_EQ(ElementRectMm(*design, design->elements[0], {203.2, 25.4}), QRectF(76.2 + 12.7, 0, 25.4, 25.4));
    // Into 101.6 x 101.6: scaled by 2, 25.4 mm margin above and below.
    const QRectF r = ElementRectMm(*design, design->elements[0], {101.6, 101.6});
    EXPECT_DOUBLE_EQ(r.left(), 25.4);
    EXPECT_DOUBLE_EQ(r.top(), 25.4);
    EXPECT_DOUBLE_EQ(r.width(), 50.8);
}

TEST(ElementsOutsideSafeArea, NamesEachElementInTheMargin)
{
    QString error;
    // The safe area is 3 mm. "inside" lies exactly on the margin's edge and is not named. "edge"
    // starts 2 mm in, 1 mm into the margin. The unnamed rect's bottom is 1 mm from the card's. The
    // cut outline along the card's edge is not named. An element without an id appears as its tag
    // alone, each with its line.
    const auto design = FromText(QStringLiteral(R"(<design version="1" width="85" height="55" safe-area="3" adapt="reflow">
  <line id="inside" left="3" right="3" top="3" height="0"/>
  <line id="edge" left="2" width="10" top="10" height="0"/>
  <rect left="10" width="10" bottom="1" height="10" fill="#000000"/>
  <rect left="0" right="0" top="0" bottom="0" border="#000000" cut="true"/>
</design>)"), &error);
    ASSERT_TRUE(design) << error.toStdString();
    EXPECT_EQ(ElementsOutsideSafeArea(*design, {85, 55}),
              QStringList({QStringLiteral("<line id=\"edge\"> (line 3)"), QStringLiteral("<rect> (line 4)")}));
}

// --- Reading ---

TEST(LoadDesign, ReadsEveryAttribute)
{
    QString error;
    // Each attribute appears once, so each member can be checked against a known value; the text
    // element's start tag spans four lines.
    const auto design = FromText(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- every attribute once -->
<design version="1" title="All" unit="pt" width="240" height="150" safe-area="9" adapt="reflow" rtl="mirror">
  <text id="t" field="phone.mobile" sample="+41" label="M " label-colour="#112233"
        left="10%" top="20" right="30" height="12" show="contact"
        font=" Foo Sans , Noto Sans,sans-serif" size="7.5" bold="true" italic="true" colour="#aabbcc"
        align="end" shrink="80%" lines="3" room="card" close-gap="q" wide-without="q"/>
  <text text="Fixed" left="20" top="40" width="50" height="10" font="serif" size="8"/>
  <image field="logo" fit="cover" left="100" top="20" width="40" height="40" show="blank"/>
  <line left="20" top="60" width="80" height="0" colour="#010203" thickness="0.5" style="dashed"/>
  <rect left="0" top="0" width="240" height="150" border="#000000" border-width="0.25" border-style="dotted" cut="true"/>
  <gradient left="20" top="70" width="100" height="2" from="#FF0000" to="#0000FF" angle="-90"/>
  <qr id="q" right="10" bottom="10" width="40" height="40" colour="#222222" background="#EEEEEE" optional="true"/>
</design>
)"), &error);
    ASSERT_TRUE(design) << error.toStdString();
    EXPECT_EQ(design->name, QStringLiteral("test"));
    EXPECT_EQ(design->source, QStringLiteral("test.xml"));
    EXPECT_EQ(design->title, QStringLiteral("All"));
    EXPECT_EQ(design->unit, Unit::Point);
    EXPECT_DOUBLE_EQ(design->SizeMm().width(), 240 * 25.4 / 72);
    EXPECT_DOUBLE_EQ(design->SafeAreaMm(), 9 * 25.4 / 72);
    EXPECT_EQ(design->adapt, Adapt::Reflow);
    EXPECT_TRUE(design->mirrorRtl);
    ASSERT_EQ(design->elements.size(), 7);

    const Element& te = design->elements[0];
    EXPECT_EQ(te.id, QStringLiteral("t"));
    EXPECT_EQ(te.line, 4);  // where the start tag begins
    EXPECT_EQ(te.show, Show::Contact);
    // left="10%" and right="30" fill start and end, and with no width the size stays empty.
    EXPECT_EQ(te.box.x.start, (Length{10, true}));
    EXPECT_EQ(te.box.x.end, (Length{30, false}));
    EXPECT_FALSE(te.box.x.size);
    const Text& t = *te.As<Text>();
    EXPECT_EQ(t.field, QStringLiteral("phone.mobile"));
    EXPECT_EQ(t.sample, QStringLiteral("+41"));
    EXPECT_EQ(t.label, QStringLiteral("M "));
    EXPECT_EQ(t.labelColour, qRgb(0x11, 0x22, 0x33));
    // The font list is split on commas and each name is trimmed.
    EXPECT_EQ(t.families, QStringList({"Foo Sans", "Noto Sans", "sans-serif"}));
    EXPECT_EQ(t.points, 7.5);
    EXPECT_TRUE(t.bold && t.italic);
    EXPECT_EQ(t.colour, qRgb(0xAA, 0xBB, 0xCC));
    EXPECT_EQ(t.align, Align::End);
    // shrink="80%", lines="3" and room="card" land together in one Fit.
    EXPECT_EQ(t.fit, (Fit{80, 3, Room::Card}));
    EXPECT_EQ(t.closeGap, QStringList{"q"});
    EXPECT_EQ(t.wideWithout, QStringList{"q"});

    // The second text sets only what it must, so its members show the defaults: black, start
    // alignment and the default Fit.
    const Text& fixed = *design->elements[1].As<Text>();
    EXPECT_EQ(fixed.text, QStringLiteral("Fixed"));
    EXPECT_TRUE(fixed.field.isEmpty());
    EXPECT_EQ(fixed.colour, qRgb(0, 0, 0));
    EXPECT_EQ(fixed.align, Align::Start);
    EXPECT_EQ(fixed.fit, Fit{});

    EXPECT_EQ(*design->elements[2].As<Image>(), (Image{QStringLiteral("logo"), ImageFit::Cover}));
    EXPECT_EQ(design->elements[2].show, Show::Blank);
    EXPECT_EQ(*design->elements[3].As<Line>(), (Line{qRgb(1, 2, 3), 0.5, LineStyle::Dashed}));
    // A rect with a border but no fill attribute has no fill.
    EXPECT_EQ(*design->elements[4].As<Rect>(), (Rect{std::nullopt, qRgb(0, 0, 0), 0.25, LineStyle::Dotted, true}));
    EXPECT_EQ(*design->elements[5].As<Gradient>(), (Gradient{qRgb(255, 0, 0), qRgb(0, 0, 255), -90}));
    EXPECT_EQ(*design->elements[6].As<Qr>(), (Qr{qRgb(0x22, 0x22, 0x22), qRgb(0xEE, 0xEE, 0xEE), true}));
}

// The message is only a prefix, since many errors go on to list the accepted names.
struct BadDesign {
    const char* what;
    QString text;
    const char* message;  // how the error starts
};

TEST(LoadDesign, RejectsBadFilesNamingFileAndLine)
{
    const QString text = QStringLiteral(R"(font="Noto Sans, sans-serif" size="8")");
    const QString box = QStringLiteral(R"(left="5" top="5" width="20" height="4")");
    // Wraps the extra attributes with a valid box and font, so each row differs from a good text
    // element in one thing.
    const auto textEl = [&](const QString& extra) { return QStringLiteral("  <text %1 %2 %3/>").arg(extra, box, text); };
    // Worked cases: the rect at left 70 and 20 wide ends at 90 on an 85 mm card, 5 mm past it.
    // Left and right of 60% put the left edge at 51 mm and the right at 85 - 51 = 34, so they
    // cross. 450 pt is 450 x 25.4 / 72 = 158.75 mm, above the 55 mm card. 1e308 inches times 25.4
    // exceeds the largest double, so the edges are not finite. Errors name the line where the
    // offending start tag begins, or the line of the later duplicate.
    const BadDesign rows[] = {
        {"unknown field", Around(textEl("field=\"titel\"")),
         R"(test.xml:2: unknown field "titel"; known fields: name, name.prefix, name.given,)"},
        {"a picture field on a text", Around(textEl("field=\"photo\"")),
         R"(test.xml:2: "photo" is a picture; show it with <image>)"},
        {"a text field on an image", Around(QStringLiteral("  <image field=\"name\" %1/>").arg(box)),
         R"(test.xml:2: unknown picture field "name"; known: photo, logo)"},
        {"unknown font without fallback",
         Around(QStringLiteral("  <text field=\"name\" %1 font=\"NoSuch Quorlin Face\" size=\"8\"/>").arg(box)),
         R"(test.xml:2: the font "NoSuch Quorlin Face" is not installed and has no fallback)"},
        {"unknown fonts and unknown fallbacks",
         Around(QStringLiteral("  <text field=\"name\" %1 font=\"NoSuch A, NoSuch B\" size=\"8\"/>").arg(box)),
         R"(test.xml:2: none of the fonts "NoSuch A", "NoSuch B" is installed)"},
        {"element outside the card",
         Around(QStringLiteral("  <rect id=\"r\" left=\"70\" top=\"5\" width=\"20\" height=\"5\" fill=\"#000000\"/>")),
         R"(test.xml:2: <rect id="r"> lies outside the card (85 x 55 mm): it ends 5 mm past the card's right edge)"},
        {"element above the card",
         Around(QStringLiteral("  <line top=\"-1\" left=\"0\" width=\"5\" height=\"0\"/>")),
         R"(test.xml:2: <line> lies outside the card (85 x 55 mm): it starts 1 mm above the card)"},
        {"stretched box whose edges cross",
         Around(QStringLiteral("  <line left=\"60%\" right=\"60%\" top=\"0\" height=\"0\"/>")),
         R"(test.xml:2: <line> lies outside the card (85 x 55 mm): its left and right edges cross)"},
        {"negative size", Around(QStringLiteral("  <line left=\"5\" width=\"-3\" top=\"0\" height=\"0\"/>")),
         R"(test.xml:2: "width" must not be negative (it is -3))"},
        {"three horizontal edges",
         Around(QStringLiteral("  <line left=\"5\" width=\"3\" right=\"5\" top=\"0\" height=\"0\"/>")),
         R"(test.xml:2: <line> needs two of left, width and right; it has left, width, right)"},
        {"no vertical edges", Around(QStringLiteral("  <line left=\"5\" width=\"3\"/>")),
         R"(test.xml:2: <line> needs two of top, height and bottom; it has none)"},
        {"bad XML", Around(QStringLiteral("  <line left=\"5\" width=\"3\" top=\"0\" height=\"0\">\n  </rect>")),
         "test.xml:3: not well-formed XML: "},
        {"truncated file", Around(textEl("field=\"name\"")).left(70),
         "test.xml:2: not well-formed XML: Premature end of document"},
        {"garbage", QStringLiteral("\x7f" "ELF\x02\x01 binary"), "test.xml:1: not well-formed XML: "},
        {"empty file", QString(), "test.xml:1: not well-formed XML: Premature end of document"},
        {"bad colour name", Around(textEl("field=\"name\" colour=\"red\"")),
         R"(test.xml:2: bad colour "red" for "colour"; write #RRGGBB)"},
        {"short colour", Around(QStringLiteral("  <rect %1 fill=\"#FFF\"/>").arg(box)),
         R"(test.xml:2: bad colour "#FFF" for "fill"; write #RRGGBB)"},
        {"missing attribute", Around(QStringLiteral("  <text field=\"name\" %1 font=\"serif\"/>").arg(box)),
         R"(test.xml:2: <text> needs the attribute "size")"},
        {"missing card size", QStringLiteral("<design version=\"1\" width=\"85\">\n</design>"),
         R"(test.xml:1: <design> needs the attribute "height")"},
        {"unknown element", Around(QStringLiteral("  <circle/>")),
         "test.xml:2: unknown element <circle> in <design>; it holds text, image, line, rect, gradient, qr, "
         "first-copy-order and back"},
        {"unknown attribute", Around(textEl("field=\"name\" colr=\"#000000\"")),
         R"(test.xml:2: <text> has no attribute "colr"; it takes id, left, top,)"},
        {"error on a start tag of several lines names its first line",
         Around(QStringLiteral("  <text field=\"name\"\n        %1\n        %2 align=\"center\"/>").arg(box, text)),
         R"(test.xml:2: bad value "center" for "align"; it takes start, end, left, right, centre)"},
        {"size 0", Around(QStringLiteral("  <text field=\"name\" %1 font=\"serif\" size=\"0\"/>").arg(box)),
         R"(test.xml:2: "size" must be above 0 and at most 500 (it is 0))"},
        {"not a number", Around(QStringLiteral("  <line left=\"5mm\" width=\"3\" top=\"0\" height=\"0\"/>")),
         R"(test.xml:2: bad length "5mm" for "left"; write a number in the design's unit or a percentage)"},
        {"shrink without percent sign", Around(textEl("field=\"name\" shrink=\"70\"")),
         R"(test.xml:2: bad percentage "70" for "shrink"; write e.g. 70%)"},
        {"field and text", Around(textEl("field=\"name\" text=\"x\"")),
         R"(test.xml:2: <text> needs either "field" or "text")"},
        {"repeated id",
         Around(textEl("id=\"a\" field=\"name\"") + QLatin1Char('\n') + textEl("id=\"a\" field=\"title\"")),
         R"(test.xml:3: the id "a" is taken already (line 2))"},
        {"close-gap naming nothing", Around(textEl("field=\"name\" close-gap=\"nope\"")),
         R"(test.xml:2: close-gap names "nope", which is no element's id)"},
        {"close-gap naming an element above",
         Around(QStringLiteral("  <line id=\"up\" left=\"5\" width=\"3\" top=\"1\" height=\"0\"/>\n") +
                textEl("field=\"name\" close-gap=\"up\"")),
         R"(test.xml:3: close-gap names "up", which is not below this text (line 2))"},
        {"wide-without naming nothing", Around(textEl("field=\"name\" wide-without=\"photo\"")),
         R"(test.xml:2: wide-without names "photo", which is no element's id)"},
        {"first-copy-order leaving one out",
         Around(textEl("id=\"a\" field=\"name\"") + QStringLiteral("\n  <line id=\"b\" left=\"5\" width=\"3\" top=\"20\" "
                                                                  "height=\"0\"/>\n  <first-copy-order>b</first-copy-order>")),
         R"(test.xml:4: <first-copy-order> leaves out "a")"},
        {"DOCTYPE", QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE design [<!ENTITY a \"aaaa\">]>\n") + Around(""),
         "test.xml:2: a design file has no DOCTYPE"},
        {"another root", QStringLiteral("<template/>"), "test.xml:1: the file starts with <template>"},
        {"another version", QStringLiteral("<design version=\"2\" width=\"85\" height=\"55\"/>"),
         R"(test.xml:1: unsupported version "2"; this program reads version 1)"},
        {"card too large", QStringLiteral("<design version=\"1\" width=\"8500\" height=\"55\"/>"),
         R"(test.xml:1: "width" must be above 0 and at most 1000 (it is 8500))"},
        {"text between elements", Around(QStringLiteral("  hello")),
         R"(test.xml:2: text "hello" in <design>, which holds only elements)"},
        {"element inside an element", Around(QStringLiteral("  <rect %1 fill=\"#000000\">\n    <qr/>\n  </rect>").arg(box)),
         "test.xml:3: <rect> holds no elements (found <qr>)"},
        {"no elements", Around(QString()), "test.xml:3: the design has no elements"},
        {"edges adding up to no number",
         QStringLiteral("<design version=\"1\" unit=\"in\" width=\"3.5\" height=\"2\">\n  <rect left=\"1e308\" "
                        "right=\"-1e308\" top=\"0\" height=\"1\" fill=\"#000000\"/>\n</design>"),
         "test.xml:2: <rect> has edges too far out to place on the card (88.9 x 50.8 mm)"},
        {"text taller than the card",
         Around(QStringLiteral("  <text field=\"name\" %1 font=\"serif\" size=\"450\"/>").arg(box)),
         "test.xml:2: <text>: a size of 450 pt (158.75 mm) is taller than the card (55 mm high)"},
        {"text taller than a card of a millionth of a millimetre",
         QStringLiteral("<design version=\"1\" width=\"0.000001\" height=\"0.000001\">\n  <text field=\"name\" "
                        "left=\"0\" right=\"0\" top=\"0\" bottom=\"0\" font=\"serif\" size=\"8\"/>\n</design>"),
         "test.xml:2: <text>: a size of 8 pt (2.82222 mm) is taller than the card (1e-06 mm high)"},
    };
    // Every row must be refused with an error that starts with the expected text; on failure the
    // stream shows both in full.
    for (const BadDesign& row : rows) {
        SCOPED_TRACE(row.what);
        QString error;
        const std::optional<CardDesign> design = FromText(row.text, &error);
        EXPECT_FALSE(design);
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(row.message)))
            << "got:  " << error.toStdString() << "\nwant: " << row.message;
    }
}

// A small SVG drawing: a red square on a 40 x 20 canvas.
const QByteArray kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">
<rect x="0" y="0" width="40" height="20" fill="#CC0000"/></svg>)";

QByteArray Png(int width, int height)
{
    // A solid blue RGB32 image, encoded as PNG into memory through a QBuffer.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One PNG chunk: length, type, data, CRC.
QByteArray PngChunk(const QByteArray& type, const QByteArray& data)
{
    // Big-endian, with the most significant byte first, as PNG stores its numbers.
    const auto be32 = [](quint32 v) {
        QByteArray bytes;
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(static_cast<char>((v >> shift) & 0xFF));
        return bytes;
    };
    const QByteArray body = type + data;
    // The CRC-32 that PNG uses, computed bit by bit. The register starts at all ones, the
    // reflected polynomial is 0xEDB88320, and the result is inverted at the end. It covers type
    // and data but not the length.
    quint32 crc = 0xFFFFFFFFu;
    for (char c : body) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return be32(static_cast<quint32>(data.size())) + body + be32(~crc);
}

// A PNG file declaring `width` x `height` pixels and holding none of them.
QByteArray PngHeader(quint32 width, quint32 height)
{
    QByteArray header;
    // Width, then height, each big-endian.
    for (quint32 v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(static_cast<char>((v >> shift) & 0xFF));
    header.append("\x08\x02\x00\x00\x00", 5);
    // The PNG signature, then a header declaring the size, an empty data chunk and the end chunk.
    // A reader can learn the size without any pixel data.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", {})
           + PngChunk("IEND", {});
}

class DesignPictures : public TempTreeTest {
protected:
    // A design in the folder `folder` (its own name), holding `body`.
    std::optional<CardDesign> LoadFolderDesign(const QString& folder, const QString& body, QString* error)
    {
        // The file takes the folder's last component as its name, so "acme" is written as
        // acme/acme.xml and "d" as d/d.xml, the path the errors name. FindDesign is then given the
        // folder itself.
        Write(folder + QLatin1Char('/') + QFileInfo(folder).fileName() + QStringLiteral(".xml"), Around(body).toUtf8());
        return FindDesign(Path(folder), error);
    }
};

// Pictures are read from the design's own folder, SVG drawings kept as
// drawings and other pictures decoded; a design kept in a folder is chosen
// by the folder's path.
TEST_F(DesignPictures, ReadsPicturesFromTheDesignsFolder)
{
    // src paths are taken from the design's folder: one picture sits at its top, one in a
    // subfolder.
    Write(QStringLiteral("acme/logo.svg"), kSvg);
    Write(QStringLiteral("acme/pictures/band.png"), Png(30, 10));
    QString error;
    const std::optional<CardDesign> design = LoadFolderDesign(
        QStringLiteral("acme"),
        QStringLiteral("  <image id=\"logo\" field=\"logo\" src=\"logo.svg\" left=\"5\" top=\"5\" width=\"20\" "
                       "height=\"10\"/>\n  <image src=\"pictures/band.png\" bleed=\"true\" left=\"0\" top=\"0\" "
                       "width=\"100%\" height=\"4\"/>"),
        &error);
    ASSERT_TRUE(design) << error.toStdString();
    const Image& logo = *design->elements[0].As<Image>();
    EXPECT_EQ(logo.field, QStringLiteral("logo"));
    ASSERT_TRUE(logo.picture);
    EXPECT_TRUE(logo.picture->IsSvg());
    // An SVG keeps its own size from its width and height, 40 x 20, while a PNG is decoded to its
    // pixels, 30 x 10.
    EXPECT_EQ(logo.picture->size, QSizeF(40, 20));
    const Image& band = *design->elements[1].As<Image>();
    ASSERT_TRUE(band.picture);
    EXPECT_FALSE(band.picture->IsSvg());
    EXPECT_EQ(band.picture->raster.size(), QSize(30, 10));
    EXPECT_TRUE(design->elements[1].bleed);
    // What bleeds may touch the card's edge; the safe area holds for the rest.
    EXPECT_TRUE(ElementsOutsideSafeArea(*design, design->SizeMm()).isEmpty());
}

TEST_F(DesignPictures, RefusesBadPicturesNamingFileLineAndReason)
{
    Write(QStringLiteral("d/garbage.png"), "this is no picture at all");
    // Declares 8000 x 6000 = 48 million pixels and holds none of them, so the size must be refused
    // from the header alone.
    Write(QStringLiteral("d/huge.png"), PngHeader(8000, 6000));
    Write(QStringLiteral("d/outside.svg"),
          R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="10" height="10">
<image xlink:href="/etc/hostname" width="10" height="10"/></svg>)");
    Write(QStringLiteral("d/styled.svg"), R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">
<rect width="10" height="10" style="fill: url(other.svg#paint)"/></svg>)svg");
    Write(QStringLiteral("d/entity.svg"), R"(<?xml version="1.0"?>
<!DOCTYPE svg [<!ENTITY secret SYSTEM "file:///etc/hostname">]>
<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><text>&secret;</text></svg>)");
    // A directory named like a picture: it exists but is no file, so it reads as not found.
    Folder(QStringLiteral("d/folder.png"));
    struct Row {
        const char* what;
        const char* src;
        const char* reason;
    };
    const Row rows[] = {
        {"missing", "nowhere.png", "not found (looked for "},
        {"a folder", "folder.png", "not found (looked for "},
        {"not a picture", "garbage.png", "not a PNG, JPEG, WebP or SVG picture"},
        {"too many pixels", "huge.png", "8000 x 6000 pixels; pictures of more than 40 megapixels are not read"},
        {"SVG with an outside picture", "outside.svg", "the SVG drawing refers to \"/etc/hostname\" outside itself"},
        {"SVG with an outside paint", "styled.svg", "the SVG drawing refers to url(other.svg#paint) outside itself"},
        {"SVG with an entity", "entity.svg", "the SVG drawing refers to an entity declaration outside itself"},
        {"a web address", "https://example.com/logo.png", "is not a file; a design's pictures are files, never fetched"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QString error;
        const std::optional<CardDesign> design = LoadFolderDesign(
            QStringLiteral("d"),
            QStringLiteral("  <rect left=\"0\" top=\"0\" width=\"5\" height=\"5\" fill=\"#000000\"/>\n"
                           "  <image src=\"%1\" left=\"5\" top=\"5\" width=\"20\" height=\"10\"/>")
                .arg(QString::fromUtf8(row.src)),
            &error);
        EXPECT_FALSE(design);
        const QString start = QStringLiteral("%1:3: picture \"%2\": ").arg(Path(QStringLiteral("d/d.xml")), row.src);
        const QString webStart = QStringLiteral("%1:3: picture \"%2\" ").arg(Path(QStringLiteral("d/d.xml")), row.src);
        // For a web address the message continues without the colon, so either start is accepted.
        EXPECT_TRUE(error.startsWith(start) || error.startsWith(webStart)) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(row.reason))) << error.toStdString();
    }
}

TEST(LoadDesign, ReadsTheBackAndItsRules)
{
    QString error;
    const auto design = FromText(
        Around(QStringLiteral("  <rect left=\"0\" top=\"0\" width=\"100%\" height=\"5\" fill=\"#112233\" bleed=\"true\"/>\n"
                              "  <back>\n"
                              "    <qr id=\"code\" left=\"30\" top=\"15\" width=\"25\" height=\"25\"/>\n"
                              "    <text field=\"web\" left=\"5\" top=\"45\" right=\"5\" height=\"4\" font=\"serif\" "
                              "size=\"7\" align=\"centre\"/>\n"
                              "  </back>")),
        &error);
    ASSERT_TRUE(design) << error.toStdString();
    EXPECT_EQ(design->elements.size(), 1);
    EXPECT_TRUE(design->elements[0].bleed);
    ASSERT_TRUE(design->HasBack());
    ASSERT_EQ(design->backElements.size(), 2);
    EXPECT_TRUE(design->backElements[0].As<Qr>());
    EXPECT_EQ(design->backElements[1].line, 5);

    // A second <back> is named with the line of the first. A back's close-gap sees only back
    // elements, so the front's id is unknown there.
    const BadDesign rows[] = {
        {"two backs", Around(QStringLiteral("  <back><qr left=\"5\" top=\"5\" width=\"9\" height=\"9\"/></back>\n"
                                            "  <back><qr left=\"5\" top=\"5\" width=\"9\" height=\"9\"/></back>")),
         "test.xml:3: a second <back>; the first is on line 2"},
        {"an empty back", Around(QStringLiteral("  <rect left=\"0\" top=\"0\" width=\"9\" height=\"9\" fill=\"#000000\"/>\n"
                                                "  <back>\n  </back>")),
         "test.xml:3: <back> has no elements"},
        {"a back inside a back", Around(QStringLiteral("  <back><back/></back>")),
         "test.xml:2: unknown element <back> in <back>"},
        {"bleed on a text",
         Around(QStringLiteral("  <text field=\"name\" left=\"5\" top=\"5\" width=\"20\" height=\"4\" font=\"serif\" "
                               "size=\"8\" bleed=\"true\"/>")),
         "test.xml:2: <text> has no attribute \"bleed\""},
        {"an image without a picture", Around(QStringLiteral("  <image left=\"5\" top=\"5\" width=\"9\" height=\"9\"/>")),
         "test.xml:2: <image> needs \"field\", \"src\" or both"},
        {"a back naming the front in close-gap",
         Around(QStringLiteral("  <qr id=\"front\" left=\"5\" top=\"40\" width=\"9\" height=\"9\"/>\n  <back>\n"
                               "    <text field=\"web\" left=\"5\" top=\"5\" width=\"20\" height=\"4\" font=\"serif\" "
                               "size=\"8\" close-gap=\"front\"/>\n  </back>")),
         "test.xml:4: close-gap names \"front\", which is no element's id"},
    };
    for (const BadDesign& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(FromText(row.text, &error));
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(row.message)))
            << "got:  " << error.toStdString() << "\nwant: " << row.message;
    }
}

TEST(LoadDesign, RejectsTextThatIsNotUtf8AndFilesTooLarge)
{
    QString error;
    QByteArray bytes = Around(QStringLiteral("  <text field=\"name\" left=\"5\" top=\"5\" width=\"20\" height=\"4\" "
                                             "font=\"serif\" size=\"8\" sample=\"X\"/>"))
                           .toUtf8();
    // Puts a lone byte that is not valid UTF-8 into the sample, so the error names the line
    // holding it.
    bytes.replace("\"X\"", "\"\xE9\"");
    EXPECT_FALSE(LoadDesignFromBytes(bytes, QStringLiteral("latin1.xml"), &error));
    EXPECT_EQ(error, QStringLiteral("latin1.xml:2: not UTF-8 text"));

    // One byte over kMaxDesignBytes is refused by size alone, so the error carries no line.
    EXPECT_FALSE(LoadDesignFromBytes(QByteArray(kMaxDesignBytes + 1, ' '), QStringLiteral("big.xml"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("big.xml: too large for a design file"))) << error.toStdString();

    // For a path that cannot be opened, the error gives the path and then the reason after "cannot
    // be read: ".
    EXPECT_FALSE(LoadDesign(QStringLiteral("/nonexistent/quorlin/none.xml"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("/nonexistent/quorlin/none.xml: cannot be read: ")))
        << error.toStdString();
}

// Every cut of a good file, and damaged copies of it, give a design or an
// error naming the file and a line: never a crash.
TEST(LoadDesign, SurvivesTruncatedAndDamagedFiles)
{
    const QByteArray classic = ReadAll(kClassic);
    // +9 is the length of "</design>", so end lies just past the closing tag. If the tag is not
    // found, indexOf gives -1, end becomes 8, and the ASSERT_GT stops the test.
    const qsizetype end = classic.indexOf("</design>") + 9;
    ASSERT_GT(end, 9);
    // Every prefix lacks the complete closing tag, so each must be refused with an error naming
    // the file. ASSERT stops at the first failing cut instead of reporting thousands.
    for (qsizetype size = 0; size < end; ++size) {
        QString error;
        const auto design = LoadDesignFromBytes(classic.first(size), QStringLiteral("classic.xml"), &error);
        ASSERT_FALSE(design) << "cut at " << size;
        ASSERT_TRUE(error.startsWith(QStringLiteral("classic.xml:"))) << error.toStdString();
    }
    const QByteArray modern = ReadAll(kModern);
    // A fixed seed makes the same 1000 damaged copies on every run.
    std::mt19937 random(15);
    // The literal is split before abz09 because a hex escape takes every following hex digit.
    // sizeof noise - 1 leaves out only the terminating null, not the embedded one.
    const char noise[] = "<>/=\"'#%&;-. \n\x00\xff\xc3" "abz09";
    int loaded = 0;
    for (int round = 0; round < 1000; ++round) {
        QByteArray damaged = modern;
        // One to four changes per copy. Each change overwrites a byte with noise, deletes up to 39
        // bytes, or inserts up to 30 bytes copied from elsewhere in the copy.
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < changes; ++k) {
            const qsizetype at = static_cast<qsizetype>(random() % damaged.size());
            switch (random() % 3) {
            case 0: damaged[at] = noise[random() % (sizeof noise - 1)]; break;
            case 1: damaged.remove(at, static_cast<qsizetype>(random() % 40)); break;
            default: damaged.insert(at, damaged.mid(static_cast<qsizetype>(random() % damaged.size()), 30)); break;
            }
        }
        QString error;
        const auto design = LoadDesignFromBytes(damaged, QStringLiteral("modern.xml"), &error);
        if (design) {
            ++loaded;
            continue;
        }
        // A damaged copy may still load; one that fails must name the file.
        ASSERT_TRUE(error.startsWith(QStringLiteral("modern.xml:"))) << error.toStdString();
    }
    // At least one of the 1000 copies must be refused, or the damage tested nothing.
    EXPECT_LT(loaded, 1000);
}

// --- Fields ---

TEST(DesignFields, NamesAreUniqueAndTheManualListsEach)
{
    QFile manual(QStringLiteral(QUORLIN_SOURCE_DIR "/core/design/quorlin-design.5"));
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
    // Backslashes are stripped because troff escapes characters in names, as in \-. Each field
    // must then appear as a .B line of its own.
    const QString page = QString::fromUtf8(manual.readAll()).remove(QLatin1Char('\\'));
    QSet<QString> seen;
    for (const Field& field : Fields()) {
        const QString name = QString::fromLatin1(field.name);
        SCOPED_TRACE(field.name);
        EXPECT_FALSE(seen.contains(name));
        seen.insert(name);
        // FindField returns a pointer into the Fields() table itself.
        EXPECT_EQ(FindField(name), &field);
        EXPECT_TRUE(page.contains(QStringLiteral(".B ") + name + QLatin1Char('\n')));
    }
    // Lookup is exact, so a capitalised name is not found.
    EXPECT_FALSE(FindField(u"Name"));
    EXPECT_EQ(FieldNames(FieldKind::Picture), QStringList({"photo", "logo"}));
}

TEST(DesignFields, TheDocumentedExamplesLoad)
{
    const QString readme = QString::fromUtf8(ReadAll(QStringLiteral(QUORLIN_SOURCE_DIR "/README.md")));
    const qsizetype section = readme.indexOf(QStringLiteral("## Card designs\n"));
    ASSERT_GE(section, 0);
    // +7 skips "```xml\n", and the example runs to the next fence.
    const qsizetype start = readme.indexOf(QStringLiteral("```xml\n"), section) + 7;
    const QString fromReadme = readme.mid(start, readme.indexOf(QStringLiteral("```"), start) - start);

    QString manual = QString::fromUtf8(ReadAll(QStringLiteral(QUORLIN_SOURCE_DIR "/core/design/quorlin-design.5")));
    // +17 skips ".SH EXAMPLES\n.nf\n", and the example runs up to ".fi\n".
    manual = manual.mid(manual.indexOf(QStringLiteral(".SH EXAMPLES\n.nf\n")) + 17);
    const QString fromManual = manual.left(manual.indexOf(QStringLiteral(".fi\n")));

    for (const QString& example : {fromReadme, fromManual}) {
        SCOPED_TRACE(example.toStdString());
        QString error;
        const auto design = FromText(example, &error);
        ASSERT_TRUE(design) << error.toStdString();
        // Both examples must load, have four elements, and keep inside the safe area on a 3.5 x 2
        // in card.
        EXPECT_EQ(design->elements.size(), 4);
        EXPECT_EQ(ElementsOutsideSafeArea(*design, {88.9, 50.8}), QStringList());
    }
}

// --- Where designs are found ---

// Points XDG_DATA_HOME at a temporary folder for the test and puts it back.
class DesignFoldersTest : public TempTreeTest {
protected:
    void SetUp() override
    {
        TempTreeTest::SetUp();
        // Remembers whether the variable was set at all, so TearDown can tell an unset variable
        // from an empty one.
        m_had = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        m_old = qgetenv("XDG_DATA_HOME");
        // m_dir is the temporary tree, so the user's design folder lies inside it.
        qputenv("XDG_DATA_HOME", m_dir.path().toLocal8Bit());
    }
    void TearDown() override
    {
        if (m_had)
            qputenv("XDG_DATA_HOME", m_old);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    QString WriteDesign(const QString& file, const QByteArray& bytes)
    {
        // Writes under the user design folder, the one UserDesignFolder is checked to report.
        return Write(QStringLiteral("quorlin/designs/") + file, bytes);
    }

    bool m_had = false;
    QByteArray m_old;
};

TEST_F(DesignFoldersTest, ListsTheUsersDesignsBeforeTheBuiltInOnes)
{
    EXPECT_EQ(UserDesignFolder(), Path(QStringLiteral("quorlin/designs")));
    const QByteArray mine = Around(QStringLiteral("  <line left=\"5\" width=\"3\" top=\"0\" height=\"0\"/>")).toUtf8();
    WriteDesign(QStringLiteral("mine.xml"), mine);
    // A copy of the classic design, edited: it takes the built-in one's place.
    QByteArray edited = ReadAll(kClassic);
    edited.replace("title=\"Classic\"", "title=\"My classic\"");
    WriteDesign(QStringLiteral("Classic.xml"), edited);
    const QString broken = WriteDesign(QStringLiteral("broken.xml"),
                                       Around(QStringLiteral("  <text field=\"titel\" left=\"5\" top=\"5\" width=\"20\" "
                                                             "height=\"4\" font=\"serif\" size=\"8\"/>"))
                                           .toUtf8());
    // A file that is not .xml is passed over without a problem.
    WriteDesign(QStringLiteral("notes.txt"), "not a design");

    const DesignCatalogue catalogue = FindDesigns();
    QStringList names;
    for (const FoundDesign& found : catalogue.designs)
        names.append(found.name);
    // Names come in alphabetical order ignoring case, with user and built-in designs mixed. broken
    // is left out and is reported as the only problem.
    EXPECT_EQ(names, QStringList({"address-label", "band", "Classic", "mine", "modern"}));
    EXPECT_EQ(catalogue.designs[2].origin, DesignOrigin::User);
    EXPECT_EQ(catalogue.designs[2].title, QStringLiteral("My classic"));
    EXPECT_EQ(catalogue.designs[4].origin, DesignOrigin::BuiltIn);
    EXPECT_EQ(catalogue.designs[4].path, kModern);
    ASSERT_EQ(catalogue.problems.size(), 1);
    EXPECT_TRUE(catalogue.problems[0].startsWith(broken + QStringLiteral(":2: unknown field \"titel\"")))
        << catalogue.problems[0].toStdString();

    QStringList problems;
    EXPECT_EQ(DesignNames(&problems), names);
    EXPECT_EQ(problems, catalogue.problems);

    QString error;
    // Lookup by name ignores case and finds the user's Classic; a path to a file works too.
    const std::optional<CardDesign> classic = FindDesign(QStringLiteral("classic"), &error);
    ASSERT_TRUE(classic) << error.toStdString();
    EXPECT_EQ(classic->title, QStringLiteral("My classic"));
    EXPECT_TRUE(FindDesign(Path(QStringLiteral("quorlin/designs/mine.xml")), &error));

    EXPECT_FALSE(FindDesign(QStringLiteral("broken"), &error));
    EXPECT_TRUE(error.startsWith(broken + QStringLiteral(":2: "))) << error.toStdString();
    EXPECT_FALSE(FindDesign(QStringLiteral("nope"), &error));
    // An unknown name gets an error listing every design that loaded.
    EXPECT_EQ(error, QStringLiteral("no design called \"nope\"; the designs are address-label, band, Classic, mine, modern"));
}

TEST_F(DesignFoldersTest, ABadUserCopyFallsBackToTheBuiltInDesign)
{
    QByteArray edited = ReadAll(kClassic);
    // Breaks one colour in a copy of the classic design, saved under the same name.
    edited.replace("colour=\"#808080\"", "colour=\"grey\"");
    const QString path = WriteDesign(QStringLiteral("classic.xml"), edited);

    const DesignCatalogue catalogue = FindDesigns();
    ASSERT_EQ(catalogue.problems.size(), 1);
    EXPECT_TRUE(catalogue.problems[0].startsWith(path + QStringLiteral(":")));
    EXPECT_TRUE(catalogue.problems[0].contains(QStringLiteral("bad colour \"grey\"")));
    // The broken copy is reported, and the built-in classic keeps its place at index 2, after
    // address-label and band.
    ASSERT_GE(catalogue.designs.size(), 3);
    EXPECT_EQ(catalogue.designs[2].name, QStringLiteral("classic"));
    EXPECT_EQ(catalogue.designs[2].origin, DesignOrigin::BuiltIn);

    QString error;
    QStringList problems;
    // kDefaultDesign resolves to the built-in classic here, and the third argument collects the
    // same problems the catalogue found.
    const std::optional<CardDesign> classic = FindDesign(QString::fromLatin1(kDefaultDesign), &error, &problems);
    ASSERT_TRUE(classic) << error.toStdString();
    EXPECT_EQ(classic->source, kClassic);
    EXPECT_EQ(problems, catalogue.problems);
}

TEST_F(DesignFoldersTest, WithoutUserFolderTheBuiltInDesignsAreThere)
{
    // Nothing has been written under the data home, and that is no problem.
    QStringList problems;
    const QStringList names = DesignNames(&problems);
    EXPECT_TRUE(names.contains(QStringLiteral("classic")));
    EXPECT_TRUE(names.contains(QStringLiteral("modern")));
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

}  // namespace
