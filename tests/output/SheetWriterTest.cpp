/*
 * Checks that sheets written by WriteImage and WritePages come out right, and the PNG encoder on
 * its own. PNG files are taken apart by hand (Big32, Chunk, Inflated) to check the header, the
 * resolution and the zlib stream, and pictures are read back and compared pixel for pixel. Pages
 * rendered at print resolution are compared with the card renderer painting the same content
 * directly. PDFs are checked through poppler tools run by Poppler, and a test is skipped when a
 * tool is not on the path. Each TEST_F writes into the temporary tree of SheetWriterTest, and
 * Contact supplies the contact most tests place on a ContactPage.
 */
#include "output/PngEncoder.h"
#include "page/ContactPage.h"
#include "page/PageComposer.h"
#include "card/SheetRenderer.h"
#include "output/SheetWriter.h"

#include "DiscPhoto.h"
#include "SampleSheets.h"
#include "TempTree.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QPainter>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

namespace output {
namespace {

// The sheets written here are the card renderer's.
using namespace card;
using page::ContactPage;
using page::PageComposer;

using samples::Pattern;
using samples::ReadAll;

// Reads four bytes at `at` as a big-endian number without bounds checks, so callers keep at + 4
// within the array; the loops below ensure at + 12 <= size before each read.
quint32 Big32(const QByteArray& b, qsizetype at)
{
    return qFromBigEndian<quint32>(b.constData() + at);
}

// The data of the PNG chunk `type`, or nothing.
QByteArray Chunk(const QByteArray& png, const char* type)
{
    // Chunks start after the 8-byte PNG signature; each is a 4-byte length, a 4-byte type,
    // `length` data bytes and a 4-byte CRC, so one chunk spans 12 + length bytes. The first chunk
    // of that type wins, and CRCs are not checked.
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const quint32 length = Big32(png, at);
        if (png.mid(at + 4, 4) == type)
            return png.mid(at + 8, length);
        // For example, a 13-byte IHDR at offset 8 moves `at` to 8 + 12 + 13 = 33, the next chunk's
        // length field.
        at += 12 + length;
    }
    return QByteArray();
}

// Runs a poppler tool on `pdf`; its standard output, or nothing when the
// tool is missing.
std::optional<QString> Poppler(const char* tool, const QStringList& arguments)
{
    // findExecutable searches the PATH and returns an empty string when the tool is absent, the
    // only case that gives nullopt.
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (program.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(program, arguments);
    // The output is returned even when the tool fails or the 30-second wait runs out, so a present
    // result can be empty; callers detect a failed render by the missing output file.
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The zlib stream of all IDAT chunks, inflated; empty when the stream or
// its checksum is broken.
QByteArray Inflated(const QByteArray& png, qsizetype expectedSize)
{
    // The image data may be split over several IDAT chunks, so their data is joined in file order
    // into one zlib stream.
    QByteArray stream;
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const quint32 length = Big32(png, at);
        if (png.mid(at + 4, 4) == "IDAT")
            stream += png.mid(at + 8, length);
        at += 12 + length;
    }
    // qUncompress expects the uncompressed length as 4 big-endian bytes before the zlib data, so
    // `expectedSize` is prefixed; it returns an empty array when the stream is corrupt or its
    // Adler-32 checksum does not match.
    QByteArray sized(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(expectedSize), sized.data());
    return qUncompress(sized + stream);
}

SheetContent Contact()
{
    // Starts from the design's own content, hides the logo placeholder and frame, and shows the
    // photo, so tests of the logo box see only the photo.
    SheetContent c = SheetContent::Design();
    c.name = QStringLiteral("Ann Example");
    c.organisation = QStringLiteral("Example Trading Ltd");
    c.email = QStringLiteral("ann@example.com");
    c.web = QStringLiteral("www.example.com");
    c.logoPlaceholderVisible = false;
    c.logoFrameVisible = false;
    c.photoVisible = true;
    return c;
}

// Path and m_dir, used by the tests below, come from TempTreeTest, so every file lands in a
// directory of its own.
class SheetWriterTest : public TempTreeTest {};

// The encoder's shortcuts (runs, copies of the row above, copies found
// through its key table, whole repeated rows) against pictures that use
// each of them, and some that defeat them.
TEST(PngEncoderTest, EveryPictureReadsBackExactly)
{
    // A fixed seed makes the noise the same on every run, so a failing case can be reproduced.
    QRandomGenerator random(7);
    auto noise = [&](QSize size) {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, random.generate() | 0xFF000000u);
        }
        return image;
    };
    QImage repeated(300, 40, QImage::Format_RGB32);
    repeated.fill(Qt::white);
    {
        // Stripes repeated across and down, a run reaching the right edge,
        // rows repeated and rows differing only in one pixel.
        QPainter p(&repeated);
        for (int x = 0; x < 300; x += 37)
            p.fillRect(x, 5, 9, 20, QColor(200, 30, 60));
        p.fillRect(250, 30, 50, 3, Qt::black);
    }
    repeated.setPixel(150, 12, qRgb(1, 2, 3));
    // Cropping 64 x 8 noise to its left 32 columns gives a block that, drawn twice side by side,
    // makes each row's right half repeat its left half 32 pixels back: incompressible except by
    // copying.
    QImage copiedHalves = noise({64, 8});
    copiedHalves = copiedHalves.copy(0, 0, 32, 8);
    QImage twice(64, 8, QImage::Format_RGB32);
    {
        QPainter p(&twice);
        p.drawImage(0, 0, copiedHalves);
        p.drawImage(32, 0, copiedHalves);
    }
    // Alpha 128 with colour (10, 200, 30): the encoder must write the colour as stored, not
    // blended over any background.
    QImage translucent(20, 10, QImage::Format_ARGB32);
    translucent.fill(QColor(10, 200, 30, 128));
    // Premultiplied storage scales the colour by alpha, so the encoder must convert back before
    // dropping alpha.
    const QImage premultiplied = translucent.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage white(11000, 3, QImage::Format_RGB32);  // rows longer than the copy window
    white.fill(Qt::white);
    // One black pixel near the end of the last row makes it differ from the rows above only beyond
    // the copy window.
    white.setPixel(10990, 2, qRgb(0, 0, 0));

