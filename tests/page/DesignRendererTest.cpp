#include "page/DesignRenderer.h"
#include "page/PageComposer.h"
#include "page/Stock.h"

#include "design/DesignFolders.h"
#include "design/DesignLoader.h"

#include "QrDecode.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace page {
namespace {

constexpr int kDpi = 200;

std::shared_ptr<const design::CardDesign> Builtin(const char* name)
{
    QString error;
    const std::optional<design::CardDesign> found =
        design::LoadDesign(design::BuiltInDesignFolder() + QLatin1Char('/') + QLatin1String(name) + ".xml", &error);
    EXPECT_TRUE(found) << error.toStdString();
    return found ? std::make_shared<const design::CardDesign>(*found) : nullptr;
}

std::shared_ptr<const design::CardDesign> FromXml(const QByteArray& elements, const QByteArray& attributes = {})
{
    const QByteArray xml = "<design version=\"1\" unit=\"mm\" width=\"85\" height=\"55\" safe-area=\"3\" " + attributes
                           + ">" + elements + "</design>";
    QString error;
    const std::optional<design::CardDesign> design = design::LoadDesignFromBytes(xml, QStringLiteral("t.xml"), &error);
    EXPECT_TRUE(design) << error.toStdString();
    return design ? std::make_shared<const design::CardDesign>(*design) : nullptr;
}

QImage Photo()
{
    QImage photo(300, 400, QImage::Format_RGB32);
    photo.fill(QColor(40, 90, 160));
    return photo;
}

// A contact with every field a design can show, long lines included.
card::SheetContent FullContent()
{
    card::SheetContent c;
    c.name = QStringLiteral("Maximiliane Oberhauser-Lindqvist");
    c.organisation = QStringLiteral("Nordwind Präzisionsinstrumente GmbH, Forschung und Entwicklung");
    c.address1 = QStringLiteral("Hafenstraße 123, Gebäude C, 4. Obergeschoss");
    c.address2 = QStringLiteral("20457 Hamburg");
    c.address3 = QStringLiteral("Deutschland");
    c.phone = QStringLiteral("+49 40 1234 5678");
    c.email = QStringLiteral("maximiliane.oberhauser-lindqvist@nordwind-instrumente.example");
    c.web = QStringLiteral("https://www.nordwind-instrumente.example/team/oberhauser");
    for (const char* field : {"title", "role", "nickname", "note", "name.given", "name.family", "organisation.name",
                              "organisation.units", "address.street", "address.locality", "address.postcode",
                              "address.country", "phone.main", "phone.work", "phone.home", "phone.mobile", "email.1",
                              "email.2"})
        c.fields.insert(QString::fromLatin1(field), QStringLiteral("Leiterin Forschung und Entwicklung Optik"));
    c.fields.insert(QStringLiteral("postal1"), c.address1);
    c.fields.insert(QStringLiteral("postal2"), c.address2);
    c.fields.insert(QStringLiteral("postal3"), c.address3.toUpper());
    c.photo = Photo();
    c.photoVisible = true;
    c.logoPlaceholderVisible = false;
    c.logoFrameVisible = false;
    c.code = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Maximiliane Oberhauser-Lindqvist\r\nEND:VCARD\r\n";
    return c;
}

bool IsWhite(QRgb pixel)
{
    return qRed(pixel) > 250 && qGreen(pixel) > 250 && qBlue(pixel) > 250;
}

// Every built-in design, on the card sizes people print on, keeps every
// mark inside its safe area, however long the contact's lines: boxes by the
// layout, and the pixels drawn.
TEST(DesignRenderer, BuiltInDesignsKeepEveryMarkInsideTheSafeArea)
{
    const QList<QSizeF> cards{{88.9, 50.8}, {85, 54}, {85, 55}, {90, 50}, {90, 55}};
    // Mailing and address labels: Avery 5160, 5163, L7163.
    const QList<QSizeF> labels{{66.675, 25.4}, {101.6, 50.8}, {99.1, 38.1}};
    for (const design::FoundDesign& found : design::FindDesigns().designs) {
        if (found.origin != design::DesignOrigin::BuiltIn)
            continue;
        const bool label = found.name == QLatin1String("address-label");
        const auto design = Builtin(found.name.toLatin1().constData());
        ASSERT_TRUE(design);
        DesignRenderer renderer(design);
        const double safe = design->SafeAreaMm();
        // The classic card has no safe area of its own: on stock its marks
        // are kept inside the cut by its own renderer.
        if (safe <= 0)
            continue;
        for (const QSizeF& card : label ? labels : cards) {
            SCOPED_TRACE(
                QStringLiteral("%1 on %2 x %3 mm").arg(found.name).arg(card.width()).arg(card.height()).toStdString());
            card::SheetContent content = FullContent();
            for (const design::Element& e : design->elements) {
                const design::Rect* rect = e.As<design::Rect>();
                if ((rect && rect->cut) || e.bleed)
                    continue;
                const std::optional<QRectF> box = renderer.ElementRect(e, content, card);
                if (!box)
                    continue;
                EXPECT_GE(box->left(), safe - 1e-6) << e.Describe().toStdString();
                EXPECT_GE(box->top(), safe - 1e-6) << e.Describe().toStdString();
                EXPECT_LE(box->right(), card.width() - safe + 1e-6) << e.Describe().toStdString();
                EXPECT_LE(box->bottom(), card.height() - safe + 1e-6) << e.Describe().toStdString();
            }
            DesignPaint how;
            how.frontQr = true;
            // What bleeds is meant to reach the card's edge: the marks
            // checked are everything else's.
            design::CardDesign withoutBleed = *design;
            withoutBleed.elements.removeIf([](const design::Element& e) { return e.bleed; });
            DesignRenderer marks(std::make_shared<const design::CardDesign>(withoutBleed));
            const QImage image = marks.RenderCard(content, card, kDpi, how);
            // A ring just inside the card's edge, a little narrower than the
            // safe area (antialiased edges may spill part of a pixel).
            const int ring = static_cast<int>(std::floor((safe - 0.3) * kDpi / 25.4));
            int marked = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const bool inRing = x < ring || y < ring || x >= image.width() - ring || y >= image.height() - ring;
                    if (inRing && !IsWhite(image.pixel(x, y)))
                        ++marked;
                }
            }
            EXPECT_EQ(marked, 0);
        }
    }
}

