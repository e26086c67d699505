#include "output/PdfText.h"
#include "output/PdfUpdate.h"
#include "page/ContactPage.h"
#include "page/PageComposer.h"
#include "card/SheetRenderer.h"
#include "output/PageSink.h"
#include "output/SheetWriter.h"

#include "Poppler.h"
#include "TempTree.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <thread>

namespace output {
namespace {

// The sheets written here are the card renderer's.
using namespace card;
using page::ContactPage;
using page::PageComposer;

SheetContent Contact(const QString& name, const QString& organisation, const QString& address1 = {},
                     const QString& address2 = {}, const QString& email = {})
{
    SheetContent c = SheetContent::Design();
    c.name = name;
    c.organisation = organisation;
    c.address1 = address1;
    c.address2 = address2;
    c.address3.clear();
    c.address4.clear();
    c.address5.clear();
    c.phone.clear();
    c.email = email;
    c.web.clear();
    c.logoPlaceholderVisible = false;
    return c;
}

// Characters that stand in for the text drawn when a PDF's ToUnicode maps
// are made backwards from a font's cmap: CJK and Kangxi radicals, Latin
// ligatures and Hebrew presentation forms, Arabic presentation forms, TAB.
QString LookAlikes(const QString& text)
{
    QString found;
    for (const char32_t c : text.toUcs4()) {
        if ((c >= 0x2E80 && c <= 0x2FDF) || (c >= 0xFB00 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF)
            || c == 0x09)
            found += QStringLiteral("U+%1 ").arg(uint(c), 4, 16, QLatin1Char('0'));
    }
    return found;
}

// Pixels of clearly coloured ink (not black, grey or white).
qint64 ColouredPixels(const QImage& image)
{
    qint64 n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int high = std::max({qRed(p), qGreen(p), qBlue(p)});
            const int low = std::min({qRed(p), qGreen(p), qBlue(p)});
            n += high - low > 60 ? 1 : 0;
        }
    }
    return n;
}

class PdfTextTest : public TempTreeTest {
protected:
    QString WriteSheetPdf(const SheetContent& content, const QString& name)
    {
        PageComposer composer(page::DefaultStock(), {}, 96);
        ContactPage page(composer);
        page.SetContent(content);
        OutputSettings settings;
        settings.format = SheetFormat::Pdf;
        const QString path = Path(name);
        QString error;
        EXPECT_TRUE(WritePages(page, path, settings, &error)) << error.toStdString();
        return path;
    }
};

