/*
 * Checks how stock template files are read into a StockCatalogue: the installed database through
 * InstalledStocks and FindStock, fixture folders through ReadStockCatalogue, and files written
 * into a temporary tree for user overrides, bad input and large equivalent groups. Most geometry
 * checks build the expected stock with Grid and compare it card by card with ExpectSameGeometry.
 * Other checks match each reported StockProblem by its file, line and message. Tests that need the
 * installed database call REQUIRE_DATABASE first and skip when no template file was read. The
 * StockNames tests cover lookup in any spelling, suggestions for unknown names and the message
 * that offers them.
 */
#include "page/StockDatabase.h"

#include "TempTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace page {
namespace {

// Unit conversions leave small rounding errors, so lengths compare within this tolerance. For
// example, Pt(240.94) is about 84.998 mm.
constexpr double kTolerance = 0.01;  // millimetres

// The build must define QUORLIN_TEST_DATA_DIR as a string literal, which the preprocessor joins to
// the folder suffix.
const QString kFixtures = QStringLiteral(QUORLIN_TEST_DATA_DIR "/stocks");

// The installed template database, or a reason to skip.
const StockCatalogue* Installed()
{
    // templateFiles counts the files that were read, so zero means no database is installed.
    const StockCatalogue& catalogue = InstalledStocks();
    return catalogue.templateFiles > 0 ? &catalogue : nullptr;
}

// GTEST_SKIP returns from the test body, so none of the checks after this macro run when the
// database is absent.
#define REQUIRE_DATABASE()                                                                                          \
    if (!Installed())                                                                                               \
    GTEST_SKIP() << "the stock template database (package glabels-data, libglabels-3.0/templates in XDG_DATA_DIRS) " \
                    "is not installed: scripts/install-deps.sh installs it"

// The card count is asserted before the loop, so a mismatch returns from this helper instead of
// indexing past the end of the shorter stock's cards.
void ExpectSameGeometry(const Stock& stock, const Stock& expected)
{
    EXPECT_EQ(stock.PageSize().id(), expected.PageSize().id());
    EXPECT_NEAR(stock.pageWidth, expected.pageWidth, kTolerance);
    EXPECT_NEAR(stock.pageHeight, expected.pageHeight, kTolerance);
    ASSERT_EQ(stock.CardCount(), expected.CardCount());
    for (int i = 0; i < stock.CardCount(); ++i) {
        const QRectF a = stock.CardRect(i);
        const QRectF b = expected.CardRect(i);
        EXPECT_NEAR(a.left(), b.left(), kTolerance) << "card " << i;
        EXPECT_NEAR(a.top(), b.top(), kTolerance) << "card " << i;
        EXPECT_NEAR(a.width(), b.width(), kTolerance) << "card " << i;
        EXPECT_NEAR(a.height(), b.height(), kTolerance) << "card " << i;
    }
}

// A grid stock as a maker states it, in millimetres.
Stock Grid(QPageSize::PageSizeId page, QSizeF card, int columns, int rows, QPointF first, QSizeF pitch)
{
    Stock stock;
    stock.pageId = page;
    // The page size comes from Qt's table for the paper id, not from the template, so the database
    // must match Qt's size for that paper.
    const QSizeF size = QPageSize(page).size(QPageSize::Millimeter);
    stock.pageWidth = size.width();
    stock.pageHeight = size.height();
    stock.cardWidth = card.width();
    stock.cardHeight = card.height();
    stock.columns = columns;
    stock.rows = rows;
    // first is the top-left corner of card 0, and pitch is the distance between the origins of
    // neighbouring cards rather than the gap between them.
    stock.left = first.x();
    stock.top = first.y();
    stock.columnPitch = pitch.width();
    stock.rowPitch = pitch.height();
    return stock;
}

// Converts points to millimetres at 72 pt and 25.4 mm per inch, so Pt(72) is 25.4.
constexpr double Pt(double points)
{
    return points * 25.4 / 72;
}

// Each case pairs a database name with the expected grid, corner radius and category. Two of them
// use built-in stocks as the expectation, so those cards must match the built-ins exactly.
TEST(StockDatabase, InstalledTemplatesHaveTheGeometryTheirFilesState)
{
    REQUIRE_DATABASE();
    const struct {
        const char* name;
        Stock expected;
        double radius;
        const char* category;
    } cases[] = {
        // An equivalent of Avery 5371: the built-in letter-10.
        {"Avery 8371", *FindStock(QStringLiteral("letter-10")), 0, "business-card"},
        {"avery-c32011-10", *FindStock(QStringLiteral("a4-10")), 0, "business-card"},
        // Points without a unit: 240.94 x 153.07 pt cards every 269 x 153 pt from (40, 40) pt.
        {"Zweckform 32010", Grid(QPageSize::A4, {Pt(240.94), Pt(153.07)}, 2, 5, {Pt(40), Pt(40)}, {Pt(269), Pt(153)}),
         0, "business-card"},
        // Three columns of ten address labels with rounded corners.
        {"avery-5160", Grid(QPageSize::Letter, {Inches(2.625), Inches(1)}, 3, 10, {Inches(0.15625), Inches(0.5)},
                            {Inches(2.78125), Inches(1)}),
         Inches(0.0625), "mail"},
        // Two layouts of one column each: one 2 x 5 grid.
        {"staples-eu-bc-supreme", Grid(QPageSize::A4, {Pt(240.945), Pt(155.906)}, 2, 5, {Pt(42.5197), Pt(28.3465)},
                                       {Pt(311.811 - 42.5197), Pt(155.906)}),
         0, "business-card"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Stock* stock = FindStock(QString::fromLatin1(c.name));
        ASSERT_NE(stock, nullptr);
        EXPECT_TRUE(stock->IsGrid());
        ExpectSameGeometry(*stock, c.expected);
        EXPECT_NEAR(stock->cornerRadius, c.radius, kTolerance);
        EXPECT_TRUE(stock->InCategory(QString::fromLatin1(c.category))) << stock->categories.join(u' ').toStdString();
        // Marks the stock as read from the database, which tells it apart from the built-in stocks
        // that serve as expectations.
        EXPECT_EQ(stock->origin, StockOrigin::Database);
    }
    // The lookup is case-insensitive here. The stored name is lowercase with a hyphen, while Title
    // keeps the brand's spacing.
    const Stock* equivalent = FindStock(QStringLiteral("avery 8371"));
    ASSERT_NE(equivalent, nullptr);
    EXPECT_EQ(equivalent->name, QStringLiteral("avery-8371"));
    EXPECT_EQ(equivalent->Title(), QStringLiteral("Avery 8371"));
    EXPECT_EQ(equivalent->description, QStringLiteral("Business Cards"));
    // equivalents lists the other members of the group but never the stock itself.
    EXPECT_TRUE(equivalent->equivalents.Contains(QStringLiteral("Avery 5371")));
    EXPECT_FALSE(equivalent->equivalents.Contains(QStringLiteral("Avery 8371")));
}

// Every business-card stock of the database is read, as a grid (or list)
// of cards that lie on its page, and every file is read.
TEST(StockDatabase, EveryBusinessCardTemplateIsRead)
{
    REQUIRE_DATABASE();
    const StockCatalogue& catalogue = *Installed();
    int businessCards = 0;
    for (const Stock& stock : catalogue.stocks) {
        if (!stock.InCategory(QString::fromLatin1(kBusinessCardCategory)))
            continue;
        SCOPED_TRACE(stock.Title().toStdString());
        ++businessCards;
        EXPECT_GE(stock.CardCount(), 1);
        // The page rectangle starts at the origin and has the stock's size in millimetres.
        const QRectF page(QPointF(0, 0), stock.PageSizeMm());
        // A 1 mm margin on every side accepts cards whose edges lie on the page edge after
        // rounding.
        for (int i = 0; i < stock.CardCount(); ++i)
            EXPECT_TRUE(page.adjusted(-1, -1, 1, 1).contains(stock.CardRect(i))) << "card " << i;
    }
    // 114 product names in the business-card category of glabels-data 3.4.1.
    EXPECT_GE(businessCards, 100);
    // Problems with single templates are allowed, but a problem that loses a whole file fails the
    // test.
    for (const StockProblem& problem : catalogue.problems)
        EXPECT_FALSE(problem.wholeFile) << problem.Text().toStdString();
}

TEST(StockDatabase, ReadsPlainAndNamespacedFilesInEveryUnit)
{
    // The first member lists the database folders and the second is the user folder. An empty
    // string means there is no user folder.
    const StockCatalogue catalogue = ReadStockCatalogue({{kFixtures}, QString()});
    for (const StockProblem& problem : catalogue.problems)
        ADD_FAILURE() << problem.Text().toStdString();
    // Names are collected in catalogue order, which shows the sorting, including that "mail-2"
    // comes before "mail-3".
    QStringList names;
    for (const Stock& stock : catalogue.stocks)
        names.append(stock.name);
    // The CD label is passed over; part numbers sort as numbers.
    EXPECT_EQ(names, QStringList({"testco-85x55", "testco-85x55-white", "testco-mail-2", "testco-mail-3",
                                  "testco-odd", "testco-split"}));

    const Stock* cards = catalogue.Find(QStringLiteral("Testco 85x55"));
    ASSERT_NE(cards, nullptr);
    // The fixture is a 2 x 4 grid of 85 x 55 mm cards, the first at (15, 20) mm, with origins 95
    // mm apart across and 65 mm apart down.
    ExpectSameGeometry(*cards, Grid(QPageSize::A4, {85, 55}, 2, 4, {15, 20}, {95, 65}));
    EXPECT_EQ(cards->cornerRadius, 3);
    EXPECT_EQ(cards->unit, StockUnit::Millimetre);
    // The size text uses the stock's own unit, millimetres here, and drops trailing zeros.
    EXPECT_EQ(cards->CardSizeText(), QStringLiteral("85 x 55 mm"));
    EXPECT_EQ(cards->paper, QStringLiteral("A4"));

    // An equivalent takes the geometry of the part it names, in this file...
    const Stock* white = catalogue.Find(QStringLiteral("TESTCO 85X55 WHITE"));
    // The lookup is in upper case with a space, yet it finds the hyphenated lowercase name.
    ASSERT_NE(white, nullptr);
    ExpectSameGeometry(*white, *cards);
    EXPECT_EQ(white->description, QStringLiteral("Business cards"));
    // Others leaves out the stock itself, so the white part's group holds only the part it names.
    EXPECT_EQ(white->equivalents.Others(), QStringList{QStringLiteral("Testco 85x55")});

    // ...or in another, namespaced one: 30 pc x 72 pt labels on a
    // 15 cm x 8 in page, from (1.5 cm, 36 pt) every 2 in.
    const Stock* mail = catalogue.Find(QStringLiteral("testco-mail-3"));
    ASSERT_NE(mail, nullptr);
    // A 150 mm x 8 in page matches no standard paper, so its page id is Custom.
    EXPECT_EQ(mail->PageSize().id(), QPageSize::Custom);
    EXPECT_NEAR(mail->pageWidth, 150, kTolerance);
    EXPECT_NEAR(mail->pageHeight, Inches(8), kTolerance);
    EXPECT_EQ(mail->CardCount(), 3);
    EXPECT_NEAR(mail->CardRect(2).left(), 15, kTolerance);
    // Card 2 is the third row, so its top is the 36 pt first offset plus two row pitches of 2 in,
    // which is 4 in.
    EXPECT_NEAR(mail->CardRect(2).top(), Pt(36) + Inches(4), kTolerance);
    // 30 pc is 360 pt, at 12 pt to the pica.
    EXPECT_NEAR(mail->CardRect(2).width(), Pt(360), kTolerance);
    EXPECT_NEAR(mail->CardRect(2).height(), Inches(1), kTolerance);
    EXPECT_NEAR(mail->cornerRadius, 1, kTolerance);
    EXPECT_TRUE(mail->InCategory(QStringLiteral("mail")));

    // Two single-column layouts side by side make one grid.
    const Stock* split = catalogue.Find(QStringLiteral("testco-split"));
    ASSERT_NE(split, nullptr);
    EXPECT_TRUE(split->IsGrid());
    // The two side-by-side columns reproduce the built-in letter-10 grid exactly.
    ExpectSameGeometry(*split, *FindStock(QStringLiteral("letter-10")));
    // The unit is the one the file used, so the stock keeps inches even though its geometry is
    // held in millimetres.
    EXPECT_EQ(split->unit, StockUnit::Inch);

    // Layouts that make no one grid: the cards in reading order.
    const Stock* odd = catalogue.Find(QStringLiteral("testco-odd"));
    ASSERT_NE(odd, nullptr);
    EXPECT_FALSE(odd->IsGrid());
    EXPECT_EQ(odd->CardCount(), 5);
    // In reading order, card 2 is the third card of the top row and card 4 starts a lower row back
    // at the left.
    EXPECT_EQ(odd->CardRect(2), QRectF(130, 10, 50, 30));
    EXPECT_EQ(odd->CardRect(4), QRectF(10, 140, 50, 30));
}

// A label of a folding category with a markup line across its middle is
// folded there: the stock's card is its front half, the left one or the
// top one, and the list tells the size of one half.
TEST(StockDatabase, LabelsWithALineAcrossTheirMiddleFoldIntoOneCard)
{
    // The fixtures for folded labels have a folder of their own and must read without any problem.
    const StockCatalogue catalogue =
        ReadStockCatalogue({{QStringLiteral(QUORLIN_TEST_DATA_DIR "/folded-stocks")}, QString()});
    for (const StockProblem& problem : catalogue.problems)
        ADD_FAILURE() << problem.Text().toStdString();
    // The text before the colon in each name is the stock looked up; the rest only labels the
    // trace.
    const struct {
        const char* name;
        Fold fold;
        QSizeF face;         // millimetres
        const char* size;    // CardSizeText
    } cases[] = {
        {"Testco Fold-V: down the middle of 170 x 54 mm", Fold::Vertical, {85, 54}, "85 x 54 mm folded"},
        {"Testco Fold-V-white: an equivalent keeps the fold", Fold::Vertical, {85, 54}, "85 x 54 mm folded"},
        {"Testco Fold-H: across 3.5 x 4 in, drawn right to left", Fold::Horizontal, {Inches(3.5), Inches(2)},
         "3.5 x 2 in folded"},
        {"Testco Slit: a line through a plain label's middle is a slit", Fold::None, {210, 297}, "210 x 297 mm"},
        {"Testco Off-centre: lines off the middle, short or no length", Fold::None, {170, 54}, "170 x 54 mm"},
        {"Testco Cross: folded both ways", Fold::None, {170, 108}, "170 x 108 mm"},
        {"Testco 90x50: no line", Fold::None, {90, 50}, "90 x 50 mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // section(':', 0, 0) keeps everything before the first colon.
        const QString name = QString::fromLatin1(c.name).section(u':', 0, 0);
        const Stock* stock = catalogue.Find(name);
        ASSERT_NE(stock, nullptr);
        EXPECT_EQ(stock->fold, c.fold);
        EXPECT_EQ(stock->CardSizeText(), QString::fromLatin1(c.size));
        const QRectF label = stock->CardRect(0);
        const QRectF face = stock->FaceRect(0);
        // In every case the face starts at the label's top-left corner, whether or not the label
        // folds.
        EXPECT_EQ(face.topLeft(), label.topLeft()) << "the front is the left or the top half";
        EXPECT_NEAR(face.width(), c.face.width(), kTolerance);
        EXPECT_NEAR(face.height(), c.face.height(), kTolerance);
        // Without a fold the face is the whole label, for example 170 x 54 mm, and both the back
        // and the fold line are null.
        if (c.fold == Fold::None) {
            EXPECT_TRUE(stock->FoldedBackRect(0).isNull());
            EXPECT_TRUE(stock->FoldLine(0).isNull());
            continue;
        }
        // The back is the other half; the fold lies between them across
        // the whole label.
        const QRectF back = stock->FoldedBackRect(0);
        // Equal size, a union that is the whole label and no overlap together make the back
        // exactly the other half.
        EXPECT_EQ(back.size(), face.size());
        EXPECT_EQ(back.united(face), label);
        EXPECT_FALSE(back.intersects(face));
        const QLineF fold = stock->FoldLine(0);
        // A vertical fold runs down the face's right edge, and a horizontal one runs along its
        // bottom edge. For Fold-V, with a face of 85 x 54 mm, the line runs from (left + 85, top)
        // to (left + 85, top + 54).
        EXPECT_EQ(fold.p1(), c.fold == Fold::Vertical ? face.topRight() : face.bottomLeft());
        EXPECT_EQ(fold.p2(), face.bottomRight());
        // Describe must say that the stock folds; the message prints the whole description on
        // failure.
        EXPECT_TRUE(stock->Describe().contains(QStringLiteral("folded in half"))) << stock->Describe().toStdString();
    }
}

// The database's folding business cards: two cards side by side with a
// fold line down the middle, whether marked "foldable" or not.
TEST(StockDatabase, InstalledFoldingBusinessCardsAreFolded)
{
    // Each case names a database template and the size of one folded half in millimetres.
    REQUIRE_DATABASE();
    const struct {
        const char* name;
        QSizeF face;
    } cases[] = {
        {"Rayfilm VIZ3", {85, 54}},          // business-card only
        {"Rayfilm VIZ1", {90, 50}},
        {"Sattleford VM-6356", {85, 54}},    // business-card and foldable
        {"Sattleford VM-5856", {85, 54}},    // its equivalent
        {"Sattleford VM-6700", {90, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Stock* stock = FindStock(QString::fromLatin1(c.name));
        ASSERT_NE(stock, nullptr);
        EXPECT_EQ(stock->fold, Fold::Vertical);
        EXPECT_NEAR(stock->FaceSize().width(), c.face.width(), kTolerance);
        EXPECT_NEAR(stock->FaceSize().height(), c.face.height(), kTolerance);
        // For example, an 85 x 54 mm face needs a 170 mm wide label.
        EXPECT_NEAR(stock->cardWidth, 2 * c.face.width(), kTolerance) << "the label is cut as a whole";
    }
    // Plain business cards and labels with a slit fold nothing.
    for (const char* name : {"Avery 8371", "avery-c32011-10", "Online Labels OL175", "Hisago GB3201"}) {
        // These names may be missing from an installed database, so an absent one is passed over
        // instead of failing.
        const Stock* stock = FindStock(QString::fromLatin1(name));
        if (stock) {
            EXPECT_EQ(stock->fold, Fold::None) << name;
        }
    }
}

using StockFilesTest = TempTreeTest;

TEST_F(StockFilesTest, UserStocksComeFromTheDataFolderAndHideTheDatabasesOfTheirName)
{
    // XDG_DATA_HOME is saved, pointed at the temporary folder, and restored right after reading.
    // isNull tells an unset variable from an empty one, so an unset variable is unset again.
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
    const StockFolders folders = StockFoldersFromEnvironment();
    if (previous.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", previous);
    // The user folder is the quorlin/stocks subfolder of XDG_DATA_HOME.
    EXPECT_EQ(folders.user, Path(QStringLiteral("quorlin/stocks")));

    // Testco 85x55 as the user measured it: 1 mm further down.
    Write(QStringLiteral("quorlin/stocks/mine.xml"),
          "<?xml version=\"1.0\"?>\n<Glabels-templates>\n"
          "  <Template brand=\"Testco\" part=\"85x55\" size=\"A4\" description=\"Measured again\">\n"
          "    <Meta category=\"user-defined\"/>\n"
          "    <Label-rectangle id=\"0\" width=\"85mm\" height=\"55mm\">\n"
          "      <Layout nx=\"2\" ny=\"4\" x0=\"15mm\" y0=\"21mm\" dx=\"95mm\" dy=\"65mm\"/>\n"
          "    </Label-rectangle>\n  </Template>\n</Glabels-templates>\n");
    // The user file repeats the fixture's brand and part with y0 of 21 mm instead of 20 mm.
    // Reading both gives no problem, and the user stock comes first.
    const StockCatalogue catalogue = ReadStockCatalogue({{kFixtures}, folders.user});
    EXPECT_TRUE(catalogue.problems.isEmpty());
    ASSERT_FALSE(catalogue.stocks.empty());
    const Stock& first = catalogue.stocks.front();
    EXPECT_EQ(first.origin, StockOrigin::User);
    EXPECT_EQ(first.name, QStringLiteral("testco-85x55"));
    const Stock* found = catalogue.Find(QStringLiteral("Testco 85x55"));
    // Find returns the very element at the front, so the user stock hides the database stock of
    // the same name.
    ASSERT_EQ(found, &first);
    EXPECT_EQ(found->description, QStringLiteral("Measured again"));
    EXPECT_EQ(found->CardRect(0).top(), 21);
    // Its database equivalent follows the user's geometry.
    EXPECT_EQ(catalogue.Find(QStringLiteral("testco-85x55-white"))->CardRect(0).top(), 21);
}

TEST_F(StockFilesTest, BadFilesAndTemplatesAreReportedWithFileAndLineAndSkipped)
{
    // This valid template has no closing root tag, so each case can append more text to it. It is
    // six lines long.
    const QByteArray good = "<Glabels-templates>\n"
                            "  <Template brand=\"Mine\" part=\"Good\" size=\"A4\">\n"
                            "    <Label-rectangle width=\"85mm\" height=\"55mm\">\n"
                            "      <Layout nx=\"2\" ny=\"5\" x0=\"15mm\" y0=\"10mm\" dx=\"95mm\" dy=\"55mm\"/>\n"
                            "    </Label-rectangle>\n  </Template>\n";
    // a-good.xml is the only file whose template should become a stock.
    Write(QStringLiteral("stocks/a-good.xml"), good + "</Glabels-templates>\n");
    const struct {
        const char* file;
        QByteArray text;
        const char* problem;  // what the report says, after "FILE"
    } cases[] = {
        {"broken.xml", good + "  <Template brand=\"Mine\" part=\"Lost\">\n</Glabels-templates>\n",
         ":8: not well-formed XML"},
        {"other.xml", "<?xml version=\"1.0\"?>\n<design version=\"1\"/>\n",
         ":2: not a stock template file: its root element is <design>"},
        {"inches.xml",
         "<Glabels-templates>\n  <Template brand=\"Mine\" part=\"Inches\" size=\"US-Letter\">\n"
         "    <Label-rectangle width=\"3.5 inch\" height=\"2in\">\n"
         "      <Layout nx=\"2\" ny=\"5\" x0=\"0.75in\" y0=\"0.5in\" dx=\"3.5in\" dy=\"2in\"/>\n"
         "    </Label-rectangle>\n  </Template>\n</Glabels-templates>\n",
         ":3: Mine Inches: width=\"3.5 inch\" is not a length"},
        {"off.xml",
         "<Glabels-templates>\n  <Template brand=\"Mine\" part=\"Off\" size=\"A4\">\n"
         "    <Label-rectangle width=\"64mm\" height=\"21mm\">\n"
         "      <Layout nx=\"3\" ny=\"13\" x0=\"9mm\" y0=\"12mm\" dx=\"64mm\" dy=\"210mm\"/>\n"
         "    </Label-rectangle>\n  </Template>\n</Glabels-templates>\n",
         ":4: Mine Off: card 7 lies off the 210.0 x 297.0 mm page"},
        {"paper.xml",
         "<Glabels-templates>\n  <Template brand=\"Mine\" part=\"Paper\" size=\"Napkin\">\n"
         "    <Label-rectangle width=\"64mm\" height=\"21mm\"><Layout nx=\"1\" ny=\"1\"/></Label-rectangle>\n"
         "  </Template>\n</Glabels-templates>\n",
         ":2: Mine Paper: unknown paper size=\"Napkin\""},
        {"equiv.xml", "<Glabels-templates>\n\n  <Template brand=\"Mine\" part=\"Copy\" equiv=\"Gone\"/>\n</Glabels-templates>\n",
         ":3: Mine Copy: equiv=\"Gone\" names no template of Mine"},
        {"count.xml",
         "<Glabels-templates>\n  <Template brand=\"Mine\" part=\"None\" size=\"A4\">\n"
         "    <Label-rectangle width=\"64mm\" height=\"21mm\">\n      <Layout nx=\"0\" ny=\"1\"/>\n"
         "    </Label-rectangle>\n  </Template>\n</Glabels-templates>\n",
         ":4: Mine None: nx=\"0\" is not a number of cards"},
        {"huge.xml",
         "<Glabels-templates>\n  <Template brand=\"Mine\" part=\"Huge\" size=\"Other\" width=\"1e300mm\" "
         "height=\"297mm\">\n    <Label-rectangle width=\"64mm\" height=\"21mm\"><Layout nx=\"1\" ny=\"1\"/>"
         "</Label-rectangle>\n  </Template>\n</Glabels-templates>\n",
         ":2: Mine Huge: a page of 1e+300 x 297 mm is larger than a sheet of paper (at most 1500 mm a side)"},
        {"two-metres.xml",
         "<Glabels-templates>\n  <Template brand=\"Mine\" part=\"Two\" size=\"Other\" width=\"2000mm\" "
         "height=\"2000mm\">\n    <Label-rectangle width=\"64mm\" height=\"21mm\"><Layout nx=\"1\" ny=\"1\"/>"
         "</Label-rectangle>\n  </Template>\n</Glabels-templates>\n",
         ":2: Mine Two: a page of 2000 x 2000 mm is larger than a sheet of paper"},
    };
    for (const auto& c : cases)
        Write(QStringLiteral("stocks/") + QLatin1String(c.file), c.text);
    // No database folders are given, so only the files written here are read.
    const StockCatalogue catalogue = ReadStockCatalogue({{}, Path(QStringLiteral("stocks"))});
    // Every bad template is skipped, so only one stock is left.
    ASSERT_EQ(catalogue.stocks.size(), 1u);
    EXPECT_EQ(catalogue.stocks[0].name, QStringLiteral("mine-good"));
    // Each case gives exactly one problem, and each is found by its prefix, so the text may go on
    // after the expected part.
    EXPECT_EQ(catalogue.problems.size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString expected = Path(QStringLiteral("stocks/")) + QLatin1String(c.file) + QLatin1String(c.problem);
        const bool said = std::any_of(catalogue.problems.begin(), catalogue.problems.end(),
                                      [&](const StockProblem& p) { return p.Text().startsWith(expected); });
        EXPECT_TRUE(said) << "expected " << expected.toStdString();
    }
}

// Equivalents are resolved in one walk and share their group's titles, so a
// user file of thousands of them reads in time and memory that grow with
// its length: 10,000 equivalents of one template, a chain of 10,000 each
// naming the next (the last names the template), and a loop.
TEST_F(StockFilesTest, ThousandsOfEquivalentsReadInLinearTimeAndMemory)
{
    constexpr int kMany = 10000;
    const QByteArray base =
        "  <Template brand=\"Mine\" part=\"Base\" size=\"A4\">\n"
        "    <Label-rectangle width=\"85mm\" height=\"55mm\">\n"
        "      <Layout nx=\"2\" ny=\"5\" x0=\"15mm\" y0=\"10mm\" dx=\"95mm\" dy=\"55mm\"/>\n"
        "    </Label-rectangle>\n  </Template>\n";
    // Builds a file with Base first, followed by count entries from the entry function.
    const auto file = [&](const std::function<QByteArray(int)>& entry, int count) {
        QByteArray text = "<Glabels-templates>\n" + base;
        for (int i = 0; i < count; ++i)
            text += entry(i);
        return text + "</Glabels-templates>\n";
    };
    const struct {
        const char* what;
        QByteArray text;
        size_t stocks;
        qsizetype problems;
    } rows[] = {
        {"10,000 equivalents of one template",
         file(
             [](int i) {
                 // Every entry names Base directly, giving one group of 10,001 stocks.
                 return "  <Template brand=\"Mine\" part=\"E" + QByteArray::number(i) + "\" equiv=\"Base\"/>\n";
             },
             kMany),
         kMany + 1, 0},
        {"a chain of 10,000 equivalents",
         file(
             [](int i) {
                 // Entry i names entry i + 1, and the last one, E9999, names Base, so the chain
                 // must be followed 10,000 links deep.
                 return "  <Template brand=\"Mine\" part=\"E" + QByteArray::number(i) + "\" equiv=\""
                        + (i + 1 < kMany ? "E" + QByteArray::number(i + 1) : QByteArray("Base")) + "\"/>\n";
             },
             kMany),
         kMany + 1, 0},
        {"a loop of equivalents",
         file(
             [](int i) {
                 // E0 names E1, E1 names E2, and E2 names E0. None of them reaches a template with
                 // geometry, so all three are problems and only Base is read.
                 return "  <Template brand=\"Mine\" part=\"E" + QByteArray::number(i) + "\" equiv=\"E"
                        + QByteArray::number((i + 1) % 3) + "\"/>\n";
             },
             3),
         1, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets its own folder, named from its text with hyphens for spaces, so the
        // catalogues do not mix.
        const QString folder = Folder(QString::fromLatin1(row.what).replace(u' ', u'-'));
        Write(QFileInfo(folder).fileName() + QStringLiteral("/mine.xml"), row.text);
        const StockCatalogue catalogue = ReadStockCatalogue({{}, folder});
        EXPECT_EQ(catalogue.stocks.size(), row.stocks);
        EXPECT_EQ(catalogue.problems.size(), row.problems);
        const Stock* base = catalogue.Find(QStringLiteral("Mine Base"));
        ASSERT_NE(base, nullptr);
        // The loop row has only Base, so there is no equivalent to check.
        if (row.stocks == 1)
            continue;
        const Stock* first = catalogue.Find(QStringLiteral("Mine E0"));
        ASSERT_NE(first, nullptr);
        // Card 9 is the last card of Base's 2 x 5 grid, and E0 must have it in the same place.
        EXPECT_EQ(first->CardRect(9), base->CardRect(9));
        // Even along the chain, the whole group shares one list, so E0 lists E9999 but not itself.
        EXPECT_TRUE(first->equivalents.Contains(QStringLiteral("Mine E%1").arg(kMany - 1)));
        EXPECT_FALSE(first->equivalents.Contains(QStringLiteral("Mine E0")));
        // Base's group holds all 10,000 equivalents.
        EXPECT_EQ(base->equivalents.Others().size(), kMany);
    }
}

// Each typed spelling differs in case, spaces, underscores or surrounding blanks, and must find
// the stock's canonical name.
TEST(StockNames, AStockIsFoundByBrandAndPartInAnySpelling)
{
    REQUIRE_DATABASE();
    const struct {
        const char* typed;
        const char* found;
    } cases[] = {
        {"Avery 8371", "avery-8371"},
        {"avery-8371", "avery-8371"},
        {"  AVERY_8371 ", "avery-8371"},
        {"zweckform-32010", "zweckform-32010"},
        {"Avery C32011-10", "avery-c32011-10"},
        {"Sigel LP 795", "sigel-lp-795"},
        {"LETTER-10", "letter-10"},
        {"sheet", "sheet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const Stock* stock = FindStock(QString::fromLatin1(c.typed));
        ASSERT_NE(stock, nullptr);
        EXPECT_EQ(stock->name, QString::fromLatin1(c.found));
    }
    // The empty name, a lone hyphen, a brand alone, the prefix of a built-in and an unknown part
    // each find nothing, so lookup never matches a prefix.
    for (const char* unknown : {"", "-", "avery", "letter", "avery-99999"})
        EXPECT_EQ(FindStock(QString::fromLatin1(unknown)), nullptr) << unknown;
}

// An empty first name means nothing should be close enough to suggest.
TEST(StockNames, AnUnknownNameSuggestsTheClosestOnes)
{
    REQUIRE_DATABASE();
    const struct {
        const char* typed;
        const char* first;  // the closest name; empty: nothing close
    } cases[] = {
        {"leter-10", "letter-10"},         // a typing mistake in a built-in name
        {"8371", "avery-8371"},            // the part alone
        {"zweckform 3201", "zweckform-32010"},
        {"avery 83710", "avery-8371"},     // one digit too many
        {"napkin", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QStringList close = SuggestStocks(QString::fromLatin1(c.typed));
        if (*c.first == 0) {
            EXPECT_TRUE(close.isEmpty()) << close.join(u' ').toStdString();
            // When nothing is close, the message lists the built-in stock names instead.
            EXPECT_TRUE(UnknownStockMessage(QString::fromLatin1(c.typed)).contains(QLatin1String("sheet, letter-10, a4-10")));
            continue;
        }
        ASSERT_FALSE(close.isEmpty());
        // By default at most three suggestions come back, closest first.
        EXPECT_LE(close.size(), 3);
        EXPECT_EQ(close.front(), QString::fromLatin1(c.first)) << close.join(u' ').toStdString();
        EXPECT_TRUE(UnknownStockMessage(QString::fromLatin1(c.typed))
                        .contains(QStringLiteral("did you mean %1").arg(QString::fromLatin1(c.first))));
    }
    // A bare part number with a slip in it (two digits swapped) finds
    // close parts, and the swap counts as one slip: the part is as close
    // as one with a digit changed.
    const QStringList slipped = SuggestStocks(QStringLiteral("8317"), 100);
    // The second argument raises the number of suggestions to 100, so the test shows avery-8371 is
    // among the close ones without depending on ties in the first three.
    EXPECT_TRUE(slipped.contains(QStringLiteral("avery-8371"))) << slipped.join(u' ').toStdString();
    // With the default limit, the swapped digits still give some suggestion.
    EXPECT_FALSE(SuggestStocks(QStringLiteral("8317")).isEmpty());
}

}  // namespace
}  // namespace page