// A design on a card smaller than it was drawn for (modern on an Avery
// 5160 label) leaves off the texts the card has no room for, says so, and
// never paints them: every text with a value is either drawn inside the
// card's safe area or named as left off. On a portrait card it says that
// the design is drawn for landscape cards.
TEST(DesignRenderer, TextsACardHasNoRoomForAreLeftOffAndSaid)
{
    const auto modern = Builtin("modern");
    ASSERT_TRUE(modern);
    DesignRenderer renderer(modern);
    const QSizeF label(66.675, 25.4);
    const card::SheetContent content = FullContent();
    const DesignCheck check = renderer.Check(content, label, kDpi);
    QSet<QString> accounted;
    for (const DesignTextCheck& t : check.texts)
        accounted.insert(t.id);
    for (const DesignTextCheck& t : check.leftOff) {
        EXPECT_FALSE(accounted.contains(t.id)) << t.id.toStdString();
        accounted.insert(t.id);
    }
    for (const design::Element& e : modern->elements) {
        const design::Text* text = e.As<design::Text>();
        if (!text || FieldText(content, text->field).isEmpty())
            continue;
        EXPECT_TRUE(accounted.contains(e.id)) << e.id.toStdString();
        if (const std::optional<QRectF> box = renderer.ElementRect(e, content, label))
            EXPECT_LE(box->bottom(), label.height() - modern->SafeAreaMm() + 1e-6) << e.id.toStdString();
    }
    ASSERT_FALSE(check.leftOff.isEmpty());
    EXPECT_EQ(check.leftOff.size(), check.Warnings().filter(QStringLiteral("left off")).size());
    EXPECT_TRUE(check.portraitCard.isEmpty());

    // Nothing is painted in the strip below the safe area's bottom edge.
    const QImage image = renderer.RenderCard(content, label, kDpi, DesignPaint{});
    const int safeBottom = static_cast<int>(std::ceil((label.height() - modern->SafeAreaMm()) * kDpi / 25.4));
    for (int y = safeBottom; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ASSERT_TRUE(IsWhite(image.pixel(x, y))) << x << "," << y;
    }

    const DesignCheck portrait = renderer.Check(content, QSizeF(50, 90), kDpi);
    EXPECT_EQ(portrait.portraitCard, QSizeF(50, 90));
    EXPECT_FALSE(portrait.Warnings().filter(QStringLiteral("portrait")).isEmpty());
}

// A design drawn for 85 x 55 mm reflows onto a card of other proportions:
// the photo keeps its size and its distance from the right edge, the texts
// their start; nothing is stretched or letterboxed.
TEST(DesignRenderer, ReflowingDesignFollowsTheCardsEdges)
{
    const auto modern = Builtin("modern");
    ASSERT_TRUE(modern);
    DesignRenderer renderer(modern);
    const card::SheetContent content = FullContent();
    const design::Element* photo = modern->Find(QStringLiteral("photo"));
    const design::Element* name = modern->Find(QStringLiteral("name"));
    ASSERT_TRUE(photo && name);
    const QRectF onA4 = *renderer.ElementRect(*photo, content, {85, 54});
    const QRectF onLetter = *renderer.ElementRect(*photo, content, {88.9, 50.8});
    EXPECT_DOUBLE_EQ(onA4.width(), onLetter.width());
    EXPECT_NEAR(85 - onA4.right(), 88.9 - onLetter.right(), 1e-9);
    EXPECT_DOUBLE_EQ(renderer.ElementRect(*name, content, {85, 54})->left(),
                     renderer.ElementRect(*name, content, {88.9, 50.8})->left());
}