    const struct {
        const char* name;
        QImage image;
    } cases[] = {
        {"one pixel", noise({1, 1})},
        {"one column", noise({1, 50})},
        {"noise: literals only", noise({97, 31})},
        {"runs, stripes and repeated rows", repeated},
        {"a block copied to its right", twice},
        {"alpha dropped", translucent},
        {"premultiplied pixels converted", premultiplied},
        {"a sheet of cards", SheetRenderer(96).RenderImage(Contact())},
        {"rows too long to copy", white},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray png;
        EncodePng(c.image, png);
        // The raw, filtered PNG data: one filter byte per row plus three bytes per pixel; for the
        // 300 x 40 stripes that is 40 × (1 + 900) = 36040 bytes.
        const qsizetype raw = c.image.height() * (1 + 3 * qsizetype(c.image.width()));
        EXPECT_EQ(Inflated(png, raw).size(), raw) << "a whole zlib stream with a right checksum";
        QImage back;
        ASSERT_TRUE(back.loadFromData(png, "PNG"));
        // Colours as stored without premultiplication, alpha dropped.
        QImage opaque = c.image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < opaque.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(opaque.scanLine(y));
            for (int x = 0; x < opaque.width(); ++x)
                line[x] |= 0xFF000000u;
        }
        opaque = opaque.convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(back.convertToFormat(QImage::Format_RGB32) == opaque);
    }
}