// Every line of these cards reads back from the six-card PDF exactly as it
// was drawn, once on each card: ideographs that Noto Sans CJK shares with
// Kangxi radicals, "fi", "fl" and "ffi" that the fonts draw as ligatures,
// Hebrew and Arabic (joining forms, the lam-alef ligature) in logical order,
// combining marks (Arabic vowel signs; Latin accents that a fallback font
// draws over the letter) after their letters.
TEST_F(PdfTextTest, SixCardPdfTextReadsBackAsDrawn)
{
    const struct {
        const char* name;
        SheetContent content;
        QStringList lines;
    } cases[] = {
        {"Japanese",
         Contact(QStringLiteral("山田 太郎"), QStringLiteral("木村 大"), QStringLiteral("東京都千代田区"),
                 QStringLiteral("日本")),
         {QStringLiteral("木村 大"), QStringLiteral("東京都千代田区"), QStringLiteral("日本")}},
        {"ligatures",
         Contact(QStringLiteral("Anna Fischer"), QStringLiteral("Office Affluence Ltd"), QStringLiteral("Fjord Way 1"),
                 QString(), QStringLiteral("anna.fischer@office.example")),
         {QStringLiteral("Anna Fischer"), QStringLiteral("Office Affluence Ltd"),
          QStringLiteral("anna.fischer@office.example")}},
        {"Hebrew and Arabic",
         Contact(QStringLiteral("דוד כהן"), QStringLiteral("شركة المثال"), QStringLiteral("لا إله"),
                 QStringLiteral("שלום עליכם")),
         {QStringLiteral("דוד כהן"), QStringLiteral("شركة المثال"), QStringLiteral("لا إله"),
          QStringLiteral("שלום עליכם")}},
        {"combining marks",
         Contact(QStringLiteral("Zoe"), QStringLiteral("مُحَمَّد"), QStringLiteral("Cafe\u0301 Cre\u0300me")),
         {QStringLiteral("مُحَمَّد"), QStringLiteral("Cafe\u0301 Cre\u0300me")}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = WriteSheetPdf(c.content, QStringLiteral("c%1.pdf").arg(++n));
        const std::optional<QString> text = poppler::Text(pdf);
        if (!text)
            GTEST_SKIP() << "pdftotext is not installed";
        for (const QString& line : c.lines)
            EXPECT_EQ(text->count(line), 6) << line.toStdString() << " in:\n" << text->toStdString();
        EXPECT_EQ(LookAlikes(*text).toStdString(), "") << text->toStdString();
    }
}

// The name line draws "山田 太郎" as the family name then the given name;
// the family name alone must be found.
TEST_F(PdfTextTest, JapaneseFamilyNamesCanBeFound)
{
    const QString pdf = WriteSheetPdf(Contact(QStringLiteral("木村 大"), QStringLiteral("田中")), QStringLiteral("n.pdf"));
    const std::optional<QString> text = poppler::Text(pdf);
    if (!text)
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_EQ(text->count(QStringLiteral("木村")), 6) << text->toStdString();
    EXPECT_EQ(text->count(QStringLiteral("田中")), 6) << text->toStdString();
}

// Control characters inside a value show as spaces in every format: the
// same picture as the value with a space, the same text in the PDF. A tab
// used to jump to the PDF device's tab stop, 1000 layout pixels away, off
// the card; a vertical tab drew a box. Line and paragraph separators break
// the line as a line feed does.
TEST_F(PdfTextTest, ControlCharactersShowAsSpacesInEveryFormat)
{
    SheetRenderer renderer(96);
    const QImage spaced = renderer.RenderImage(Contact(QStringLiteral("Tab Test"), QStringLiteral("Left Right"))).copy();
    const QImage broken = renderer.RenderImage(Contact(QStringLiteral("Tab Test"), QStringLiteral("Left\nRight"))).copy();
    const struct {
        const char* name;
        QString organisation;
        const QImage& expected;
    } cases[] = {
        {"tab", QStringLiteral("Left\tRight"), spaced},
        {"vertical tab", QStringLiteral("Left\vRight"), spaced},
        {"form feed", QStringLiteral("Left\fRight"), spaced},
        {"escape", QStringLiteral("Left\x1bRight"), spaced},
        {"delete", QStringLiteral("Left\x7fRight"), spaced},
        {"next line (C1)", QStringLiteral("Left\u0085Right"), spaced},
        {"line separator", QStringLiteral("Left\u2028Right"), broken},
        {"paragraph separator", QStringLiteral("Left\u2029Right"), broken},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SheetContent content = Contact(QStringLiteral("Tab Test"), c.organisation);
        EXPECT_TRUE(renderer.RenderImage(content) == c.expected);
        if (&c.expected != &spaced)
            continue;
        const std::optional<QString> text = poppler::Text(WriteSheetPdf(content, QStringLiteral("t%1.pdf").arg(++n)));
        if (!text)
            continue;
        EXPECT_EQ(text->count(QStringLiteral("Left Right")), 6) << text->toStdString();
    }
}

// Colour emoji (Noto Color Emoji's bitmap glyphs, which the PDF engine
// embeds as empty outlines) show in the PDF as in the raster sheet, and
// still copy as text.
TEST_F(PdfTextTest, EmojiShowInThePdfAsInTheRasterSheet)
{
    const QString face = QStringLiteral("Emoji \U0001F44B\U0001F3FD Face");
    const QString family = QStringLiteral("Family \U0001F468\u200D\U0001F469\u200D\U0001F467 and \U0001F1EF\U0001F1F5 flag");
    const SheetContent content = Contact(face, family);
    SheetRenderer renderer(96);
    const qint64 raster = ColouredPixels(renderer.RenderImage(content).convertToFormat(QImage::Format_RGB32));
    if (raster == 0)
        GTEST_SKIP() << "no colour emoji font is installed";

    const QString pdf = WriteSheetPdf(content, QStringLiteral("emoji.pdf"));
    const QString base = Path(QStringLiteral("emoji"));
    if (!poppler::Run("pdftoppm", {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("96"),
                                   QStringLiteral("-singlefile"), pdf, base}))
        GTEST_SKIP() << "pdftoppm is not installed";
    const QImage page(base + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    // As much colour as the raster sheet's, give or take the smoothing.
    const qint64 printed = ColouredPixels(page.convertToFormat(QImage::Format_RGB32));
    EXPECT_GT(printed, raster / 2);
    EXPECT_LT(printed, raster * 2);

    const std::optional<QString> text = poppler::Text(pdf);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->count(face), 6) << text->toStdString();
    EXPECT_EQ(text->count(family), 6) << text->toStdString();
}

// A line with a colour emoji and a symbol of another font stays one line of
// text: the emoji's font, whose map Qt leaves naming no glyph, was taken for
// the symbol's font of as many glyphs, and kept a map that copied the emoji
// as nothing, which split the line where it stood.
TEST_F(PdfTextTest, ALineWithEmojiStaysOneLine)
{
    const QString organisation = QStringLiteral("Caf\u00E9 \u2615 Rocket \U0001F680 Ltd");
    const SheetContent content = Contact(QStringLiteral("Emoji Person"), organisation);
    if (!QFontDatabase::families().contains(QStringLiteral("Noto Color Emoji")))
        GTEST_SKIP() << "Noto Color Emoji is not installed";
    const QString pdf = WriteSheetPdf(content, QStringLiteral("line.pdf"));
    const std::optional<QString> text = poppler::Text(pdf);
    if (!text)
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_EQ(text->count(organisation + QLatin1Char('\n')), 6) << text->toStdString();
}

// Every embedded font is a subset named with its six-letter tag
// ("ABCDEF+Name"), in the font as in its descriptor, as print checkers
// expect of a subset.
TEST_F(PdfTextTest, EmbeddedSubsetsCarryTheirTag)
{
    const QString pdf = WriteSheetPdf(Contact(QStringLiteral("Anna Fischer"), QStringLiteral("Office Affluence Ltd")),
                                      QStringLiteral("tag.pdf"));
    const std::optional<poppler::Output> fonts = poppler::Run("pdffonts", {pdf});
    if (!fonts)
        GTEST_SKIP() << "pdffonts is not installed";
    const QStringList lines = fonts->out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(lines.isEmpty()) << fonts->out.toStdString();
    for (const QString& line : lines) {
        const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 7);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+\\S+$")).match(columns[0]).hasMatch())
            << line.toStdString();
        // emb sub uni
        EXPECT_EQ(columns[columns.size() - 5], QStringLiteral("yes")) << line.toStdString();
        EXPECT_EQ(columns[columns.size() - 4], QStringLiteral("yes")) << line.toStdString();
    }
}