// An empty line leaves no gap: what its close-gap names moves up, and an
// empty one of those closes its own gap in turn.
TEST(DesignRenderer, EmptyLinesCloseTheirGaps)
{
    const auto modern = Builtin("modern");
    ASSERT_TRUE(modern);
    DesignRenderer renderer(modern);
    const QSizeF card(85, 55);
    const auto top = [&](const card::SheetContent& c, const char* id) {
        const std::optional<QRectF> r = renderer.ElementRect(*modern->Find(QString::fromLatin1(id)), c, card);
        return r ? r->top() : -1.0;
    };
    const card::SheetContent full = FullContent();
    card::SheetContent noTitle = full;
    noTitle.fields.remove(QStringLiteral("title"));
    EXPECT_EQ(top(noTitle, "title"), -1.0);  // not shown
    EXPECT_DOUBLE_EQ(top(noTitle, "organisation"), top(full, "title"));
    // Everything under the title moves up by as much: no space is kept for it.
    const double step = top(full, "organisation") - top(full, "title");
    EXPECT_DOUBLE_EQ(top(noTitle, "rule"), top(full, "rule") - step);
    EXPECT_DOUBLE_EQ(top(noTitle, "email"), top(full, "email") - step);
    EXPECT_DOUBLE_EQ(top(noTitle, "address3"), top(full, "address3") - step);

    card::SheetContent noPhones = full;
    noPhones.fields.remove(QStringLiteral("phone.main"));
    noPhones.fields.remove(QStringLiteral("phone.mobile"));
    EXPECT_DOUBLE_EQ(top(noPhones, "email"), top(full, "phone.work"));
    EXPECT_DOUBLE_EQ(top(noPhones, "address2") - top(noPhones, "address1"),
                     top(full, "address2") - top(full, "address1"));
}

// A design tells how many address lines it shows, so that cards are placed
// for that many (batch::PlaceContactForDesign); it warns when placing them
// had to join lines, which the classic card's five would not have.
TEST(DesignRenderer, SaysHowManyAddressLinesItShowsAndWarnsOfJoinedOnes)
{
    const auto modern = Builtin("modern");
    const auto label = Builtin("address-label");
    ASSERT_TRUE(modern && label);
    DesignRenderer renderer(modern);
    EXPECT_EQ(renderer.AddressLines(), 4);
    EXPECT_EQ(DesignRenderer(label).AddressLines(), 5);
    EXPECT_EQ(DesignRenderer(FromXml("<text field=\"name\" left=\"5\" top=\"5\" width=\"30\" height=\"5\" "
                                     "font=\"sans-serif\" size=\"10\"/>"))
                  .AddressLines(),
              0);

    card::SheetContent c;
    c.name = QStringLiteral("John Doe");
    c.address1 = QStringLiteral("Street4, Building 6");
    c.address2 = QStringLiteral("Floor 8");
    c.address3 = QStringLiteral("New York, 12345");
    c.address4 = QStringLiteral("USA");
    c.addressJoined = true;
    QStringList shown;
    const DesignCheck joined = renderer.Check(c, {85, 55}, 300);
    for (const DesignTextCheck& t : joined.texts) {
        if (t.id.startsWith(QLatin1String("address")))
            shown += t.lines;
    }
    EXPECT_EQ(shown, (QStringList{"Street4, Building 6", "Floor 8", "New York, 12345", "USA"}));
    EXPECT_EQ(joined.Warnings(),
              QStringList{"The address has more lines than the design's 4; some are joined with commas."});
    c.addressJoined = false;
    EXPECT_TRUE(renderer.Check(c, {85, 55}, 300).Warnings().isEmpty());
    // Five lines joined are the classic card's warning already.
    c.addressJoined = true;
    EXPECT_TRUE(DesignRenderer(label).Check(c, {66.7, 25.4}, 300).Warnings().isEmpty());
}