TEST_F(SheetWriterTest, PngIs24BitWithItsResolutionAndReadsBackUnchanged)
{
    struct Case {
        const char* name;
        QSize size;
        QImage::Format format;
    };
    // Besides 24- and 32-bit pixels, RGB16 checks that a format the encoder does not take directly
    // is converted first.
    const Case cases[] = {
        {"sheet-sized BGR888", {720, 633}, QImage::Format_BGR888},
        {"odd width RGB32", {5, 3}, QImage::Format_RGB32},
        {"one pixel ARGB32", {1, 1}, QImage::Format_ARGB32},
        {"other format", {3, 4}, QImage::Format_RGB16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage source = Pattern(c.size, c.format);
        // 11811 dots per metre is 300 dpi, since 300 / 0.0254 ≈ 11811.
        source.setDotsPerMeterX(11811);  // 300 dpi
        source.setDotsPerMeterY(11811);
        const QString path = Path(QStringLiteral("out.png"));
        QString error;
        ASSERT_TRUE(WriteImage(source, path, SheetFormat::Png, &error)) << error.toStdString();
        const QByteArray png = ReadAll(path);
        // The fixed 8-byte PNG signature.
        ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
        const QByteArray ihdr = Chunk(png, "IHDR");
        // IHDR holds width and height (4 bytes each), then bit depth, colour type, compression,
        // filter and interlace, one byte each.
        ASSERT_EQ(ihdr.size(), 13);
        EXPECT_EQ(Big32(ihdr, 0), quint32(c.size.width()));
        EXPECT_EQ(Big32(ihdr, 4), quint32(c.size.height()));
        EXPECT_EQ(ihdr[8], 8) << "bits per channel";
        // Colour type 2 is truecolour without an alpha channel.
        EXPECT_EQ(ihdr[9], 2) << "RGB, no alpha";
        const QByteArray phys = Chunk(png, "pHYs");
        ASSERT_EQ(phys.size(), 9);
        EXPECT_EQ(Big32(phys, 0), 11811u);
        EXPECT_EQ(Big32(phys, 4), 11811u);
        // A pHYs unit byte of 1 means the two numbers are pixels per metre.
        EXPECT_EQ(phys[8], 1) << "per metre";
        const QImage back(path, "PNG");
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), source.convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(back.dotsPerMeterX(), 11811);
    }
}

TEST_F(SheetWriterTest, ASheetAt300DpiIsTheDesignScaledAndSmall)
{
    PageComposer composer(page::DefaultStock(), {}, 96);
    ContactPage page(composer);
    const SheetContent content = Contact();
    page.SetContent(content);
    OutputSettings settings;
    settings.format = SheetFormat::Png;
    settings.dpi = 300;
    const QString path = Path(QStringLiteral("ann.png"));
    QString error;
    ASSERT_TRUE(WritePages(page, path, settings, &error)) << error.toStdString();
    const QImage image(path, "PNG");
    // 7.5 × 6.59375 inches at 300 dpi is 2250 × 1978.125 pixels; the fraction of a pixel is not
    // kept.
    EXPECT_EQ(image.size(), QSize(2250, 1978));
    EXPECT_EQ(image.dotsPerMeterX(), 11811);
    // A bound on file size: the 300-dpi sheet must encode in under a million bytes.
    EXPECT_LT(QFile(path).size(), 1'000'000);
}

TEST_F(SheetWriterTest, CardsCopiedAcrossTheSheetMatchCardsPaintedInPlace)
{
    PageComposer composer(page::DefaultStock(), {}, 96);
    SheetRenderer& renderer = composer.CardRenderer();
    ContactPage page(composer);
    SheetContent content = Contact();
    content.photo = QImage(50, 40, QImage::Format_RGB32);
    content.photo.fill(QColor(30, 120, 200));
    // Text running under the photo makes copy 0 differ from the others.
    content.address1 = QStringLiteral("A street name long enough to run into the logo box");
    page.SetContent(content);
    for (int dpi : {120, 150, 300}) {
        SCOPED_TRACE(dpi);
        // The reference is painted in one pass by the renderer, scaled from its 96-dpi design to
        // `dpi`; the page's image must equal it exactly, pixel for pixel.
        QImage expected(SheetPixelSize(dpi), QImage::Format_RGB32);
        {
            QPainter painter(&expected);
            painter.scale(dpi / 96.0, dpi / 96.0);
            renderer.Render(painter, content);
        }
        const QImage& image = page.PageImage(0, dpi);
        ASSERT_EQ(image.size(), expected.size());
        // The reference is converted because PageImage's format need not be RGB32.
        EXPECT_TRUE(image == expected.convertToFormat(image.format()));
    }
}

