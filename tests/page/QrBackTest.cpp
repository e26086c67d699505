#include "page/PageComposer.h"
#include "page/QrCode.h"
#include "page/Stock.h"
#include "page/StockDatabase.h"

#include "QrDecode.h"

#include <QPainter>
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

// The extent, in page millimetres, of the pixels in `mm` darker than
// `grey` (0 to 255), or an empty rectangle.
QRectF Darker(const QImage& page, const QRectF& mm, int grey)
{
    const double px = kDpi / kMmPerInch;
    const QRect area = QRect(int(std::ceil(mm.left() * px)), int(std::ceil(mm.top() * px)),
                             int(std::floor(mm.width() * px)), int(std::floor(mm.height() * px)))
                           .intersected(page.rect());
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(page.pixel(x, y)) < grey)
                found |= QRect(x, y, 1, 1);
        }
    }
    return found.isEmpty() ? QRectF() : QRectF(found.left() / px, found.top() / px, found.width() / px, found.height() / px);
}

// A folded label carries the card on its front half and, with backs, the
// card's code on its other half of the same page: the back once folded,
// which a reader reads unmirrored (a folded sheet shows both its printed
// faces the right way round). Nothing of the front crosses the fold; the
// cut line and the crop marks follow the whole label, and the fold shows as
// a light dotted line only with the cut line.
TEST(QrBack, FoldedLabelsCarryTheCardOnTheFrontHalfAndItsCodeOnTheOther)
{
    const StockCatalogue catalogue =
        ReadStockCatalogue({{QStringLiteral(QUORLIN_TEST_DATA_DIR "/folded-stocks")}, QString()});
    const QByteArray code = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\n"
                            "EMAIL;TYPE=INTERNET:ann@example.org\r\nEND:VCARD\r\n";
    const std::optional<QrSymbol> symbol = EncodeQr(code);
    ASSERT_TRUE(symbol.has_value());
    card::SheetContent content = card::SheetContent::Design();
    content.name = QStringLiteral("Maximilian Alexander Friedrich von Hohenzollern-Sigmaringen");  // to the edge
    for (const char* name : {"testco-fold-v", "testco-fold-h"}) {
        SCOPED_TRACE(name);
        const Stock* stock = catalogue.Find(QString::fromLatin1(name));
        ASSERT_NE(stock, nullptr);
        ASSERT_TRUE(stock->IsFolded());
        const bool vertical = stock->fold == Fold::Vertical;
        for (const bool outline : {true, false}) {
            SCOPED_TRACE(outline ? "with the cut line" : "without the cut line");
            PageStyle style;
            style.outline = outline;
            style.cropMarks = true;
            PageComposer composer(*stock, style);
            ASSERT_TRUE(composer.BacksOnFrontPage());
            const std::vector<const card::SheetContent*> cards(stock->CardCount(), &content);
            const std::vector<const QByteArray*> codes(stock->CardCount(), &code);
            QImage page = composer.RenderPage(cards, kDpi);
            {
                QPainter painter(&page);
                EXPECT_EQ(composer.PaintBackPage(painter, codes), 0);
            }
            for (int i = 0; i < stock->CardCount(); ++i) {
                SCOPED_TRACE(i);
                const QRectF front = stock->FaceRect(i);
                const QRectF back = stock->FoldedBackRect(i);
                EXPECT_EQ(composer.BackCardRect(i), back);
                // The code on the back half reads as printed; the front
                // half holds none.
                EXPECT_EQ(DecodeQrCodes(Crop(page, back)), QList<QByteArray>{code});
                EXPECT_TRUE(DecodeQrCodes(Crop(page, front)).isEmpty());
                // Module by module as encoded, not mirrored nor turned
                // (readers read mirrored codes too, some of them).
                const double module = QrSquare(back, symbol->size).width() / symbol->size;
                const QPointF corner = QrSquare(back, symbol->size).topLeft();
                int wrong = 0;
                for (int y = 0; y < symbol->size; ++y) {
                    for (int x = 0; x < symbol->size; ++x) {
                        const QPointF centre = (corner + QPointF(x + 0.5, y + 0.5) * module) * (kDpi / kMmPerInch);
                        const bool dark = qGray(page.pixel(centre.toPoint())) < 128;
                        wrong += dark != symbol->Dark(x, y);
                    }
                }
                EXPECT_EQ(wrong, 0);
                // The front's ink stays on its half, clear of the fold: on
                // the back half nothing but the code (clear of the cut
                // line, rounded corners included).
                const double in = stock->cornerRadius + 0.5;
                const QRectF inside = back.adjusted(in, in, -in, -in);
                const QRectF ink = Darker(page, inside, 224);
                const QRectF square = QrSquare(back, symbol->size);
                EXPECT_TRUE(square.adjusted(-0.2, -0.2, 0.2, 0.2).contains(ink));
                EXPECT_FALSE(Darker(page, front.adjusted(0.5, 0.5, -0.5, -0.5), 128).isEmpty());
                // The fold: light dots across the label with the cut line,
                // nothing without it; never dark.
                const QLineF fold = stock->FoldLine(i);
                const QRectF across = vertical ? QRectF(fold.x1() - 0.4, front.top() + 1, 0.8, front.height() - 2)
                                               : QRectF(front.left() + 1, fold.y1() - 0.4, front.width() - 2, 0.8);
                EXPECT_TRUE(Darker(page, across, 100).isEmpty());
                const QRectF dots = Darker(page, across, 235);
                if (outline) {
                    ASSERT_FALSE(dots.isEmpty());
                    EXPECT_GT(vertical ? dots.height() : dots.width(), 0.9 * (vertical ? across.height() : across.width()));
                } else {
                    EXPECT_TRUE(dots.isEmpty());
                }
            }
            // No crop mark points at the fold: it is not cut.
            for (const QLineF& mark : CropMarks(*stock)) {
                const QLineF fold = stock->FoldLine(0);
                if (vertical)
                    EXPECT_FALSE(mark.x1() == mark.x2() && std::abs(mark.x1() - fold.x1()) < 0.01);
                else
                    EXPECT_FALSE(mark.y1() == mark.y2() && std::abs(mark.y1() - fold.y1()) < 0.01);
            }
        }
    }
}

}  // namespace
}  // namespace page