// A text beside a photo or QR code that does not show takes the room it
// leaves: modern's name and organisation beside the photo, its contact
// lines beside the QR code.
TEST(DesignRenderer, TextsBesideAHiddenElementTakeItsRoom)
{
    const auto modern = Builtin("modern");
    ASSERT_TRUE(modern);
    DesignRenderer renderer(modern);
    const auto points = [](const DesignCheck& check, const char* id) {
        for (const DesignTextCheck& t : check.texts) {
            if (t.id == QLatin1String(id))
                return t.points;
        }
        return 0.0;
    };
    card::SheetContent withPhoto = FullContent();
    card::SheetContent noPhoto = withPhoto;
    noPhoto.photo = QImage();
    DesignPaint qr;
    qr.frontQr = true;
    const DesignCheck besidePhoto = renderer.Check(withPhoto, {85, 55}, 300, qr);
    const DesignCheck alone = renderer.Check(noPhoto, {85, 55}, 300);
    EXPECT_GT(points(alone, "name"), points(besidePhoto, "name"));
    EXPECT_GT(points(alone, "organisation"), points(besidePhoto, "organisation"));
    EXPECT_GT(points(alone, "email"), points(besidePhoto, "email")) << "the QR code is beside it only when asked for";
    EXPECT_EQ(points(renderer.Check(withPhoto, {85, 55}, 300), "email"), points(alone, "email"));

    // Drawn, the widened lines keep clear of the card's edge; beside the
    // photo and code nothing reaches into them.
    for (const auto& [content, how] : {std::pair{withPhoto, qr}, std::pair{noPhoto, DesignPaint{}}}) {
        const QImage card = renderer.RenderCard(content, {85, 55}, 300, how);
        const double px = 300 / 25.4;
        for (int y = 0; y < card.height(); ++y) {
            for (int x = card.width() - static_cast<int>(3 * px); x < card.width(); ++x)
                ASSERT_TRUE(IsWhite(card.pixel(x, y))) << x << "," << y;
        }
    }
    const QImage drawn = renderer.RenderCard(withPhoto, {85, 55}, 300, qr);
    for (const char* id : {"photo", "qr"}) {
        const QRectF box = *renderer.ElementRect(*modern->Find(QString::fromLatin1(id)), withPhoto, {85, 55});
        const double px = 300 / 25.4;
        // A strip 1 mm wide left of the box stays white: no text runs on into it.
        for (int y = static_cast<int>(box.top() * px); y < static_cast<int>(box.bottom() * px); ++y) {
            for (int x = static_cast<int>((box.left() - 1) * px); x < static_cast<int>(box.left() * px); ++x)
                ASSERT_TRUE(IsWhite(drawn.pixel(x, y))) << id << " " << x << "," << y;
        }
    }
}

