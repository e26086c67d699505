// Takes arbitrary bytes through what happens to a contact's photo: read as a
// vCard, each contact placed on the card and its photo decoded for the logo
// box; and the bytes decoded as a photo themselves. Nothing may crash, hang,
// read out of bounds or take more memory than the photo limit allows (run
// with -rss_limit_mb), and a photo is either decoded or has an error.
//
//   photo_fuzzer -dict=fuzz/photo.dict -rss_limit_mb=1024 CORPUS_DIR \
//       tests/data/photos tests/data

#include "batch/Placement.h"
#include "vcard/VCardReader.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QSize kBox = batch::LogoBoxPixels(96);

void DecodeOne(const QByteArray& bytes, const QString& extension, const QString& name)
{
    QString error;
    const QImage image = batch::DecodePhoto(bytes, extension, kBox, &error, name);
    if (!bytes.isEmpty() && image.isNull() && error.isEmpty())
        __builtin_trap();  // a photo that did not decode must say why
    if (!image.isNull() && qint64(image.width()) * image.height() > batch::kMaxPhotoPixels)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Image decoding wants an application object; no display is needed.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    DecodeOne(bytes, QStringLiteral("jpg"), QStringLiteral("Fuzz"));
    vcard::ReadVCardBytes(bytes, QStringLiteral("fuzz.vcf"),
                          [](contacts::ContactReading&& reading, qsizetype, qsizetype) {
                              const card::SheetContent content = batch::PlaceContact(reading.contact);
                              DecodeOne(reading.contact.Photo(), reading.contact.PhotoExtension(), content.name);
                              return true;
                          });
    return 0;
}