// The maps are an update appended to the document as Qt wrote it: poppler
// reads it without complaint, and a font some of whose glyphs were drawn
// another way (not recorded) keeps Qt's own map rather than a wrong one.
TEST_F(PdfTextTest, FontsDrawnAnotherWayKeepQtsMap)
{
    QFont recordedFont(QStringLiteral("DejaVu Sans"));
    recordedFont.setPixelSize(40);
    QFont mixedFont(QStringLiteral("DejaVu Serif"));
    mixedFont.setPixelSize(40);
    if (QFontInfo(recordedFont).family() != QLatin1String("DejaVu Sans")
        || QFontInfo(mixedFont).family() != QLatin1String("DejaVu Serif"))
        GTEST_SKIP() << "DejaVu Sans and Serif are not installed";

    const QString path = Path(QStringLiteral("mixed.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    int replaced = -1;
    {
        TextPdfWriter writer(&file);
        writer.setResolution(96);
        QPainter painter(&writer);
        painter.setFont(recordedFont);
        DrawTextLine(painter, QPoint(20, 60), QStringLiteral("office affluent"));
        painter.setFont(mixedFont);
        DrawTextLine(painter, QPoint(20, 120), QStringLiteral("official"));
        painter.drawText(QPoint(20, 180), QStringLiteral("xyz"));
        painter.end();
        replaced = writer.Finish();
    }
    file.close();
    EXPECT_EQ(replaced, 1);

    const QByteArray bytes = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_EQ(bytes.count("%%EOF"), 2) << "one update after the document";
    const std::optional<poppler::Output> info = poppler::Run("pdfinfo", {path});
    const std::optional<QString> text = poppler::Text(path);
    if (!info || !text)
        GTEST_SKIP() << "poppler-utils are not installed";
    EXPECT_EQ(info->exitCode, 0);
    EXPECT_TRUE(info->err.isEmpty()) << info->err.toStdString();
    EXPECT_TRUE(text->contains(QStringLiteral("office affluent"))) << text->toStdString();
    EXPECT_TRUE(text->contains(QStringLiteral("xyz"))) << text->toStdString();
}

// Lines laid out ahead on another thread (as a stock run's workers do) are
// drawn with the same glyphs in the same places, and copy the same, as lines
// laid out on the page's own thread: ligatures, marks, other scripts in
// fallback fonts, right to left.
TEST_F(PdfTextTest, LinesLaidOutOnAnotherThreadDrawAsLinesLaidOutHere)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    const QStringList lines = {
        QStringLiteral("office affluent"), QStringLiteral("Zoë Ångström-Nuñez"), QStringLiteral("木村 拓哉"),
        QStringLiteral("محمد عبد الله"),   QStringLiteral("Müller 山田 שלום"),
    };
    // Fallback fonts are only drawn ahead once the page's thread has met
    // them; these lines, drawn first on both pages, meet them.
    const QStringList firstLines = {QStringLiteral("Alpha"), QStringLiteral("山本"), QStringLiteral("سلام"),
                                    QStringLiteral("שלום")};
    constexpr int kDpi = 300;

    std::vector<std::shared_ptr<const ShapedAhead>> ahead(lines.size());
    std::thread worker([&] {
        for (qsizetype i = 0; i < lines.size(); ++i)
            ahead[i] = ShapeLineAhead(font, lines[i], kDpi);
    });
    worker.join();
    for (qsizetype i = 0; i < lines.size(); ++i)
        ASSERT_TRUE(ahead[i]) << lines[i].toStdString();

    const auto write = [&](const QString& name, bool useAhead) {
        const QString path = Path(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        TextPdfWriter writer(&file);
        writer.setResolution(kDpi);
        QPainter painter(&writer);
        painter.setFont(font);
        int y = 60;
        for (const QString& line : firstLines) {
            DrawTextLine(painter, QPoint(20, y), line);
            y += 60;
        }
        for (qsizetype i = 0; i < lines.size(); ++i) {
            DrawTextLine(painter, QPoint(20, y), lines[i], useAhead ? ahead[i].get() : nullptr);
            y += 60;
        }
        painter.end();
        writer.Finish();
        return path;
    };
    const QString here = write(QStringLiteral("here.pdf"), false);
    const QString laidOutAhead = write(QStringLiteral("ahead.pdf"), true);
    // The same lines drawn into a second document (the lines keep what the
    // first drew): its own record gets their glyphs, so they copy alike.
    const QString again = write(QStringLiteral("again.pdf"), true);
    ASSERT_FALSE(here.isEmpty());
    ASSERT_FALSE(laidOutAhead.isEmpty());
    ASSERT_FALSE(again.isEmpty());

    const std::optional<QString> text = poppler::Text(here);
    if (!text)
        GTEST_SKIP() << "poppler-utils are not installed";
    EXPECT_EQ(poppler::Text(laidOutAhead).value_or(QString()), *text);
    EXPECT_EQ(poppler::Text(again).value_or(QString()), *text);
    const auto pixels = [&](const QString& pdf) {
        const QString prefix = pdf.chopped(4);
        poppler::Run("pdftoppm", {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"),
                                  QStringLiteral("-singlefile"), pdf, prefix});
        return QImage(prefix + QStringLiteral(".png"));
    };
    const QImage expected = pixels(here);
    ASSERT_FALSE(expected.isNull());
    EXPECT_TRUE(pixels(laidOutAhead) == expected);
    EXPECT_TRUE(pixels(again) == expected);
}

// A page whose painting fails is an error of its document, which is not
// written: no file, no temporary left. A text past the largest size Qt opens
// a font at (whose font would have no name, tables or glyphs) is one such
// failure, on the PDF page and on a printer alike; a throw is another.
TEST_F(PdfTextTest, APageThatCannotBePaintedFailsItsDocumentAndLeavesNothing)
{
    const auto hugeText = [](QPainter& painter) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(135382);
        painter.setFont(font);
        DrawTextLine(painter, QPoint(10, 200000), QStringLiteral("Anna Muster"));
    };
    const struct {
        const char* what;
        PagePaint paint;
        const char* said;
    } rows[] = {
        {"a text too large to draw", hugeText, "the text \"Anna Muster\" is too large to draw (135382 pixels high"},
        {"a text too large to draw, laid out ahead",
         [](QPainter& painter) {
             QFont font(QStringLiteral("DejaVu Sans"));
             font.setPixelSize(135382);
             painter.setFont(font);
             const auto ahead = ShapeLineAhead(font, QStringLiteral("Anna"), painter.device()->logicalDpiY());
             EXPECT_FALSE(ahead);
             DrawTextLine(painter, QPoint(10, 200000), QStringLiteral("Anna"), ahead.get());
         },
         "the text \"Anna\" is too large to draw"},
        {"a throw", [](QPainter&) { throw std::bad_alloc(); }, "Out of memory"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString folder = Folder(QString::fromLatin1(row.what).replace(u' ', u'-'));
        PdfSink sink;
        QString error;
        ASSERT_TRUE(
            sink.Open(folder + QStringLiteral("/out.pdf"), QPageSize(QPageSize::A4), QStringLiteral("t"), {}, &error))
            << error.toStdString();
        EXPECT_FALSE(sink.AddPage(row.paint, QString(), &error));
        EXPECT_TRUE(error.contains(QLatin1String(row.said))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String("out.pdf"))) << error.toStdString();
        EXPECT_FALSE(sink.Finish(&error));
        EXPECT_EQ(FilesIn(folder), QStringList());
    }
    // The line is not left to fail the next page of another document.
    EXPECT_TRUE(TakeTextFailure().isEmpty());
    QImage raster(100, 100, QImage::Format_RGB32);
    QPainter painter(&raster);
    hugeText(painter);  // raster devices draw boxes, as ever
    EXPECT_TRUE(TakeTextFailure().isEmpty());
}

TEST(PdfUpdateTest, ToUnicodeMapsReadInEveryForm)
{
    const struct {
        const char* name;
        QByteArray cmap;
        QHash<int, QString> expected;
    } cases[] = {
        {"an array range, as Qt writes it",
         "2 beginbfrange\n<0000> <0000> <0000>\n<0001> <0003> [<2F4A> <0066> <FB01> ]\nendbfrange\n",
         {{0, QString(QChar(0))}, {1, QStringLiteral("\u2F4A")}, {2, QStringLiteral("f")}, {3, QStringLiteral("\uFB01")}}},
        {"a counting range", "1 beginbfrange\n<0010> <0012> <0041>\nendbfrange\n",
         {{16, QStringLiteral("A")}, {17, QStringLiteral("B")}, {18, QStringLiteral("C")}}},
        {"single codes of several characters",
         "2 beginbfchar\n<0005> <00660069>\n<0006> <D83DDC4B>\nendbfchar\n",
         {{5, QStringLiteral("fi")}, {6, QStringLiteral("\U0001F44B")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QHash<int, QString>> map = pdf::ParseToUnicode(c.cmap);
        ASSERT_TRUE(map);
        EXPECT_EQ(*map, c.expected);
    }
    EXPECT_FALSE(pdf::ParseToUnicode("1 beginbfchar\n<0005> <006>\nendbfchar\n")) << "an odd hex string";
    EXPECT_FALSE(pdf::ParseToUnicode("1 beginbfrange\n<0005> <0003> <0041>\nendbfrange\n")) << "a range backwards";
}

// What ToUnicodeCMap writes reads back the same, empty texts left out, in
// blocks of at most 100 entries.
TEST(PdfUpdateTest, WrittenMapsReadBack)
{
    QList<QString> texts(250);
    for (int i = 1; i < texts.size(); i += 2)
        texts[i] = QString(QChar(0x4E00 + i));
    texts[3] = QStringLiteral("ffi");
    texts[5] = QStringLiteral("\U0001F1EF\U0001F1F5");
    const QByteArray cmap = pdf::ToUnicodeCMap(texts);
    const std::optional<QHash<int, QString>> map = pdf::ParseToUnicode(cmap);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->size(), 125);
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(map->value(i), texts[i]) << i;
    EXPECT_EQ(cmap.count("beginbfchar"), 2);
}

// A document whose end is not what Qt writes is left alone.
TEST(PdfUpdateTest, UnexpectedEndsAreNotRead)
{
    const QByteArray good =
        "xref\n0 2\n0000000000 65535 f \n0000000009 00000 n \ntrailer\n<<\n/Size 2\n/Root 1 0 R\n>>\n"
        "startxref\n100\n%%EOF\n";
    const std::optional<pdf::DocumentEnd> end = pdf::ReadDocumentEnd(good, 100);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->xrefOffset, 100);
    EXPECT_EQ(end->size, 2);
    EXPECT_EQ(end->root, "1 0 R");
    EXPECT_TRUE(end->fonts.isEmpty()) << "object 1 lies before the tail";

    const struct {
        const char* name;
        QByteArray tail;
    } cases[] = {
        {"cut before %%EOF", good.chopped(6)},
        {"an update already", QByteArray(good).replace("/Root 1 0 R", "/Root 1 0 R /Prev 5")},
        {"encrypted", QByteArray(good).replace("/Root 1 0 R", "/Root 1 0 R /Encrypt 3 0 R")},
        {"a cross-reference stream", QByteArray(good).replace("xref\n0 2", "1 0 obj\n0 2")},
        {"a broken entry", QByteArray(good).replace("65535 f", "65535 x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(pdf::ReadDocumentEnd(c.tail, 100));
    }
}

}  // namespace
}  // namespace output
