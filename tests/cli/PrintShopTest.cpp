/*
 * Runs the convert command in-process with --print-shop and checks the PDFs it writes using
 * external tools: pdfinfo for page counts and page boxes, pdftoppm for a rendered page, and
 * pdfimages, pdffonts and qpdf for images, fonts and structure. Each test writes vCards into a
 * temporary tree, converts them into the out folder created in SetUp, and reads the result back.
 * The fixture skips every test when pdfinfo cannot be run. Sizes are given in millimetres,
 * converted to points with kPointsPerMm, and compared to within 0.01 point.
 */
#include "CliRunner.h"

#include "output/PdfX.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>

#include "Poppler.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// 72 points to the inch over 25.4 mm to the inch is about 2.8346 points per millimetre, so 85 mm
// is about 240.94 pt.
constexpr double kPointsPerMm = 72.0 / 25.4;

struct Outcome {
    int status;
    QString out;
    QString err;
};

Outcome ConvertWith(const QStringList& arguments)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    cli::CliStreams io{outStream, errStream, false};
    // Every run gets "convert --quiet" ahead of the test's arguments, and both streams are flushed
    // before their strings are returned.
    const int status = cli::RunCli(QStringList{QStringLiteral("convert"), QStringLiteral("--quiet")} + arguments, io);
    outStream.flush();
    errStream.flush();
    return {status, out, err};
}

// Builds `count` vCard 3.0 contacts numbered from 1, with the number in each name and e-mail
// address and the same organization for all.
QByteArray People(int count)
{
    QByteArray bytes;
    for (int n = 1; n <= count; ++n)
        bytes += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Person Number" + QByteArray::number(n)
            + "\r\nORG:Acme Print\r\nEMAIL:p" + QByteArray::number(n) + "@example.com\r\nEND:VCARD\r\n";
    return bytes;
}

// A page box as pdfinfo -box gives it: left, bottom, right, top in points.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double Width() const { return x1 - x0; }
    double Height() const { return y1 - y0; }
};

