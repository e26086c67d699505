/*
 * Checks WriteBmp and EncodeBmp, which turn a QImage into an uncompressed 24-bit BMP. The checks
 * cover header fields at fixed byte offsets, row padding, the colour of translucent pixels and the
 * resolution recorded for a rendered sheet. They also cover how writing replaces files, sets
 * permissions and fails. Each test runs in the TempTreeTest fixture, whose Path, Write, Folder and
 * FilesIn helpers build and list a temporary folder, so a failed write can be shown to leave no
 * file behind.
 */
#include "output/BmpWriter.h"
#include "card/SheetRenderer.h"

#include "SampleSheets.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

namespace output {
namespace {

using card::SheetContent;
using card::SheetRenderer;

using samples::Pattern;
using samples::ReadAll;

// Reads a little-endian field from the encoded bytes, the byte order BMP headers use.
quint32 U32(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint16 U16(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

class BmpWriterTest : public TempTreeTest {};

TEST_F(BmpWriterTest, WritesA24BitBitmapThatReadsBackUnchanged)
{
    struct Case {
        const char* name;
        QSize size;
        QImage::Format format;
    };
    // Odd widths need row padding; 32-bit sources take the converting path.
    const Case cases[] = {
        {"sheet-sized BGR888", {720, 633}, QImage::Format_BGR888},
        {"odd width RGB32", {5, 3}, QImage::Format_RGB32},
        {"odd width ARGB32", {7, 2}, QImage::Format_ARGB32},
        {"other format", {3, 4}, QImage::Format_RGB16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage source = Pattern(c.size, c.format);
        const QString path = Path(QStringLiteral("out.bmp"));
        QString error;
        ASSERT_TRUE(WriteBmp(source, path, &error)) << error.toStdString();
        const QByteArray bytes = ReadAll(path);
        // Each row takes three bytes a pixel, rounded up to a multiple of four: 5 pixels are 15
        // bytes padded to 16, 7 are 21 padded to 24, and 720 are 2160 with no padding.
        const int row = (c.size.width() * 3 + 3) / 4 * 4;
        // The 54 bytes are a 14-byte file header and a 40-byte info header, checked below by
        // offset.
        ASSERT_GE(bytes.size(), 54);
        EXPECT_EQ(bytes.left(2), "BM");
        EXPECT_EQ(U32(bytes, 2), quint32(bytes.size()));
        EXPECT_EQ(bytes.size(), 54 + row * c.size.height());
        // Pixels start at 54 and the info header is 40 bytes. Width and height are positive, with
        // one plane, 24 bits and compression 0, which means uncompressed.
        EXPECT_EQ(U32(bytes, 10), 54u);
        EXPECT_EQ(U32(bytes, 14), 40u);
        EXPECT_EQ(U32(bytes, 18), quint32(c.size.width()));
        EXPECT_EQ(U32(bytes, 22), quint32(c.size.height()));
        EXPECT_EQ(U16(bytes, 26), 1);
        EXPECT_EQ(U16(bytes, 28), 24);
        EXPECT_EQ(U32(bytes, 30), 0u);
        const QImage back(path);
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.size(), c.size);
        // Comparing both images as RGB32 sets the source format aside, so the ARGB32 and RGB16
        // cases only need their colours to survive.
        EXPECT_TRUE(back.convertToFormat(QImage::Format_RGB32) == source.convertToFormat(QImage::Format_RGB32));
    }
}

TEST_F(BmpWriterTest, TranslucentPixelsKeepTheirColour)
{
    const QRgb translucent = qRgba(200, 100, 50, 128);
    for (QImage::Format format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
        SCOPED_TRACE(format);
        QImage source(1, 1, QImage::Format_ARGB32);
        source.setPixel(0, 0, translucent);
        QByteArray bytes;
        // A 1 x 1 image is 3 colour bytes padded to 4, hence 58 bytes in all. The colour must stay
        // 200, 100, 50 and not be blended with any background.
        EncodeBmp(source.convertToFormat(format), bytes);
        ASSERT_EQ(bytes.size(), 54 + 4);
        // Blue, green, red; the premultiplied round trip may be one off.
        EXPECT_NEAR(quint8(bytes[54]), 50, 1);
        EXPECT_NEAR(quint8(bytes[55]), 100, 1);
        EXPECT_NEAR(quint8(bytes[56]), 200, 1);
    }
}

TEST_F(BmpWriterTest, SheetRecordsItsResolution)
{
    SheetRenderer renderer(120);
    QByteArray bytes;
    EncodeBmp(renderer.RenderImage(SheetContent::Design()), bytes);
    // 900 x 791 is 720 x 633 scaled by 120 / 96. At offset 38, 120 / 0.0254 = 4724.4 is stored as
    // 4724.
    EXPECT_EQ(U32(bytes, 18), 900u);
    EXPECT_EQ(U32(bytes, 22), 791u);
    EXPECT_EQ(U32(bytes, 38), 4724u);  // 120 dots per inch in dots per metre
}

TEST_F(BmpWriterTest, ReplacesAnExistingFileWhole)
{
    // Longer than the new file.
    const QString path = Write(QStringLiteral("card.bmp"), QByteArray(5'000'000, 'x'));
    const QImage image = Pattern({10, 10}, QImage::Format_RGB32);
    QString error;
    ASSERT_TRUE(WriteBmp(image, path, &error)) << error.toStdString();
    // A 10-pixel row is 30 bytes padded to 32, so the file is 54 + 320 bytes; anything longer
    // would mean old bytes survived. Only card.bmp being listed means no temporary file is left
    // over.
    EXPECT_EQ(QFile(path).size(), 54 + 32 * 10);
    EXPECT_EQ(FilesIn(m_dir.path()), QStringList{QStringLiteral("card.bmp")});
}

TEST_F(BmpWriterTest, NewFileGetsTheUsualPermissionsAndAReplacedOneKeepsItsOwn)
{
    const QString plain = Write(QStringLiteral("plain.txt"), QByteArray());
    const QImage image = Pattern({4, 4}, QImage::Format_RGB32);
    const QString fresh = Path(QStringLiteral("fresh.bmp"));
    ASSERT_TRUE(WriteBmp(image, fresh, nullptr));
    // Not the owner-only mode of a temporary file.
    EXPECT_EQ(QFile::permissions(fresh), QFile::permissions(plain));

    const QString kept = Path(QStringLiteral("kept.bmp"));
    ASSERT_TRUE(WriteBmp(image, kept, nullptr));
    const QFile::Permissions custom = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    ASSERT_TRUE(QFile::setPermissions(kept, custom));
    ASSERT_TRUE(WriteBmp(image, kept, nullptr));
    // Replacing kept.bmp must keep the custom permissions set on it.
    EXPECT_EQ(QFile::permissions(kept), custom);
}

TEST_F(BmpWriterTest, LongestFileNameIsWritten)
{
    // 255 bytes is the platform's limit for one name.
    const QString path = Path(QString(251, QLatin1Char('n')) + QStringLiteral(".bmp"));
    QString error;
    EXPECT_TRUE(WriteBmp(Pattern({4, 4}, QImage::Format_RGB32), path, &error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(FilesIn(m_dir.path()).size(), 1);
}

TEST_F(BmpWriterTest, FailuresGiveAReasonAndLeaveNothingBehind)
{
    const QString regularFile = Write(QStringLiteral("notes.txt"), "notes");
    Folder(QStringLiteral("taken.bmp"));
    struct Case {
        const char* name;
        QString path;
        const char* reasonPart;
    };
    // Tests run as root, so a read-only folder would still be writable; the
    // kernel's own folders refuse new files for anyone.
    const Case cases[] = {
        {"missing folder", Path(QStringLiteral("missing/card.bmp")), "does not exist"},
        {"folder is a file", regularFile + QStringLiteral("/card.bmp"), "is not a folder"},
        {"name is a folder", Path(QStringLiteral("taken.bmp")), "names a folder"},
        {"no file name", QString(), "No file name"},
        {"name too long", Path(QString(300, QLatin1Char('n')) + QStringLiteral(".bmp")), "Cannot write"},
        {"no permission", QStringLiteral("/proc/quorlin-card.bmp"), "Cannot write"},
    };
    // This is the folder listing before any attempt. Every failure, the null image below included,
    // must leave it unchanged.
    const QStringList before = FilesIn(m_dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(WriteBmp(Pattern({4, 4}, QImage::Format_RGB32), c.path, &error));
        // The reason names the problem and, for a non-empty path, the path itself.
        EXPECT_TRUE(error.contains(QLatin1String(c.reasonPart))) << error.toStdString();
        if (!c.path.isEmpty()) {
            EXPECT_TRUE(error.contains(c.path)) << error.toStdString();
        }
        EXPECT_EQ(FilesIn(m_dir.path()), before);
    }
    EXPECT_FALSE(WriteBmp(QImage(), Path(QStringLiteral("empty.bmp")), nullptr));
    EXPECT_EQ(FilesIn(m_dir.path()), before);
}

}  // namespace
}  // namespace output