TEST_F(SheetWriterTest, PhotosKeepTheirDetailAtPrintResolution)
{
    // Stripes 4 pixels wide survive a logo box of about 340 pixels (300 dpi)
    // but would melt into grey if the photo were first shrunk to the 109
    // pixels of the 96-dpi box.
    QImage stripes(400, 400, QImage::Format_RGB32);
    // Columns 0 to 3 black, 4 to 7 white, and so on: x / 4 alternates every four pixels.
    for (int x = 0; x < 400; ++x) {
        for (int y = 0; y < 400; ++y)
            stripes.setPixel(x, y, (x / 4) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    auto darkPixels = [](const QImage& image) {
        qint64 n = 0;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                n += qGray(line[x]) < 64 ? 1 : 0;
        }
        return n;
    };
    PageComposer composer(page::DefaultStock(), {}, 96);
    ContactPage page(composer);
    SheetContent content = Contact();
    page.SetContent(content);
    // The count without a photo is the baseline, so the difference counts only the dark pixels the
    // photo adds.
    const qint64 withoutPhoto = darkPixels(page.PageImage(0, 300));
    content.photo = stripes;
    const qint64 withPhoto = darkPixels(page.PageImage(0, 300));
    // Six boxes of about 341 x 328 pixels, half of them dark.
    EXPECT_GT(withPhoto - withoutPhoto, 6 * 341 * 328 * 4 / 10);
}

// Checks that `image`, a sheet at `dpi`, shows `photo` in the logo box of
// copy 0 covering the box, centred, cropped: a round disc, the ground over
// the whole box.
void ExpectPhotoCoversTheBox(const QImage& image, int dpi, QSize photo)
{
    // The logo box is laid out in 96-dpi pixels (card edge plus the element's twip offsets
    // converted) and then scaled to the sheet's dpi.
    const double scale = dpi / 96.0;
    const Element& logo = ElementFor(ElementId::LogoPhoto);
    const QRectF box96(kCardEdgePixels + TwipsToPixels(logo.left, 96), kCardEdgePixels + TwipsToPixels(logo.top, 96),
                       TwipsToPixels(logo.width, 96), TwipsToPixels(logo.height, 96));
    const QRectF box(box96.topLeft() * scale, box96.size() * scale);
    // The box and a margin around it, where a photo drawn too large would show.
    const QRect around = box.toAlignedRect().adjusted(-20, -20, 20, 20);
    // `ground` is the extent of photo-coloured pixels and `disc` that of disc-coloured pixels
    // within the box and its margin.
    const QRect ground = samples::Extent(image, around, samples::IsPhoto);
    const QRect disc = samples::Extent(image, around, samples::IsDisc);
    ASSERT_FALSE(disc.isEmpty());
    const double tolerance = 1.5 + scale;  // the box's edges fall between pixels
    EXPECT_NEAR(ground.left(), box.left(), tolerance);
    EXPECT_NEAR(ground.top(), box.top(), tolerance);
    // QRect's right() and bottom() are the last pixel inside, so adding 1 gives the edge to
    // compare with the QRectF box.
    EXPECT_NEAR(ground.right() + 1, box.right(), tolerance);
    EXPECT_NEAR(ground.bottom() + 1, box.bottom(), tolerance);
    // Scaled to cover the box: the disc (80 % of the photo's shorter side)
    // grows by the larger of the two scales, the same across and down.
    const double cover = std::max(box.width() / photo.width(), box.height() / photo.height());
    // For example, a 200 × 100 photo in a 100 × 100 box scales by max(0.5, 1) = 1, so its disc, 80
    // photo pixels across, stays 80 pixels wide while the photo's sides are cropped.
    const double diameter = 0.8 * std::min(photo.width(), photo.height()) * cover;
    EXPECT_NEAR(disc.width(), diameter, 0.03 * diameter + 2);
    EXPECT_NEAR(disc.height(), disc.width(), 0.02 * diameter + 2) << "a round photo stays round";
    EXPECT_NEAR(disc.center().x(), box.center().x(), 2 + scale);
    EXPECT_NEAR(disc.center().y(), box.center().y(), 2 + scale);
}

TEST_F(SheetWriterTest, PhotosKeepTheirProportionsInEveryFormatAndResolution)
{
    PageComposer composer(page::DefaultStock(), {}, 96);
    ContactPage page(composer);
    // A wide photo, a tall one and a large one, so covering crops the sides, the top and bottom,
    // and shrinks.
    for (const QSize photo : {QSize(200, 100), QSize(100, 160), QSize(1200, 700)}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2 photo").arg(photo.width()).arg(photo.height()).toStdString());
        SheetContent content = Contact();
        content.photo = samples::DiscPhoto(photo);
        page.SetContent(content);
        for (int dpi : {96, 150, 300}) {
            SCOPED_TRACE(dpi);
            ExpectPhotoCoversTheBox(page.PageImage(0, dpi).convertToFormat(QImage::Format_RGB32), dpi, photo);
        }
        OutputSettings settings;
        settings.format = SheetFormat::Pdf;
        const QString pdf = Path(QStringLiteral("disc.pdf"));
        QString error;
        ASSERT_TRUE(WritePages(page, pdf, settings, &error)) << error.toStdString();
        const QString base = Path(QStringLiteral("disc"));
        // The first card, at 300 dpi.
        if (!Poppler("pdftoppm", {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-W"),
                                  QStringLiteral("1100"), QStringLiteral("-H"), QStringLiteral("650"),
                                  QStringLiteral("-singlefile"), pdf, base}))
            GTEST_SKIP() << "poppler-utils are not installed";
        SCOPED_TRACE("PDF at 300 dpi");
        const QImage rendered(base + QStringLiteral(".ppm"));
        // A render that failed leaves no file, which shows here as a null image.
        ASSERT_FALSE(rendered.isNull());
        ExpectPhotoCoversTheBox(rendered.convertToFormat(QImage::Format_RGB32), 300, photo);
    }
}

TEST_F(SheetWriterTest, PdfHoldsTheCardsTextOnAPageOfTheSheetsSize)
{
    PageComposer composer(page::DefaultStock(), {}, 96);
    ContactPage page(composer);
    const SheetContent content = Contact();
    page.SetContent(content);
    OutputSettings settings;
    settings.format = SheetFormat::Pdf;
    settings.title = QStringLiteral("Ann Example");
    const QString path = Path(QStringLiteral("ann.pdf"));
    QString error;
    ASSERT_TRUE(WritePages(page, path, settings, &error)) << error.toStdString();
    EXPECT_TRUE(ReadAll(path).startsWith("%PDF-"));

    const std::optional<QString> info = Poppler("pdfinfo", {path});
    const std::optional<QString> text = Poppler("pdftotext", {path, QStringLiteral("-")});
    if (!info || !text)
        GTEST_SKIP() << "poppler-utils are not installed";
    // 7.5 x 6.59375 inches, exactly (not rounded to whole points).
    EXPECT_TRUE(info->contains(QLatin1String("Page size:       540 x 474.75 pts"))) << info->toStdString();
    EXPECT_TRUE(info->contains(QLatin1String("Title:           Ann Example"))) << info->toStdString();
    EXPECT_TRUE(info->contains(QStringLiteral("Creator:         ") + CreatorName())) << info->toStdString();
    for (const char* expected : {"Ann Example", "Example Trading Ltd", "ann@example.com", "www.example.com"})
        EXPECT_EQ(text->count(QString::fromUtf8(expected)), 6) << expected << " once on each card";
}

// A title is one line of text: a NUL or a terminal's escape sequence from
// the data would reach every viewer's title bar.
TEST_F(SheetWriterTest, PdfTitleHoldsNoControlCharacters)
{
    PageComposer composer(page::DefaultStock(), {}, 96);
    ContactPage page(composer);
    const SheetContent content = Contact();
    page.SetContent(content);
    OutputSettings settings;
    settings.format = SheetFormat::Pdf;
    // The title holds a NUL, two escape sequences and a bell; std::size - 1 drops only the array's
    // final terminator, keeping the NUL inside the string.
    const char16_t title[] = u"Ann\0\x1b]0;X\x07 Example\x1b[2J";
    settings.title = QString::fromUtf16(title, std::size(title) - 1);
    const QString path = Path(QStringLiteral("ann.pdf"));
    QString error;
    ASSERT_TRUE(WritePages(page, path, settings, &error)) << error.toStdString();
    const std::optional<QString> info = Poppler("pdfinfo", {path});
    if (!info)
        GTEST_SKIP() << "poppler-utils are not installed";
    // Each run of control characters shows as a single space, and the newline shows the title ends
    // after "[2J".
    EXPECT_TRUE(info->contains(QLatin1String("Title:           Ann ]0;X Example [2J\n"))) << info->toStdString();
}

TEST_F(SheetWriterTest, PdfPagesTakeAPrintersCorrection)
{
    PageComposer composer(page::DefaultStock(), {}, 96);
    ContactPage page(composer);
    const SheetContent content = Contact();
    page.SetContent(content);
    const struct {
        double x, y, scale;
    } cases[] = {{0, 0, 100}, {2, 1.5, 100}, {-1, 0, 98}};
    // 600 dpi is about 23.62 pixels per millimetre.
    constexpr double kPixelsPerMm = 600 / 25.4;
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.x).arg(c.y).arg(c.scale).toStdString());
        OutputSettings settings;
        settings.format = SheetFormat::Pdf;
        settings.calibration.offsetX = c.x;
        settings.calibration.offsetY = c.y;
        settings.calibration.scalePercent = c.scale;
        const QString path = Path(QStringLiteral("c%1.pdf").arg(++run));
        ASSERT_TRUE(WritePages(page, path, settings, nullptr));
        const QString base = Path(QStringLiteral("c%1").arg(run));
        // A greyscale render at 600 dpi of the page's top 700 rows only (-y 0, -H 700), written as
        // base.pgm.
        if (!Poppler("pdftoppm", {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("600"),
                                  QStringLiteral("-y"), QStringLiteral("0"), QStringLiteral("-H"),
                                  QStringLiteral("700"), QStringLiteral("-singlefile"), path, base}))
            GTEST_SKIP() << "poppler-utils are not installed";
        const QImage image(base + QStringLiteral(".pgm"));
        ASSERT_FALSE(image.isNull());
        // The left edge of card 1 (5520 twips from the sheet's left edge) on
        // a row through the top cards, and the top edge of card 0.
        const double expectedLeft = (c.x + 5520 / 1440.0 * 25.4 * c.scale / 100) * kPixelsPerMm;
        int left = -1;
        // The scan along row 600 (about 25 mm down, through the top cards) starts 40 pixels short
        // of the expected edge and stops at the first pixel darker than near-white.
        for (int x = int(expectedLeft) - 40; x < image.width() && left < 0; ++x) {
            if (qGray(image.pixel(x, 600)) < 250)
                left = x;
        }
        // Within 0.1 mm, about 2.4 pixels at 600 dpi.
        EXPECT_NEAR(left, expectedLeft, 0.1 * kPixelsPerMm);
        int top = -1;
        for (int y = 0; y < image.height() && top < 0; ++y) {
            // Column 60 mm crosses card 0, whose top edge is the first non-white pixel down that
            // column.
            if (qGray(image.pixel(int(60 * kPixelsPerMm), y)) < 250)
                top = y;
        }
        // The top edge is expected at the vertical offset; max with 0 keeps the expectation on the
        // page for an offset that would move the card above it.
        EXPECT_NEAR(top, std::max(0.0, c.y) * kPixelsPerMm, 0.1 * kPixelsPerMm);
    }
}