// The boxes of page `page` by name ("MediaBox", "TrimBox", ...).
std::optional<QHash<QString, Box>> Boxes(const QString& pdf, int page = 1)
{
    const std::optional<poppler::Output> info = poppler::Run(
        "pdfinfo", {QStringLiteral("-box"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                    QString::number(page), pdf});
    if (!info)
        return std::nullopt;
    QHash<QString, Box> boxes;
    static const QRegularExpression kLine(
        QStringLiteral("^(?:Page +\\d+ +)?(\\w+Box): +([-\\d.]+) +([-\\d.]+) +([-\\d.]+) +([-\\d.]+)$"),
        QRegularExpression::MultilineOption);
    for (auto it = kLine.globalMatch(info->out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        boxes.insert(m.captured(1), Box{m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble(),
                                        m.captured(5).toDouble()});
    }
    return boxes;
}

// Reads the "Pages:" line of pdfinfo's output, or returns -1 when there is no such line.
int Pages(const QString& pdf)
{
    const std::optional<poppler::Output> info = poppler::Run("pdfinfo", {pdf});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages: +(\\d+)$"), QRegularExpression::MultilineOption).match(info->out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

class PrintShopTest : public TempTreeTest {
protected:
    void SetUp() override
    {
        TempTreeTest::SetUp();
        // Skips rather than fails when pdfinfo cannot be run, since every test here reads its
        // output.
        if (!poppler::Run("pdfinfo", {QStringLiteral("-v")}))
            GTEST_SKIP() << "pdfinfo (package poppler-utils) is not installed";
        // Each test writes into its own fresh out folder, which UsageErrorsWriteNothing expects to
        // stay empty.
        m_out = Folder(QStringLiteral("out"));
    }

    QString m_out;
};

// The page is the card with the bleed on every side; the TrimBox is the
// card, the bleed in from the page's edges; the BleedBox the page.
TEST_F(PrintShopTest, PageIsTheCardWithItsBleedAndTheBoxesSayWhere)
{
    const QString contacts = Write(QStringLiteral("staff.vcf"), People(2));
    const struct {
        const char* card;
        double widthMm, heightMm;
    } cards[] = {{"85x55", 85, 55}, {"90x50mm", 90, 50}, {"3.5x2in", 88.9, 50.8}};
    const struct {
        const char* bleed;
        double mm;
    } bleeds[] = {{"0", 0}, {"2mm", 2}, {"0.125in", 3.175}};
    for (const auto& card : cards) {
        for (const auto& bleed : bleeds) {
            SCOPED_TRACE(std::string(card.card) + " bleed " + bleed.bleed);
            // Nine runs, every card size with every bleed, all writing cards.pdf into the same
            // folder; each result is checked right after its run.
            const Outcome outcome =
                ConvertWith({QStringLiteral("--print-shop"), QStringLiteral("--card"), QLatin1String(card.card),
                             QStringLiteral("--bleed"), QLatin1String(bleed.bleed), QStringLiteral("-o"), m_out,
                             QStringLiteral("--name"), QStringLiteral("cards"), contacts});
            ASSERT_EQ(outcome.status, cli::kExitOk) << outcome.err.toStdString();
            const QString pdf = m_out + QStringLiteral("/cards.pdf");
            EXPECT_EQ(Pages(pdf), 2);
            for (int page = 1; page <= 2; ++page) {
                const std::optional<QHash<QString, Box>> boxes = Boxes(pdf, page);
                ASSERT_TRUE(boxes);
                const Box media = boxes->value(QStringLiteral("MediaBox"));
                const Box trim = boxes->value(QStringLiteral("TrimBox"));
                const Box bleedBox = boxes->value(QStringLiteral("BleedBox"));
                // For example, 85x55 with a 2 mm bleed gives an 89 by 59 mm page, about 252.28 by
                // 167.24 pt, with the TrimBox about 5.67 pt in from each edge.
                const double b = bleed.mm * kPointsPerMm;
                EXPECT_NEAR(media.Width(), (card.widthMm + 2 * bleed.mm) * kPointsPerMm, 0.01);
                EXPECT_NEAR(media.Height(), (card.heightMm + 2 * bleed.mm) * kPointsPerMm, 0.01);
                EXPECT_NEAR(trim.x0 - media.x0, b, 0.01);
                EXPECT_NEAR(trim.y0 - media.y0, b, 0.01);
                EXPECT_NEAR(media.x1 - trim.x1, b, 0.01);
                EXPECT_NEAR(media.y1 - trim.y1, b, 0.01);
                // Only the trim width is compared directly; its height follows from the four
                // insets and the media height.
                EXPECT_NEAR(trim.Width(), card.widthMm * kPointsPerMm, 0.01);
                // With no crop marks there is no slug, so the BleedBox coincides with the
                // MediaBox.
                EXPECT_NEAR(bleedBox.x0, media.x0, 0.01);
                EXPECT_NEAR(bleedBox.y0, media.y0, 0.01);
                EXPECT_NEAR(bleedBox.x1, media.x1, 0.01);
                EXPECT_NEAR(bleedBox.y1, media.y1, 0.01);
            }
        }
    }
    // The document passes qpdf's check with its update of the page objects.
    const std::optional<poppler::Output> check =
        poppler::Run("qpdf", {QStringLiteral("--check"), m_out + QStringLiteral("/cards.pdf")});
    if (check) {
        EXPECT_EQ(check->exitCode, 0) << check->out.toStdString();
    }
}

// Crop marks lie outside the bleed, on a slug the page grows by; the
// BleedBox stays the card with its bleed.
TEST_F(PrintShopTest, CropMarksLieOutsideTheBleed)
{
    const QString contacts = Write(QStringLiteral("one.vcf"), People(1));
    const Outcome outcome =
        ConvertWith({QStringLiteral("--print-shop"), QStringLiteral("--card"), QStringLiteral("85x55"),
                     QStringLiteral("--crop-marks"), QStringLiteral("-o"), m_out, contacts});
    ASSERT_EQ(outcome.status, cli::kExitOk) << outcome.err.toStdString();
    const QString pdf = m_out + QStringLiteral("/one.pdf");
    const std::optional<QHash<QString, Box>> boxes = Boxes(pdf);
    ASSERT_TRUE(boxes);
    const Box media = boxes->value(QStringLiteral("MediaBox"));
    const Box bleed = boxes->value(QStringLiteral("BleedBox"));
    const Box trim = boxes->value(QStringLiteral("TrimBox"));
    // A 3 mm bleed and a 7 mm slug on each side: 85 + 6 + 14 = 105 mm, about 297.64 pt.
    EXPECT_NEAR(media.Width(), (85 + 2 * 3 + 2 * 7) * kPointsPerMm, 0.01);
    EXPECT_NEAR(bleed.Width(), (85 + 2 * 3) * kPointsPerMm, 0.01);
    EXPECT_NEAR(trim.x0 - bleed.x0, 3 * kPointsPerMm, 0.01);

    // At 10 pixels a millimetre: the marks are dark pixels on the slug, and
    // the bleed around the card holds none of them.
    const QString png = Path(QStringLiteral("page"));
    // 254 dpi is 10 pixels per millimetre, since 254 / 25.4 = 10; -singlefile makes pdftoppm write
    // page.png with no page number.
    ASSERT_TRUE(poppler::Run("pdftoppm", {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-png"),
                                          QStringLiteral("-singlefile"), pdf, png}));
    const QImage image(png + QStringLiteral(".png"));
    ASSERT_FALSE(image.isNull());
    const double px = 10;  // pixels a millimetre
    const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    int onSlug = 0;
    int inBleed = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Pixel 0 lies 7 mm outside the bleed's corner, so it maps to -7 mm, and the bleed box
            // runs from 0 to 91 by 0 to 61 mm.
            const double mmX = x / px - 7, mmY = y / px - 7;  // from the bleed's corner
            // Anything more than 0.1 mm beyond the bleed box counts as slug; the 0.1 mm margin
            // leaves room for antialiased edges.
            const bool slug = mmX < -0.1 || mmY < -0.1 || mmX > 91.1 || mmY > 61.1;
            // The bleed band is the ring between the bleed box and the card edge, 3 mm in, kept
            // 0.1 mm clear of both edges.
            const bool bleedBand = !slug && (mmX > 0.1 && mmY > 0.1 && mmX < 90.9 && mmY < 60.9)
                && (mmX < 2.9 || mmY < 2.9 || mmX > 88.1 || mmY > 58.1);
            if (!dark(x, y))
                continue;
            onSlug += slug;
            inBleed += bleedBand;
        }
    }
    // More than 100 dark pixels on the slug shows the marks were drawn, and none in the band shows
    // they stop short of the bleed.
    EXPECT_GT(onSlug, 100);
    EXPECT_EQ(inBleed, 0);
}

// With backs each card's back page follows its front: front 1, back 1,
// front 2, back 2. The back shows the QR code, not the name.
TEST_F(PrintShopTest, FrontsAndBacksInterleave)
{
    const QString contacts = Write(QStringLiteral("staff.vcf"), People(3));
    const Outcome outcome = ConvertWith({QStringLiteral("--print-shop"), QStringLiteral("--back"), QStringLiteral("qr"),
                                         QStringLiteral("-o"), m_out, contacts});
    ASSERT_EQ(outcome.status, cli::kExitOk) << outcome.err.toStdString();
    const QString pdf = m_out + QStringLiteral("/staff.pdf");
    // Three contacts, each with a back page, give six pages.
    ASSERT_EQ(Pages(pdf), 6);
    for (int page = 1; page <= 6; ++page) {
        SCOPED_TRACE(page);
        const std::optional<QString> text = poppler::Text(pdf, page, page);
        ASSERT_TRUE(text);
        const bool front = page % 2 == 1;
        // (page + 1) / 2 maps pages 1 and 2 to contact 1 and pages 3 and 4 to contact 2; a back
        // page shares its front's number but must not show the name.
        const QString name = QStringLiteral("Person Number%1").arg((page + 1) / 2);
        EXPECT_EQ(text->contains(name), front) << text->toStdString();
        const std::optional<QHash<QString, Box>> boxes = Boxes(pdf, page);
        ASSERT_TRUE(boxes);
        EXPECT_TRUE(boxes->contains(QStringLiteral("TrimBox")));
    }
}

// Nothing on the page is transparent: a photo with alpha is flattened on
// white, so the PDF holds no soft mask for it.
TEST_F(PrintShopTest, PhotoWithAlphaIsFlattenedOnWhite)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        GTEST_SKIP() << "pdfimages is not installed";
    // A 120-pixel square, fully transparent except for an 80-pixel block in the middle with alpha
    // 128 of 255.
    QImage photo(120, 120, QImage::Format_ARGB32);
    photo.fill(Qt::transparent);
    for (int y = 20; y < 100; ++y) {
        for (int x = 20; x < 100; ++x)
            photo.setPixel(x, y, qRgba(200, 40, 40, 128));
    }
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && photo.save(&buffer, "PNG"));
    // The PNG is written as a single unfolded line of Base64 in a PHOTO property.
    const QString contacts =
        Write(QStringLiteral("alpha.vcf"),
              "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Alpha Person\r\nPHOTO;ENCODING=b;TYPE=PNG:" + png.toBase64()
                  + "\r\nEND:VCARD\r\n");
    const Outcome outcome = ConvertWith({QStringLiteral("--print-shop"), QStringLiteral("-o"), m_out, contacts});
    ASSERT_EQ(outcome.status, cli::kExitOk) << outcome.err.toStdString();
    const std::optional<poppler::Output> images =
        poppler::Run("pdfimages", {QStringLiteral("-list"), m_out + QStringLiteral("/alpha.pdf")});
    // mid(2) drops the two header lines of pdfimages -list; no remaining image line may be a soft
    // mask.
    const QStringList lines = images->out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(lines.isEmpty()) << images->out.toStdString();
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(QStringLiteral("smask"))) << line.toStdString();
}