// The fit rule: full size when it fits; shrunk down to its floor; then
// wrapped onto the lines allowed; then cut, and the check says so.
TEST(DesignRenderer, TextsFollowTheirFitRule)
{
    const auto design = FromXml(
        "<text id=\"one\" field=\"name\" left=\"5\" top=\"5\" width=\"30\" height=\"5\" font=\"sans-serif\" "
        "size=\"10\" "
        "shrink=\"70%\"/>"
        "<text id=\"two\" field=\"title\" left=\"5\" top=\"15\" width=\"30\" height=\"5\" font=\"sans-serif\" "
        "size=\"10\" shrink=\"90%\" lines=\"2\"/>");
    ASSERT_TRUE(design);
    DesignRenderer renderer(design);
    const struct {
        const char* what;
        const char* name;
        const char* title;
        bool shrunk, wrapped, clipped;
        int titleLines;
    } cases[] = {
        {"short lines fit as designed", "Ann Lee", "CEO", false, false, false, 1},
        {"a longer name shrinks", "Annabelle Leeward", "CEO", true, false, false, 1},
        {"a long title wraps", "Ann Lee", "Head of Global Operations", false, true, false, 2},
        {"text beyond every rule is cut", "Annabelle Maximiliane Leeward-Smith-Oberhauser of Westminster", "CEO", true,
         false, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        card::SheetContent content;
        content.name = QString::fromUtf8(c.name);
        content.fields.insert(QStringLiteral("title"), QString::fromUtf8(c.title));
        const DesignCheck check = renderer.Check(content, {85, 55}, 300);
        ASSERT_EQ(check.texts.size(), 2);
        const DesignTextCheck& name = check.texts[0];
        const DesignTextCheck& title = check.texts[1];
        EXPECT_EQ(name.shrunk, c.shrunk);
        EXPECT_EQ(name.clipped, c.clipped);
        EXPECT_GE(name.points, 10 * 0.7 - 0.05);
        EXPECT_EQ(title.wrapped, c.wrapped);
        EXPECT_EQ(title.lines.size(), c.titleLines);
        if (!c.clipped) {
            EXPECT_EQ(name.lines.join(QLatin1Char(' ')), content.name);
        } else {
            // Cut after a whole word, an ellipsis for the rest.
            ASSERT_EQ(name.lines.size(), 1);
            const QString shown = name.lines.first();
            ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            const QString kept = shown.chopped(1);
            EXPECT_FALSE(kept.isEmpty());
            EXPECT_TRUE(content.name.startsWith(kept + u' ')) << shown.toStdString();
        }
        EXPECT_EQ(check.Warnings().size(), c.clipped ? 1 : 0);
        if (c.clipped) {
            EXPECT_TRUE(check.Warnings().first().contains(QStringLiteral("(line 1)")));
        }
    }
    // Without a shrink floor a text keeps its size and goes straight to
    // being cut.
    const auto fixedSize = FromXml(
        "<text field=\"name\" left=\"5\" top=\"5\" width=\"20\" height=\"5\" "
        "font=\"sans-serif\" size=\"10\"/>");
    ASSERT_TRUE(fixedSize);
    card::SheetContent longName;
    longName.name = QStringLiteral("Annabelle Maximiliane Leeward");
    const DesignTextCheck fixedCheck = DesignRenderer(fixedSize).Check(longName, {85, 55}, 300).texts.first();
    EXPECT_TRUE(fixedCheck.clipped);
    EXPECT_FALSE(fixedCheck.shrunk);
    EXPECT_NEAR(fixedCheck.points, 10, 0.2);

    // A script without spaces is cut between characters.
    card::SheetContent japanese;
    japanese.name = QStringLiteral("東京都千代田区丸の内一丁目株式会社長い名前の会社の代表取締役社長");
    const DesignTextCheck cut = renderer.Check(japanese, {85, 55}, 300).texts.first();
    ASSERT_TRUE(cut.clipped);
    ASSERT_TRUE(cut.lines.first().endsWith(QChar(0x2026)));
    EXPECT_TRUE(japanese.name.startsWith(cut.lines.first().chopped(1)));
    EXPECT_GT(cut.lines.first().size(), 5);
}

// A name written right to left mirrors a design that asks for it: the photo
// moves to the left edge and the lines start at the right.
TEST(DesignRenderer, RightToLeftNamesMirrorTheLayout)
{
    const auto modern = Builtin("modern");
    ASSERT_TRUE(modern);
    DesignRenderer renderer(modern);
    const QSizeF card(85, 55);
    card::SheetContent latin = FullContent();
    latin.name = QStringLiteral("Dana Cohen");
    card::SheetContent hebrew = latin;
    hebrew.name = QStringLiteral("דנה כהן");
    const design::Element& photo = *modern->Find(QStringLiteral("photo"));
    const QRectF latinPhoto = *renderer.ElementRect(photo, latin, card);
    const QRectF hebrewPhoto = *renderer.ElementRect(photo, hebrew, card);
    EXPECT_NEAR(hebrewPhoto.left(), card.width() - latinPhoto.right(), 1e-9);

    // The e-mail line (Latin) ends at the right edge of its mirrored box.
    card::SheetContent onlyEmail;
    onlyEmail.name = hebrew.name;
    onlyEmail.email = QStringLiteral("dana@example.org");
    const QImage image = renderer.RenderCard(onlyEmail, card, kDpi, DesignPaint{});
    const QRectF emailBox = *renderer.ElementRect(*modern->Find(QStringLiteral("email")), onlyEmail, card);
    int rightmost = -1;
    int leftmost = image.width();
    const double px = kDpi / 25.4;
    for (int y = int(emailBox.top() * px); y < int(emailBox.bottom() * px); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!IsWhite(image.pixel(x, y))) {
                rightmost = std::max(rightmost, x);
                leftmost = std::min(leftmost, x);
            }
        }
    }
    EXPECT_NEAR(rightmost, emailBox.right() * px, 3 * px);
    EXPECT_GT(leftmost, emailBox.left() * px + 5 * px);
}

// The optional QR code on the front shows only when the run asks for it,
// and reads back as the contact's vCard.
TEST(DesignRenderer, OptionalFrontQrCodeShowsWhenAskedAndReads)
{
    const auto modern = Builtin("modern");
    ASSERT_TRUE(modern);
    DesignRenderer renderer(modern);
    const card::SheetContent content = FullContent();
    DesignPaint how;
    EXPECT_TRUE(DecodeQrCodes(renderer.RenderCard(content, {85, 55}, 300, how)).isEmpty());
    how.frontQr = true;
    EXPECT_EQ(DecodeQrCodes(renderer.RenderCard(content, {85, 55}, 300, how)), QList<QByteArray>{content.code});
}

// The blank card shows the design's sample texts and placeholders; a
// contact's card never shows them.
TEST(DesignRenderer, BlankCardShowsSamplesAndContactsNever)
{
    const auto design = FromXml(
        "<text id=\"name\" field=\"name\" sample=\"Your Name\" left=\"5\" top=\"5\" width=\"40\" height=\"5\" "
        "font=\"sans-serif\" size=\"10\"/>"
        "<text id=\"logo\" text=\"Logo\" show=\"blank\" left=\"5\" top=\"15\" width=\"40\" height=\"5\" "
        "font=\"sans-serif\" size=\"10\"/>");
    ASSERT_TRUE(design);
    DesignRenderer renderer(design);
    const DesignCheck blank = renderer.Check(card::SheetContent::Design(), {85, 55}, 300);
    ASSERT_EQ(blank.texts.size(), 2);
    EXPECT_EQ(blank.texts[0].lines, QStringList{QStringLiteral("Your Name")});
    card::SheetContent contact;
    contact.name = QStringLiteral("Ann Lee");
    const DesignCheck card = renderer.Check(contact, {85, 55}, 300);
    ASSERT_EQ(card.texts.size(), 1);
    EXPECT_EQ(card.texts[0].lines, QStringList{QStringLiteral("Ann Lee")});
}

