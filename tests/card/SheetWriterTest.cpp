#include "card/SheetPage.h"
#include "card/SheetRenderer.h"
#include "card/SheetWriter.h"

#include "TempTree.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <gtest/gtest.h>

namespace card {
namespace {

QImage Pattern(QSize size, QImage::Format format)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 37 % 256, y * 59 % 256, (x + y) * 11 % 256));
    }
    return image.convertToFormat(format);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

quint32 Big32(const QByteArray& b, qsizetype at)
{
    return qFromBigEndian<quint32>(b.constData() + at);
}

// The data of the PNG chunk `type`, or nothing.
QByteArray Chunk(const QByteArray& png, const char* type)
{
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const quint32 length = Big32(png, at);
        if (png.mid(at + 4, 4) == type)
            return png.mid(at + 8, length);
        at += 12 + length;
    }
    return QByteArray();
}

// Runs a poppler tool on `pdf`; its standard output, or nothing when the
// tool is missing.
std::optional<QString> Poppler(const char* tool, const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (program.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

SheetContent Contact()
{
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

class SheetWriterTest : public TempTreeTest {};

TEST_F(SheetWriterTest, PngIs24BitWithItsResolutionAndReadsBackUnchanged)
{
    struct Case {
        const char* name;
        QSize size;
        QImage::Format format;
    };
    const Case cases[] = {
        {"sheet-sized BGR888", {720, 633}, QImage::Format_BGR888},
        {"odd width RGB32", {5, 3}, QImage::Format_RGB32},
        {"one pixel ARGB32", {1, 1}, QImage::Format_ARGB32},
        {"other format", {3, 4}, QImage::Format_RGB16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage source = Pattern(c.size, c.format);
        source.setDotsPerMeterX(11811);  // 300 dpi
        source.setDotsPerMeterY(11811);
        const QString path = Path(QStringLiteral("out.png"));
        QString error;
        ASSERT_TRUE(WriteImage(source, path, SheetFormat::Png, &error)) << error.toStdString();
        const QByteArray png = ReadAll(path);
        ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
        const QByteArray ihdr = Chunk(png, "IHDR");
        ASSERT_EQ(ihdr.size(), 13);
        EXPECT_EQ(Big32(ihdr, 0), quint32(c.size.width()));
        EXPECT_EQ(Big32(ihdr, 4), quint32(c.size.height()));
        EXPECT_EQ(ihdr[8], 8) << "bits per channel";
        EXPECT_EQ(ihdr[9], 2) << "RGB, no alpha";
        const QByteArray phys = Chunk(png, "pHYs");
        ASSERT_EQ(phys.size(), 9);
        EXPECT_EQ(Big32(phys, 0), 11811u);
        EXPECT_EQ(Big32(phys, 4), 11811u);
        EXPECT_EQ(phys[8], 1) << "per metre";
        const QImage back(path, "PNG");
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), source.convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(back.dotsPerMeterX(), 11811);
    }
}

TEST_F(SheetWriterTest, ASheetAt300DpiIsTheDesignScaledAndSmall)
{
    SheetRenderer renderer(96);
    SheetPage page(renderer);
    const SheetContent content = Contact();
    page.SetContent(content);
    OutputSettings settings;
    settings.format = SheetFormat::Png;
    settings.dpi = 300;
    const QString path = Path(QStringLiteral("ann.png"));
    QString error;
    ASSERT_TRUE(WritePages(page, path, settings, &error)) << error.toStdString();
    const QImage image(path, "PNG");
    EXPECT_EQ(image.size(), QSize(2250, 1978));
    EXPECT_EQ(image.dotsPerMeterX(), 11811);
    EXPECT_LT(QFile(path).size(), 1'000'000);
}

TEST_F(SheetWriterTest, PdfHoldsTheCardsTextOnAPageOfTheSheetsSize)
{
    SheetRenderer renderer(96);
    SheetPage page(renderer);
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
    // 7.5 x 6.59375 inches, to the point.
    EXPECT_TRUE(info->contains(QLatin1String("Page size:       540 x 475 pts"))) << info->toStdString();
    EXPECT_TRUE(info->contains(QLatin1String("Title:           Ann Example"))) << info->toStdString();
    EXPECT_TRUE(info->contains(QStringLiteral("Creator:         ") + CreatorName())) << info->toStdString();
    for (const char* expected : {"Ann Example", "Example Trading Ltd", "ann@example.com", "www.example.com"})
        EXPECT_EQ(text->count(QString::fromUtf8(expected)), 6) << expected << " once on each card";
}

TEST_F(SheetWriterTest, EveryFormatRefusesABadPathWithItsReasonAndLeavesNothing)
{
    SheetRenderer renderer(96);
    SheetPage page(renderer);
    const SheetContent content = Contact();
    page.SetContent(content);
    const QStringList before = FilesIn(m_dir.path());
    for (SheetFormat format : {SheetFormat::Bmp, SheetFormat::Png, SheetFormat::Pdf}) {
        SCOPED_TRACE(FormatName(format).toStdString());
        OutputSettings settings;
        settings.format = format;
        const QString path = Path(QStringLiteral("missing/ann") + FormatSuffix(format));
        QString error;
        EXPECT_FALSE(WritePages(page, path, settings, &error));
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String("does not exist"))) << error.toStdString();
        EXPECT_EQ(FilesIn(m_dir.path()), before);
    }
    QString error;
    EXPECT_FALSE(WriteImage(Pattern({2, 2}, QImage::Format_RGB32), Path(QStringLiteral("a.pdf")), SheetFormat::Pdf,
                            &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(FilesIn(m_dir.path()), before);
}

}  // namespace
}  // namespace card