// Asking for what cannot be made is a usage error that names it, and
// nothing is written.
TEST_F(PrintShopTest, UsageErrorsWriteNothing)
{
    const QString contacts = Write(QStringLiteral("one.vcf"), People(1));
    // Used in the cases table whether or not the file exists, and for the profile-class check
    // below only when it does.
    const QString rgbProfile = QStringLiteral("/usr/share/color/icc/ghostscript/srgb.icc");
    const QString notAProfile = Write(QStringLiteral("fake.icc"), QByteArray(200, 'x'));
    const struct {
        QStringList arguments;
        const char* said;
    } cases[] = {
        {{QStringLiteral("--print-shop"), QStringLiteral("--bleed"), QStringLiteral("11mm")}, "--bleed"},
        {{QStringLiteral("--print-shop"), QStringLiteral("--bleed"), QStringLiteral("0.5in")}, "'0.5in'"},
        {{QStringLiteral("--print-shop"), QStringLiteral("--bleed=-1mm")}, "--bleed"},
        {{QStringLiteral("--print-shop"), QStringLiteral("--bleed"), QStringLiteral("3cm")}, "'3cm'"},
        {{QStringLiteral("--print-shop"), QStringLiteral("--card"), QStringLiteral("10x10")}, "--card"},
        {{QStringLiteral("--print-shop"), QStringLiteral("--card"), QStringLiteral("85 by 55")}, "--card"},
        {{QStringLiteral("--bleed"), QStringLiteral("3mm")}, "--bleed goes with --print-shop"},
        {{QStringLiteral("--pdfx")}, "--pdfx goes with --print-shop"},
        {{QStringLiteral("--print-shop"), QStringLiteral("--stock"), QStringLiteral("letter-10")}, "--stock"},
        {{QStringLiteral("--print-shop"), QStringLiteral("--format"), QStringLiteral("png")}, "--format"},
        {{QStringLiteral("--print-shop"), QStringLiteral("--icc"), rgbProfile}, "--icc"},
        {{QStringLiteral("--print-shop"), QStringLiteral("--pdfx"), QStringLiteral("--icc"), notAProfile},
         "is not an ICC profile"},
        {{QStringLiteral("--print-shop"), QStringLiteral("--pdfx"), QStringLiteral("--icc"), Path("missing.icc")},
         "cannot be read"},
    };
    // Each case appends -o, the out folder and the contacts, and must exit with kExitUsage, name
    // the offending option or value in err, and leave the out folder empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Outcome outcome = ConvertWith(c.arguments + QStringList{QStringLiteral("-o"), m_out, contacts});
        EXPECT_EQ(outcome.status, cli::kExitUsage);
        EXPECT_TRUE(outcome.err.contains(QLatin1String(c.said))) << outcome.err.toStdString();
        EXPECT_TRUE(FilesIn(m_out).isEmpty());
    }
    if (QFile::exists(rgbProfile)) {
        // A real profile of another kind: its class and space are named.
        const Outcome outcome = ConvertWith({QStringLiteral("--print-shop"), QStringLiteral("--pdfx"),
                                             QStringLiteral("--icc"), rgbProfile, QStringLiteral("-o"), m_out,
                                             contacts});
        EXPECT_EQ(outcome.status, cli::kExitUsage);
        EXPECT_TRUE(outcome.err.contains(QStringLiteral("not a CMYK output profile"))) << outcome.err.toStdString();
        EXPECT_TRUE(FilesIn(m_out).isEmpty());
    }
    // Without Ghostscript on the PATH.
    const QByteArray path = qgetenv("PATH");
    // PATH points at an empty folder so Ghostscript cannot be found, and it is restored right
    // after the run, before the checks.
    qputenv("PATH", Folder(QStringLiteral("empty")).toLocal8Bit());
    const Outcome outcome =
        ConvertWith({QStringLiteral("--print-shop"), QStringLiteral("--pdfx"), QStringLiteral("-o"), m_out, contacts});
    qputenv("PATH", path);
    EXPECT_EQ(outcome.status, cli::kExitUsage);
    EXPECT_TRUE(outcome.err.contains(QStringLiteral("Ghostscript (gs), which is not installed")))
        << outcome.err.toStdString();
    EXPECT_TRUE(FilesIn(m_out).isEmpty());
}