// A design with the pictures `files` (name to bytes) beside it, read from
// a folder of its own.
class DesignWithPictures {
public:
    std::shared_ptr<const design::CardDesign> Load(const QByteArray& elements,
                                                   const QList<std::pair<QString, QByteArray>>& files)
    {
        for (const auto& [name, bytes] : files) {
            QFile file(m_dir.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        const QString path = m_dir.filePath(QStringLiteral("d.xml"));
        QFile xml(path);
        EXPECT_TRUE(xml.open(QIODevice::WriteOnly));
        xml.write("<design version=\"1\" unit=\"mm\" width=\"85\" height=\"55\" safe-area=\"3\">" + elements
                  + "</design>");
        xml.close();
        QString error;
        const std::optional<design::CardDesign> design = design::LoadDesign(path, &error);
        EXPECT_TRUE(design) << error.toStdString();
        return design ? std::make_shared<const design::CardDesign>(*design) : nullptr;
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// An SVG drawing of `width` x `height` filled with `colour`.
QByteArray Svg(int width, int height, const char* colour)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">"
                          "<rect width=\"%1\" height=\"%2\" fill=\"%3\"/></svg>")
        .arg(width)
        .arg(height)
        .arg(QLatin1String(colour))
        .toUtf8();
}

QByteArray PngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage Filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

bool Near(QRgb pixel, QColor colour, int slack = 40)
{
    return std::abs(qRed(pixel) - colour.red()) <= slack && std::abs(qGreen(pixel) - colour.green()) <= slack
           && std::abs(qBlue(pixel) - colour.blue()) <= slack;
}

QPoint AtMm(double x, double y, int dpi = kDpi)
{
    return QPoint(static_cast<int>(x * dpi / 25.4), static_cast<int>(y * dpi / 25.4));
}

// The pictures a PDF holds, as pdfimages lists them: one line each.
QStringList PdfImages(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    process.waitForFinished(30000);
    QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.mid(2);  // the heading and its rule
}

// A fixed picture shows in every card, an SVG drawing as lines and shapes:
// the PDF holds no image for it, while a PNG picture is one.
TEST(DesignRenderer, FixedPicturesShowAndSvgStaysVectorInPdf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        GTEST_SKIP() << "pdfimages (poppler-utils) is not installed";
    struct Row {
        const char* what;
        const char* file;
        QByteArray bytes;
        int images;
    };
    const Row rows[] = {
        {"SVG", "logo.svg", Svg(40, 20, "#C00000"), 0},
        {"PNG", "logo.png", PngOf(Filled(40, 20, QColor(0xC0, 0, 0))), 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DesignWithPictures files;
        const auto design = files.Load("<image src=\"" + QByteArray(row.file)
                                           + "\" left=\"10\" top=\"10\" width=\"40\" height=\"20\"/>",
                                       {{QString::fromLatin1(row.file), row.bytes}});
        ASSERT_TRUE(design);
        DesignRenderer renderer(design);
        card::SheetContent content;
        content.name = QStringLiteral("Ann Lee");
        const QImage card = renderer.RenderCard(content, {85, 55}, kDpi, {});
        EXPECT_TRUE(Near(card.pixel(AtMm(30, 20)), QColor(0xC0, 0, 0))) << row.what;
        EXPECT_TRUE(IsWhite(card.pixel(AtMm(5, 5))));

        const QString pdf = files.Path(QStringLiteral("card.pdf"));
        {
            QPdfWriter writer(pdf);
            writer.setPageSize(QPageSize(QSizeF(85, 55), QPageSize::Millimeter));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            writer.setResolution(1200);
            QPainter painter(&writer);
            painter.scale(1200 / 25.4, 1200 / 25.4);
            renderer.Paint(painter, QRectF(0, 0, 85, 55), content, {});
        }
        EXPECT_EQ(PdfImages(pdf).size(), row.images) << PdfImages(pdf).join(QLatin1Char('\n')).toStdString();
    }
}

// <image field="logo"> shows the contact's logo, the design's own picture
// for a contact without one, and a wide logo whole (contained, even where
// the design says cover).
TEST(DesignRenderer, LogoShowsWithItsFallbackAndIsNeverCut)
{
    DesignWithPictures files;
    const auto design = files.Load("<image field=\"logo\" src=\"fallback.svg\" fit=\"cover\" left=\"10\" top=\"10\" "
                                   "width=\"20\" height=\"20\"/>",
                                   {{QStringLiteral("fallback.svg"), Svg(10, 10, "#00A000")}});
    ASSERT_TRUE(design);
    DesignRenderer renderer(design);
    card::SheetContent content;
    content.name = QStringLiteral("Ann Lee");

    // No logo: the fallback fills the square box.
    QImage card = renderer.RenderCard(content, {85, 55}, kDpi, {});
    EXPECT_TRUE(Near(card.pixel(AtMm(20, 20)), QColor(0, 0xA0, 0)));
    EXPECT_TRUE(Near(card.pixel(AtMm(11, 11)), QColor(0, 0xA0, 0)));

    // A wide logo (400 x 150): all of it, across the box's full width, and
    // the box's top and bottom left white.
    QImage logo = Filled(400, 150, QColor(0, 0, 0xC0));
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 20; ++x) {
            logo.setPixel(x, y, qRgb(0xC0, 0, 0));  // its left end red
            logo.setPixel(399 - x, y, qRgb(0xC0, 0, 0));  // and its right end
        }
    }
    content.logo = logo;
    card = renderer.RenderCard(content, {85, 55}, kDpi, {});
    EXPECT_TRUE(Near(card.pixel(AtMm(20, 20)), QColor(0, 0, 0xC0)));
    EXPECT_TRUE(Near(card.pixel(AtMm(10.3, 20)), QColor(0xC0, 0, 0))) << "the logo's left end is cut";
    EXPECT_TRUE(Near(card.pixel(AtMm(29.7, 20)), QColor(0xC0, 0, 0))) << "the logo's right end is cut";
    EXPECT_TRUE(IsWhite(card.pixel(AtMm(20, 11))));
    EXPECT_TRUE(IsWhite(card.pixel(AtMm(20, 29))));
}

// What is marked bleed="true" runs on past the card's edges it touches by
// the bleed asked for, and not at all without one; nothing else does.
TEST(DesignRenderer, BleedingElementsRunPastTheCardsEdge)
{
    const auto design = FromXml("<rect bleed=\"true\" left=\"0\" top=\"0\" width=\"10\" height=\"100%\" fill=\"#0040A0\"/>"
                                "<gradient bleed=\"true\" left=\"0\" bottom=\"0\" width=\"100%\" height=\"5\" "
                                "from=\"#A00000\" to=\"#A00000\"/>"
                                "<rect right=\"0\" top=\"0\" width=\"10\" height=\"10\" fill=\"#00A000\"/>");
    ASSERT_TRUE(design);
    DesignRenderer renderer(design);
    card::SheetContent content;
    content.name = QStringLiteral("Ann Lee");
    for (double bleed : {0.0, 2.0, 3.175}) {
        SCOPED_TRACE(bleed);
        // The page: the card with 4 mm all round.
        QImage page = Filled(static_cast<int>(93 * kDpi / 25.4), static_cast<int>(63 * kDpi / 25.4), Qt::white);
        {
            QPainter painter(&page);
            painter.scale(kDpi / 25.4, kDpi / 25.4);
            DesignPaint how;
            how.bleedMm = bleed;
            renderer.Paint(painter, QRectF(4, 4, 85, 55), content, how);
        }
        const auto blue = [&](double x, double y) { return Near(page.pixel(AtMm(x, y)), QColor(0, 0x40, 0xA0)); };
        const auto red = [&](double x, double y) { return Near(page.pixel(AtMm(x, y)), QColor(0xA0, 0, 0)); };
        EXPECT_TRUE(blue(4.5, 30));
        EXPECT_EQ(blue(3.5, 30), bleed > 0) << "past the card's left edge";
        EXPECT_EQ(blue(4.5, 3.5), bleed > 0) << "past the card's top edge";
        EXPECT_TRUE(blue(4 - bleed + 0.3, 30)) << "the band's left edge";
        EXPECT_FALSE(blue(4 - bleed - 0.3, 30)) << "no further than the bleed";
        EXPECT_EQ(red(50, 59.5), bleed > 0) << "past the card's bottom edge";
        EXPECT_TRUE(red(50, 59 + bleed - 0.3)) << "the strip's bottom edge";
        EXPECT_TRUE(red(50, 58.5));
        EXPECT_FALSE(Near(page.pixel(AtMm(89 + bleed / 2 + 0.2, 8)), QColor(0, 0xA0, 0)))
            << "an element without bleed stays on the card";
        EXPECT_TRUE(Near(page.pixel(AtMm(88.5, 8)), QColor(0, 0xA0, 0)));
    }
}

// The back face paints the design's <back> and nothing of its front.
TEST(DesignRenderer, BackFacePaintsTheBackSection)
{
    const auto design = FromXml("<rect left=\"5\" top=\"5\" width=\"10\" height=\"10\" fill=\"#A00000\"/>"
                                "<back><rect right=\"5\" top=\"5\" width=\"10\" height=\"10\" fill=\"#0000A0\"/>"
                                "<qr left=\"30\" top=\"15\" width=\"25\" height=\"25\"/></back>");
    ASSERT_TRUE(design);
    DesignRenderer renderer(design);
    const card::SheetContent content = FullContent();
    DesignPaint how;
    const QImage front = renderer.RenderCard(content, {85, 55}, 300, how);
    how.face = Face::Back;
    const QImage back = renderer.RenderCard(content, {85, 55}, 300, how);
    EXPECT_TRUE(Near(front.pixel(AtMm(10, 10, 300)), QColor(0xA0, 0, 0)));
    EXPECT_TRUE(IsWhite(front.pixel(AtMm(75, 10, 300))));
    EXPECT_TRUE(IsWhite(back.pixel(AtMm(10, 10, 300))));
    EXPECT_TRUE(Near(back.pixel(AtMm(75, 10, 300)), QColor(0, 0, 0xA0)));
    EXPECT_EQ(DecodeQrCodes(back), QList<QByteArray>{content.code});
    EXPECT_TRUE(DecodeQrCodes(front).isEmpty());
}

// The centre of the dark pixels of `image` inside `rectMm` (page
// millimetres), in page millimetres.
std::optional<QPointF> DarkCentreMm(const QImage& image, const QRectF& rectMm, int dpi)
{
    const double px = dpi / 25.4;
    const QRect r = QRectF(rectMm.topLeft() * px, rectMm.size() * px).toAlignedRect() & image.rect();
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 100) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
        }
    }
    if (n == 0)
        return std::nullopt;
    return QPointF(sx / n / px, sy / n / px);
}

