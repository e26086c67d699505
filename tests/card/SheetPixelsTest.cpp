#include "output/BmpWriter.h"
#include "card/SheetRenderer.h"

#include "SampleSheets.h"

#include <QCryptographicHash>
#include <QImage>

#include <gtest/gtest.h>

// The 96-dpi sheet is the program's standard output: work on other formats,
// resolutions and stocks must leave its BMP bytes exactly as they are. The
// checksums below were taken from the renderer before that work began. When
// the card's look is changed on purpose (layout, fonts), replace them with
// the values the failure prints, after looking at the new sheets.
namespace card {
namespace {

// A photo with detail in both directions, so any change of its scaling shows.
QImage Photo()
{
    QImage image(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, ((x + y) * 3) & 0xFF));
    }
    return image;
}

SheetContent Placed()
{
    return samples::Contact();
}

struct Case {
    const char* name;
    SheetContent content;
    const char* sha1;
};

TEST(SheetPixelsTest, TheStandardSheetKeepsItsBytes)
{
    SheetContent withPhoto = Placed();
    withPhoto.photo = Photo();
    // A long address line runs under the photo in copy 0 and over it in the
    // others, so copy 0 is painted on its own.
    SheetContent overlapping = withPhoto;
    overlapping.address3 = QStringLiteral("A rather long street name that runs into the logo box");
    SheetContent twoLines = Placed();
    twoLines.organisation = QStringLiteral("Two\nLines");

    const Case cases[] = {
        {"the design sheet", SheetContent::Design(), "63e8fbf97afa60e5ca801436818708e642855929"},
        {"a placed contact without photo", Placed(), "5c3629f31df9a99c638c72011779ccab471ae70a"},
        {"a placed contact with photo", withPhoto, "f1ee3eceb7c5afe29d7e96f00d123a0a248bd6df"},
        {"text under the photo in copy 0", overlapping, "960789cf18cf12552bb235e893bcf76f0318bb4c"},
        {"a caption with a line break", twoLines, "619a3a742a4d136ca5bb9c14ba314b8e3e4a64fa"},
    };
    SheetRenderer renderer(96);
    QByteArray bmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        output::EncodeBmp(renderer.RenderImage(c.content), bmp);
        const QByteArray sha1 = QCryptographicHash::hash(bmp, QCryptographicHash::Sha1).toHex();
        EXPECT_EQ(sha1, QByteArray(c.sha1)) << "sheet \"" << c.name << "\" now has checksum " << sha1.constData();
    }
}

}  // namespace
}  // namespace card