TEST_F(SheetWriterTest, EveryFormatRefusesABadPathWithItsReasonAndLeavesNothing)
{
    PageComposer composer(page::DefaultStock(), {}, 96);
    ContactPage page(composer);
    const SheetContent content = Contact();
    page.SetContent(content);
    // The directory's files before writing, so each failure can be checked to leave nothing
    // behind.
    const QStringList before = FilesIn(m_dir.path());
    for (SheetFormat format : {SheetFormat::Bmp, SheetFormat::Png, SheetFormat::Pdf}) {
        SCOPED_TRACE(FormatName(format).toStdString());
        OutputSettings settings;
        settings.format = format;
        // The `missing` folder is never created, so every format must fail on this path and name
        // it in its error.
        const QString path = Path(QStringLiteral("missing/ann") + FormatSuffix(format));
        QString error;
        EXPECT_FALSE(WritePages(page, path, settings, &error));
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String("does not exist"))) << error.toStdString();
        EXPECT_EQ(FilesIn(m_dir.path()), before);
    }
    QString error;
    // WriteImage asked for a PDF fails with an error, and leaves no file even though the directory
    // exists.
    EXPECT_FALSE(WriteImage(Pattern({2, 2}, QImage::Format_RGB32), Path(QStringLiteral("a.pdf")), SheetFormat::Pdf,
                            &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(FilesIn(m_dir.path()), before);
}

}  // namespace
}  // namespace output