// A design's back is printed behind its front: a marker on the back drawn
// where the front's lies, seen from behind, falls on it within 0.3 mm when
// the paper is turned over its long edge (backs mirrored left to right) or
// its short edge (top to bottom), on every card of the page.
TEST(DesignRenderer, DesignBacksLieBehindTheirFronts)
{
    struct Row {
        const char* what;
        bool shortEdge;
        QByteArray backMarker;  // the place behind the front's marker, seen from the back
    };
    const Row rows[] = {
        {"long edge", false, "right=\"11\" top=\"7\""},
        {"short edge", true, "left=\"11\" bottom=\"7\""},
    };
    constexpr int kPageDpi = 150;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PageStyle style;
        style.design = FromXml("<rect left=\"11\" top=\"7\" width=\"3\" height=\"3\" fill=\"#000000\"/>"
                               "<back><rect " + row.backMarker + " width=\"3\" height=\"3\" fill=\"#000000\"/></back>",
                               "adapt=\"reflow\"");
        ASSERT_TRUE(style.design);
        style.designBacks = true;
        style.flipShortEdge = row.shortEdge;
        const Stock& stock = *FindStock(QStringLiteral("letter-10"));
        PageComposer composer(stock, style);
        card::SheetContent content;
        content.name = QStringLiteral("Ann Lee");
        const std::vector<const card::SheetContent*> cards(stock.CardCount(), &content);
        const std::vector<const QByteArray*> codes(stock.CardCount(), nullptr);
        const QImage front = composer.RenderPage(cards, kPageDpi);
        const QImage back = composer.RenderBackPage(codes, kPageDpi, nullptr, cards);
        const double width = stock.PageSizeMm().width();
        const double height = stock.PageSizeMm().height();
        for (int i = 0; i < stock.CardCount(); ++i) {
            SCOPED_TRACE(i);
            const std::optional<QPointF> f = DarkCentreMm(front, stock.CardRect(i), kPageDpi);
            const std::optional<QPointF> b = DarkCentreMm(back, composer.BackCardRect(i), kPageDpi);
            ASSERT_TRUE(f && b);
            // Where the front's marker lies when the page is seen from behind.
            const QPointF behind = row.shortEdge ? QPointF(f->x(), height - f->y()) : QPointF(width - f->x(), f->y());
            EXPECT_NEAR(b->x(), behind.x(), 0.3);
            EXPECT_NEAR(b->y(), behind.y(), 0.3);
        }
    }
}

// A page composed with a design puts each card in its stock position, and
// the preview's page (RenderPage) is the same as a page painted by hand.
TEST(DesignRenderer, ComposerPaintsTheDesignInEveryCardPosition)
{
    PageStyle style;
    style.design = Builtin("modern");
    const Stock& stock = *FindStock(QStringLiteral("letter-10"));
    PageComposer composer(stock, style);
    const card::SheetContent content = FullContent();
    std::vector<const card::SheetContent*> cards(stock.CardCount(), nullptr);
    cards[3] = &content;
    const QImage page = composer.RenderPage(cards, 100);
    const double px = 100 / 25.4;
    for (int i = 0; i < stock.CardCount(); ++i) {
        const QRectF r = stock.CardRect(i);
        const QImage cell = page.copy(QRectF(r.topLeft() * px, r.size() * px).toRect());
        bool marked = false;
        for (int y = 0; y < cell.height() && !marked; ++y) {
            for (int x = 0; x < cell.width() && !marked; ++x)
                marked = !IsWhite(cell.pixel(x, y));
        }
        EXPECT_EQ(marked, i == 3) << i;
    }
}

}  // namespace
}  // namespace page
