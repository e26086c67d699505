#include "page/PageComposer.h"
#include "page/QrCode.h"
#include "page/Stock.h"

#include "QrDecode.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace page {
namespace {

constexpr int kDpi = 200;

QImage Crop(const QImage& page, const QRectF& mm)
{
    const double px = kDpi / kMmPerInch;
    return page.copy(QRect(int(std::floor(mm.left() * px)), int(std::floor(mm.top() * px)),
                           int(std::ceil(mm.width() * px)), int(std::ceil(mm.height() * px))));
}

// Long-edge duplex turns the paper about its vertical axis: the back of the
// left card of a row is the right card of that row on the back page, at the
// same height; each code decodes to its own card's text and stays inside
// the card with its quiet zone.
TEST(QrBack, EachCodeDecodesToItsCardAndSitsMirrored)
{
    for (const Stock& stock : Stocks()) {
        if (stock.screenSheet)
            continue;
        SCOPED_TRACE(stock.name.toStdString());
        const QByteArray first = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\n"
                                 "EMAIL;TYPE=INTERNET:ann@example.org\r\nEND:VCARD\r\n";
        const QByteArray fourth = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Łukasz;Żółć;;;\r\nFN:Żółć Łukasz\r\n"
                                  "URL:https://example.org/\\;x\r\nEND:VCARD\r\n";
        std::vector<const QByteArray*> codes(stock.CardCount(), nullptr);
        codes[0] = &first;
        codes[3] = &fourth;
        PageComposer composer(stock, PageStyle{});
        int failed = -1;
        const QImage back = composer.RenderBackPage(codes, kDpi, &failed);
        EXPECT_EQ(failed, 0);

        // Position 0 is top left on the front, so top right on the back.
        const QRectF back0 = composer.BackCardRect(0);
        EXPECT_NEAR(back0.left(), stock.CardRect(1).left(), 1e-9);
        EXPECT_NEAR(back0.top(), stock.CardRect(1).top(), 1e-9);
        EXPECT_EQ(DecodeQrCodes(Crop(back, back0)), QList<QByteArray>{first});
        EXPECT_EQ(DecodeQrCodes(Crop(back, composer.BackCardRect(3))), QList<QByteArray>{fourth});
        EXPECT_NEAR(composer.BackCardRect(3).left(), stock.CardRect(2).left(), 1e-9);
        // Nothing on the backs of the cards without a code.
        EXPECT_TRUE(DecodeQrCodes(Crop(back, composer.BackCardRect(1))).isEmpty());
        EXPECT_TRUE(DecodeQrCodes(Crop(back, composer.BackCardRect(2))).isEmpty());
        EXPECT_EQ(DecodeQrCodes(back).size(), 2);
    }
}

// Codes of text that is not plain ASCII carry the UTF-8 marker (ECI 26):
// without it readers guess, and showed "Søren" as "Sﾃｸren". zbar decodes
// in its default text mode, as a phone's reader does, in process and as the
// zbarimg command.
TEST(QrBack, NamesOutsideAsciiReadBackRightInTextMode)
{
    const Stock& stock = *FindStock(QStringLiteral("letter-10"));
    for (const char* name : {"Søren Ødegård", "María José", "Ann Lee"}) {
        SCOPED_TRACE(name);
        const QByteArray code = QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:") + name + "\r\nEND:VCARD\r\n";
        std::vector<const QByteArray*> codes(stock.CardCount(), nullptr);
        codes[0] = &code;
        PageComposer composer(stock, PageStyle{});
        const QImage card = Crop(composer.RenderBackPage(codes, kDpi), composer.BackCardRect(0));
        EXPECT_EQ(DecodeQrCodes(card), QList<QByteArray>{code});

        const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        if (zbarimg.isEmpty())
            continue;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("back.png"));
        ASSERT_TRUE(card.save(path));
        QProcess process;
        process.start(zbarimg, {QStringLiteral("--quiet"), QStringLiteral("--raw"), path});
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_TRUE(process.readAllStandardOutput().contains(QByteArray("FN:") + name))
            << "zbarimg read it differently";
    }
}

TEST(QrBack, SymbolKeepsItsQuietZoneInsideTheCard)
{
    const std::optional<QrSymbol> symbol = EncodeQr(QByteArray(300, 'x'));
    ASSERT_TRUE(symbol.has_value());
    const QRectF card(10, 20, 85, 54);
    const QRectF square = QrSquare(card, symbol->size);
    const double module = square.width() / symbol->size;
    EXPECT_NEAR(square.width(), square.height(), 1e-9);
    EXPECT_NEAR(square.center().x(), card.center().x(), 1e-9);
    EXPECT_NEAR(square.center().y(), card.center().y(), 1e-9);
    EXPECT_TRUE(card.contains(square.adjusted(-kQrQuietModules * module, -kQrQuietModules * module,
                                              kQrQuietModules * module, kQrQuietModules * module)
                                  .adjusted(1e-9, 1e-9, -1e-9, -1e-9)));
    // Too long for any QR code.
    EXPECT_FALSE(EncodeQr(QByteArray(4000, 'x')).has_value());
}

}  // namespace
}  // namespace page