// --pdfx: a CMYK PDF/X-3 with an output intent of four components, clean to
// qpdf, its fonts embedded, its pictures CMYK, its text still text and its
// boxes where they were.
TEST_F(PrintShopTest, PdfXIsCmykWithAnOutputIntentAndKeepsTextFontsAndBoxes)
{
    // Skips unless Ghostscript, its default CMYK profile, qpdf, pdffonts and pdfimages are all
    // present.
    if (output::FindGhostscript().isEmpty())
        GTEST_SKIP() << "Ghostscript (package ghostscript) is not installed";
    if (!output::ProblemWithCmykProfile(QLatin1String(output::kDefaultCmykProfile)).isEmpty())
        GTEST_SKIP() << "Ghostscript's CMYK profile is not installed: " << output::kDefaultCmykProfile;
    for (const char* tool : {"qpdf", "pdffonts", "pdfimages"}) {
        // GTEST_SKIP returns from the test body, so the first missing tool ends the test.
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    }
    // Two contacts, one with a photo (an image to convert).
    QFile sample(QStringLiteral(QUORLIN_SOURCE_DIR "/Samples/John Smith.vcf"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    // One generated contact plus a sample vCard with a photo: two contacts, which with QR backs
    // make four pages.
    const QString contacts = Write(QStringLiteral("staff.vcf"), People(1) + sample.readAll());
    const Outcome outcome =
        ConvertWith({QStringLiteral("--print-shop"), QStringLiteral("--back"), QStringLiteral("qr"),
                     QStringLiteral("--pdfx"), QStringLiteral("-o"), m_out, contacts});
    ASSERT_EQ(outcome.status, cli::kExitOk) << outcome.err.toStdString();
    const QString pdf = m_out + QStringLiteral("/staff.pdf");
    // staff.pdf is the only file left in the out folder after the conversion.
    EXPECT_EQ(FilesIn(m_out), QStringList{QStringLiteral("staff.pdf")});

    const std::optional<poppler::Output> check = poppler::Run("qpdf", {QStringLiteral("--check"), pdf});
    ASSERT_TRUE(check);
    EXPECT_EQ(check->exitCode, 0) << check->out.toStdString() << check->err.toStdString();
    const std::optional<poppler::Output> info = poppler::Run("pdfinfo", {pdf});
    EXPECT_TRUE(info->out.contains(QStringLiteral("PDF/X-3:2002"))) << info->out.toStdString();
    // The output intent's profile: four components.
    const std::optional<poppler::Output> qdf = poppler::Run(
        "qpdf", {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(qdf);
    EXPECT_TRUE(qdf->out.contains(QStringLiteral("/OutputIntents")));
    EXPECT_TRUE(qdf->out.contains(QRegularExpression(QStringLiteral("/S /GTS_PDFX"))));
    EXPECT_TRUE(qdf->out.contains(QRegularExpression(QStringLiteral("/DestOutputProfile \\d+ 0 R"))));
    // /N gives an ICC stream's component count, 4 for CMYK; \b keeps a value such as /N 40 from
    // matching.
    EXPECT_TRUE(qdf->out.contains(QRegularExpression(QStringLiteral("/N 4\\b"))));

    const std::optional<poppler::Output> fonts = poppler::Run("pdffonts", {pdf});
    // mid(2) drops the two header lines of the pdffonts table.
    const QStringList fontLines = fonts->out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fontLines.isEmpty());
    for (const QString& line : fontLines) {
        const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // name type [encoding...] emb sub uni object ID
        ASSERT_GE(columns.size(), 7);
        // The embedded flag is the fifth column from the end (emb, sub, uni, object, ID); counting
        // from the end copes with font names and encodings of varying width.
        EXPECT_EQ(columns[columns.size() - 5], QStringLiteral("yes")) << line.toStdString();
    }
    const std::optional<poppler::Output> images = poppler::Run("pdfimages", {QStringLiteral("-list"), pdf});
    const QStringList imageLines = images->out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(imageLines.isEmpty()) << images->out.toStdString();
    for (const QString& line : imageLines) {
        const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 6);
        // page num type width height color ...: a soft mask is grey.
        if (columns[2] != QLatin1String("smask")) {
            EXPECT_EQ(columns[5], QStringLiteral("cmyk")) << line.toStdString();
        }
    }
    // Text extraction still finds both names, so the conversion kept the text as text.
    const std::optional<QString> text = poppler::Text(pdf);
    EXPECT_TRUE(text->contains(QStringLiteral("Person Number1")));
    EXPECT_TRUE(text->contains(QStringLiteral("John Smith")));

    EXPECT_EQ(Pages(pdf), 4);
    // Every page is an 85 by 55 mm card with a 3 mm bleed, so the media is 91 mm wide.
    for (int page = 1; page <= 4; ++page) {
        const std::optional<QHash<QString, Box>> boxes = Boxes(pdf, page);
        const Box media = boxes->value(QStringLiteral("MediaBox"));
        const Box trim = boxes->value(QStringLiteral("TrimBox"));
        EXPECT_NEAR(media.Width(), 91 * kPointsPerMm, 0.01);
        EXPECT_NEAR(trim.x0 - media.x0, 3 * kPointsPerMm, 0.01);
        EXPECT_NEAR(trim.y0 - media.y0, 3 * kPointsPerMm, 0.01);
        EXPECT_NEAR(trim.Width(), 85 * kPointsPerMm, 0.01);
        EXPECT_NEAR(trim.Height(), 55 * kPointsPerMm, 0.01);
        EXPECT_TRUE(boxes->contains(QStringLiteral("BleedBox")));
    }
}

}  // namespace
