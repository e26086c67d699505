#include "EntryPreviewWindow.h"
#include "AppTestSupport.h"

#include "CardPrinting.h"
#include "OutputChoices.h"

#include "card/CardTemplate.h"
#include "page/Stock.h"
#include "page/StockDatabase.h"

#include "DiscPhoto.h"
#include "Poppler.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QLineEdit>
#include <QListView>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <optional>

namespace {

QString Sample(const char* name)
{
    return QStringLiteral(QUORLIN_SOURCE_DIR "/Samples/") + QString::fromUtf8(name);
}

// Sends every print to a PDF file, as a user would choose "Print to File";
// answers the calibration dialog with set values, printing the test page
// first when asked to.
class PdfPrintChooser final : public app::PrintChooser {
public:
    bool ChoosePrinter(QWidget*, QPrinter& printer) override
    {
        ++printerCalls;
        documentNames.append(printer.docName());
        if (pdfPath.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
        return true;
    }
    std::optional<output::Calibration> ChooseCalibration(
        QWidget*, const output::Calibration& current,
        const std::function<void(const output::Calibration&)>& printTestPage) override
    {
        shownCalibration = current;
        if (printTestFirst)
            printTestPage(calibrationAnswer.value_or(current));
        return calibrationAnswer;
    }

    std::optional<app::PrintShopChoice> ChoosePrintShopExport(QWidget*, const app::PrintShopChoice& suggested) override
    {
        suggestedShopPath = suggested.path;
        return printShopAnswer;
    }

    QString pdfPath;  // empty: the dialog is cancelled
    std::optional<app::PrintShopChoice> printShopAnswer;  // nothing: cancelled
    QString suggestedShopPath;
    int printerCalls = 0;
    QStringList documentNames;  // what each print dialog was given
    bool printTestFirst = false;
    std::optional<output::Calibration> calibrationAnswer;
    output::Calibration shownCalibration;
};

// What a poppler tool prints, or nothing when it is not installed.
std::optional<QString> RunTool(const char* tool, const QStringList& arguments)
{
    const std::optional<poppler::Output> output = poppler::Run(tool, arguments);
    return output ? std::optional<QString>(output->out) : std::nullopt;
}

// Page 1 of `pdf` as a grey image at `dpi`, its top `height` pixels.
QImage RenderTop(const QString& pdf, int dpi, int height, const QString& folder)
{
    const QString base = folder + QStringLiteral("/page");
    if (!RunTool("pdftoppm", {QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                          QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-y"),
                          QStringLiteral("0"), QStringLiteral("-H"), QString::number(height),
                          QStringLiteral("-singlefile"), pdf, base}))
        return QImage();
    return QImage(base + QStringLiteral(".pgm"));
}

// The first x from `from` on row `y` that is not white.
int FirstInkX(const QImage& image, int y, int from)
{
    for (int x = from; x < image.width(); ++x) {
        if (qGray(image.pixel(x, y)) < 250)
            return x;
    }
    return -1;
}

int FirstInkY(const QImage& image, int x)
{
    for (int y = 0; y < image.height(); ++y) {
        if (qGray(image.pixel(x, y)) < 250)
            return y;
    }
    return -1;
}

class PrintTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_printChooser = &m_chooser;
    }

    app::OutputChoices& Choices() { return *m_window->Output(); }

    PdfPrintChooser m_chooser;
};

TEST_F(PrintTest, TheChoicesSitInTheSaveOptionsCaptionLineAndLeaveTheDesignedControlsAlone)
{
    app::MainWindow& window = OpenWindow();
    ASSERT_EQ(window.centralWidget()->size(), app::MainWindow::DesignSize());
    const QRect row = Choices().geometry();
    EXPECT_TRUE(window.centralWidget()->rect().contains(row));
    const QRect frame = Find<QGroupBox>("Frame3")->geometry();
    EXPECT_LE(row.bottom(), frame.top() + 20) << "within the frame's caption line";
    // The frame's own controls, in window coordinates.
    auto inForm = [&](QWidget* w) { return QRect(w->mapTo(window.centralWidget(), QPoint(0, 0)), w->size()); };
    for (const char* name : {"PushButton4", "PushButton7", "PushButton8", "PushButton6", "PushButton1", "PushButton2"})
        EXPECT_FALSE(row.intersects(inForm(Find<QPushButton>(name)))) << name;
    for (const char* name : {"Option1", "Option2"})
        EXPECT_FALSE(row.intersects(inForm(Find<QRadioButton>(name)))) << name;
    EXPECT_FALSE(row.intersects(inForm(Find<QGroupBox>("Frame4"))));
    EXPECT_FALSE(row.intersects(inForm(Find<QLineEdit>("Text1"))));
    // Room for the frame's caption on the left.
    EXPECT_GT(row.left() - frame.left(), 90);
    // Everything in it shows whole.
    for (QWidget* child : Choices().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(Choices().rect().contains(child->geometry())) << child->objectName().toStdString();
}

TEST_F(PrintTest, ChoicesAreKeptAndStartConvertingUsesThem)
{
    OpenWindow();
    EXPECT_EQ(Choices().Format(), output::SheetFormat::Bmp) << "the described output stays the default";
    EXPECT_EQ(Choices().Dpi(), 96);
    EXPECT_EQ(Choices().Stock(), nullptr);
    Find<QComboBox>("FormatChoice")->setCurrentIndex(1);      // PNG
    Find<QComboBox>("ResolutionChoice")->setCurrentIndex(2);  // 300 dpi
    EXPECT_EQ(Store().Read(QString::fromLatin1(settings::kOutputFormat.name), QString()), QStringLiteral("png"));
    EXPECT_EQ(Store().Read(QString::fromLatin1(settings::kOutputDpi.name), QString()), QStringLiteral("300"));

    OpenWindow();  // as at the next start
    EXPECT_EQ(Choices().Format(), output::SheetFormat::Png);
    EXPECT_EQ(Choices().Dpi(), 300);
    const QString out = Folder(QStringLiteral("out"));
    Find<QLineEdit>("Text1")->setText(out);
    SetEntries({Sample("John Smith.vcf")});
    QSignalSpy finished(m_window.get(), &app::MainWindow::BatchFinished);
    QTest::mouseClick(Find<QPushButton>("PushButton1"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return finished.count() > 0; }));
    const QImage sheet(out + QStringLiteral("/John Smith.png"));
    EXPECT_EQ(sheet.size(), QSize(2250, 1978));
    EXPECT_EQ(sheet.dotsPerMeterX(), 11811);

    // Values from elsewhere (a hand-edited file, an older version) fall back.
    Store().Write(QString::fromLatin1(settings::kOutputFormat.name), QStringLiteral("tiff"));
    Store().Write(QString::fromLatin1(settings::kOutputDpi.name), QStringLiteral("1200"));
    Store().Write(QString::fromLatin1(settings::kCardStock.name), QStringLiteral("napkin"));
    Store().Write(QString::fromLatin1(settings::kPrintScale.name), QStringLiteral("5000"));
    OpenWindow();
    EXPECT_EQ(Choices().Format(), output::SheetFormat::Bmp);
    EXPECT_EQ(Choices().Dpi(), 96);
    EXPECT_EQ(Choices().Stock(), nullptr);
    EXPECT_EQ(app::ReadCalibration(Store()).scalePercent, 100);
}

// The settings keep the format as the words the program writes.
TEST(OutputChoicesSettings, TheStoredFormatWordsAreTheProgramsFormats)
{
    QStringList words;
    for (const char* word : settings::kOutputFormat.values)
        words << QString::fromLatin1(word);
    EXPECT_EQ(words, output::FormatNames());
}

// The page options are kept; a first card position edited by hand out of
// the stock's range is brought within it, other hand-edited values read as
// their defaults.
TEST_F(PrintTest, PageOptionsAreKeptAndHandEditedOnesStayWithinTheStock)
{
    OpenWindow();
    auto* stock = Find<QComboBox>("StockChoice");
    stock->setCurrentIndex(stock->findData(QStringLiteral("letter-10")));
    m_window->findChild<QAction*>(QStringLiteral("MixedFillAction"))->setChecked(true);
    m_window->findChild<QSpinBox*>(QStringLiteral("StartPositionChoice"))->setValue(4);
    EXPECT_EQ(Store().Read(QStringLiteral("StartPosition"), QString()), QStringLiteral("4"));
    EXPECT_EQ(Store().Read(QStringLiteral("MixedFill"), QString()), QStringLiteral("True"));
    OpenWindow();
    EXPECT_EQ(Choices().StartPosition(), 4);
    EXPECT_TRUE(Choices().MixedFill());

    const struct {
        const char* start;
        const char* mixedFill;
        int expectedStart;
        bool expectedMixedFill;
    } cases[] = {
        {"0", "maybe", 1, false},
        {"99", "1", 10, true},     // letter-10 has ten cards
        {"-4", "FALSE", 1, false},
        {"three", "true", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        Store().Write(QStringLiteral("StartPosition"), QString::fromLatin1(c.start));
        Store().Write(QStringLiteral("MixedFill"), QString::fromLatin1(c.mixedFill));
        OpenWindow();
        EXPECT_EQ(Choices().ChosenStock().name, QStringLiteral("letter-10"));
        EXPECT_EQ(Choices().StartPosition(), c.expectedStart);
        EXPECT_EQ(Choices().MixedFill(), c.expectedMixedFill);
    }
}

// The stock list is searchable: typing part of a brand, part number or card
// size offers the stocks whose caption holds it; choosing one keeps it.
TEST_F(PrintTest, TheStockListIsSearchedByWhatIsTyped)
{
    OpenWindow();
    auto* box = Find<QComboBox>("StockChoice");
    // The built-in stocks first, as they always were.
    ASSERT_GE(box->count(), 3);
    EXPECT_EQ(box->itemData(0).toString(), QStringLiteral("sheet"));
    EXPECT_EQ(box->itemData(1).toString(), QStringLiteral("letter-10"));
    EXPECT_EQ(box->itemData(2).toString(), QStringLiteral("a4-10"));
    // A caption wider than the box shows its beginning.
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 0);
    box->setCurrentIndex(2);
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 0);
    box->setCurrentIndex(0);
    if (!page::InstalledStocks().templateFiles)
        GTEST_SKIP() << "the stock template database (package glabels-data) is not installed";
    const int avery = box->findData(QStringLiteral("avery-8371"));
    ASSERT_GE(avery, 0);
    EXPECT_EQ(box->itemText(avery), QStringLiteral("Avery 8371, 3.5 x 2 in, 10 cards"));
    // Every category, business cards first, then mail labels.
    const int mail = box->findData(QStringLiteral("avery-5160"));
    EXPECT_GT(mail, avery) << "mail labels follow the business cards";

    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("8371"));
    QCompleter* search = box->completer();
    ASSERT_NE(search, nullptr);
    ASSERT_GE(search->completionCount(), 1);
    for (int row = 0; row < search->completionCount(); ++row) {
        search->setCurrentRow(row);
        EXPECT_TRUE(search->currentCompletion().contains(QLatin1String("8371"))) << search->currentCompletion().toStdString();
    }
    search->setCurrentRow(0);
    ASSERT_TRUE(search->popup()->isVisible());
    QTest::keyClick(search->popup(), Qt::Key_Down);
    QTest::keyClick(search->popup(), Qt::Key_Return);
    EXPECT_EQ(box->currentData().toString(), QStringLiteral("avery-8371"));
    ASSERT_NE(Choices().Stock(), nullptr);
    EXPECT_EQ(Choices().Stock()->name, QStringLiteral("avery-8371"));
    EXPECT_EQ(Store().Read(QString::fromLatin1(settings::kCardStock.name), QString()), QStringLiteral("avery-8371"));

    // Text that names no stock gives way to the chosen stock's caption.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("napkins"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(box->currentText(), QStringLiteral("Avery 8371, 3.5 x 2 in, 10 cards"));
    EXPECT_EQ(Choices().Stock()->name, QStringLiteral("avery-8371"));

    // Kept for the next start; a stored stock of another category is
    // offered too, not forgotten.
    OpenWindow();
    EXPECT_EQ(Choices().ChosenStock().name, QStringLiteral("avery-8371"));
    Store().Write(QString::fromLatin1(settings::kCardStock.name), QStringLiteral("Avery 5160"));
    OpenWindow();
    EXPECT_EQ(Choices().ChosenStock().name, QStringLiteral("avery-5160"));
    EXPECT_EQ(Find<QComboBox>("StockChoice")->currentText(), QStringLiteral("Avery 5160, 2.63 x 1 in, 30 cards"));
}

// Return takes the stock the typed text finds: a card size however the
// "x" is written, a part number whatever its category; what matches nothing
// keeps the chosen stock and says which names are close, as the command
// line does.
TEST_F(PrintTest, TheStockSearchFindsSizesPartsAndSuggestsCloseNames)
{
    OpenWindow();
    if (!page::InstalledStocks().templateFiles)
        GTEST_SKIP() << "the stock template database (package glabels-data) is not installed";
    auto* box = Find<QComboBox>("StockChoice");
    QCompleter* search = box->completer();
    ASSERT_NE(search, nullptr);
    const auto type = [&](const QString& text) {
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), text);
        if (search->popup()->isVisible())
            search->popup()->hide();
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    };
    // A card size however it is written, and Return: a stock of that size.
    for (const QString& typed : {QStringLiteral("85 x 55"), QStringLiteral("85x55"), QStringLiteral("85×55"),
                                 QStringLiteral("85 X55")}) {
        SCOPED_TRACE(typed.toStdString());
        box->setCurrentIndex(0);
        type(typed);
        EXPECT_TRUE(box->currentText().contains(QLatin1String("85 x 55"))) << box->currentText().toStdString();
    }

    // A part number and Return: that stock, a mail label.
    box->setCurrentIndex(0);
    type(QStringLiteral("5160"));
    EXPECT_EQ(box->currentData().toString(), QStringLiteral("avery-5160"));
    EXPECT_EQ(Choices().ChosenStock().name, QStringLiteral("avery-5160"));
    EXPECT_TRUE(Choices().StockNotice().isEmpty());

    // A mistyped part: the stock kept, the close names said.
    type(QStringLiteral("8317"));
    EXPECT_EQ(Choices().ChosenStock().name, QStringLiteral("avery-5160"));
    EXPECT_EQ(box->currentText(), box->itemText(box->currentIndex()));
    EXPECT_TRUE(Choices().StockNotice().contains(QLatin1String("Did you mean avery-"))) << Choices().StockNotice().toStdString();
}

// The category filter: the list shows one group, the chosen stock stays.
TEST_F(PrintTest, TheStockCategoryFilterShowsOneGroup)
{
    OpenWindow();
    if (!page::InstalledStocks().templateFiles)
        GTEST_SKIP() << "the stock template database (package glabels-data) is not installed";
    auto* box = Find<QComboBox>("StockChoice");
    auto* category = Find<QComboBox>("StockCategoryChoice");
    ASSERT_NE(category, nullptr);
    auto* view = qobject_cast<QListView*>(box->view());
    ASSERT_NE(view, nullptr);
    const int card = box->findData(QStringLiteral("avery-8371"));
    const int mail = box->findData(QStringLiteral("avery-5160"));
    ASSERT_GE(card, 0);
    ASSERT_GE(mail, 0);
    struct Case {
        int choice;
        bool cardShown;
        bool mailShown;
    };
    for (const Case& c : {Case{0, true, true}, Case{1, true, false}, Case{2, false, true}, Case{3, false, false}}) {
        SCOPED_TRACE(category->itemText(c.choice).toStdString());
        category->setCurrentIndex(c.choice);
        EXPECT_EQ(!view->isRowHidden(card), c.cardShown);
        EXPECT_EQ(!view->isRowHidden(mail), c.mailShown);
        EXPECT_FALSE(view->isRowHidden(box->currentIndex())) << "the chosen stock stays in the list";
        EXPECT_EQ(box->currentIndex(), 0);
    }
}

// A design file of the user's that does not read is left out of the list
// and said: in the list's tip and on the status line, with its file.
TEST_F(PrintTest, AUserDesignThatDoesNotReadIsSaid)
{
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", Folder(QStringLiteral("data")).toUtf8());
    Write(QStringLiteral("data/quorlin/designs/broken.xml"), "<design><oops>");
    app::MainWindow& window = OpenWindow();
    if (oldData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldData);
    auto* designs = Find<QComboBox>("DesignChoice");
    EXPECT_LT(designs->findData(QStringLiteral("broken")), 0);
    EXPECT_TRUE(designs->toolTip().contains(QLatin1String("broken.xml"))) << designs->toolTip().toStdString();
    EXPECT_TRUE(window.ProgressText().contains(QLatin1String("broken.xml"))) << window.ProgressText().toStdString();
}

// The entry preview shows the run's page: contacts side by side from the
// start position, the entries above and below on their places, the design
// on the stock.
TEST_F(PrintTest, TheEntryPreviewShowsTheRunsPageSideBySideFromTheStartPosition)
{
    const auto card = [](const char* name) {
        return QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:") + name + "\r\nN:" + name
            + ";;;;\r\nORG:Acme\r\nEND:VCARD\r\n";
    };
    const QString first = Write(QStringLiteral("in/first.vcf"), card("Ann Lee") + card("Bo Ek"));
    const QString second = Write(QStringLiteral("in/second.vcf"), card("Cid Ray") + card("Dee Fox") + card("Eve Ng"));
    const QString third = Write(QStringLiteral("in/third.vcf"), card("Fay Lo"));
    OpenWindow();
    SetEntries({first, second, third});
    const auto choose = [&](const char* box, const QString& data) {
        auto* combo = Find<QComboBox>(box);
        ASSERT_TRUE(combo) << box;
        const int index = combo->findData(data);
        ASSERT_GE(index, 0) << box << " " << data.toStdString();
        combo->setCurrentIndex(index);
    };
    choose("StockChoice", QStringLiteral("a4-10"));
    choose("DesignChoice", QStringLiteral("modern"));
    choose("FormatChoice", QStringLiteral("png"));
    Find<QComboBox>("ResolutionChoice")->setCurrentIndex(0);  // 96 dpi
    m_window->findChild<QAction*>(QStringLiteral("MixedFillAction"))->setChecked(true);
    Find<QSpinBox>("StartPositionChoice")->setValue(3);

    const QString out = Folder(QStringLiteral("out"));
    Find<QLineEdit>("Text1")->setText(out);
    QSignalSpy finished(m_window.get(), &app::MainWindow::BatchFinished);
    QTest::mouseClick(Find<QPushButton>("PushButton1"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return finished.count() > 0; }));
    const QStringList pages = QDir(out).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    ASSERT_EQ(pages.size(), 1) << pages.join(u' ').toStdString();  // places 3 to 8 of 10
    const QImage converted = QImage(out + u'/' + pages.first()).convertToFormat(QImage::Format_RGB32);

    // Each entry's preview, at each of its contacts, shows that page.
    struct Case {
        QString path;
        int contact;
    };
    for (const Case& c : {Case{first, 0}, Case{second, 0}, Case{second, 2}, Case{third, 0}}) {
        SCOPED_TRACE(QStringLiteral("%1, contact %2").arg(QFileInfo(c.path).fileName()).arg(c.contact).toStdString());
        m_window->ShowEntryPreview(c.path, c.contact);
        auto* preview = m_window->findChild<app::EntryPreviewWindow*>();
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->Sheet().convertToFormat(QImage::Format_RGB32), converted);
        preview->close();
        delete preview;
    }
}

// The paper size pdfinfo reports, in millimetres.
QSizeF PaperMm(const QString& info)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size: +([0-9.]+) x ([0-9.]+) pts")).match(info);
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) * 25.4 / 72 : QSizeF();
}

// Printing goes through QPrinter's own PDF output: page size, page count and
// where the cards land are measured on the printed file. The six-card sheet
// is printed on the printer's paper, centred, so that no edge of it falls
// into the margins printers cannot print; on it every card's edge lies at a
// known place: card 1 at 5520 twips (97.37 mm) from the sheet's left edge,
// all cards of the top row at its top edge.
TEST_F(PrintTest, PrintsEachContactAtTrueSizeWithTheCalibrationApplied)
{
    OpenWindow();
    SetEntries({Sample("John Smith.vcf"), Sample("Zhang Wei.vcf")});
    struct Case {
        const char* name;
        output::Calibration calibration;
    };
    output::Calibration shifted;
    shifted.offsetX = 2;
    shifted.offsetY = 1.5;
    const Case cases[] = {{"no calibration", {}}, {"moved right 2 mm and down 1.5 mm", shifted}};
    constexpr int kDpi = 600;
    const double pixelsPerMm = kDpi / 25.4;
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::WriteCalibration(Store(), c.calibration);
        m_chooser.pdfPath = Path(QStringLiteral("print%1.pdf").arg(++run));
        m_window->PrintContacts();
        ASSERT_TRUE(QFile::exists(m_chooser.pdfPath));
        const std::optional<QString> info = RunTool("pdfinfo", {m_chooser.pdfPath});
        if (!info)
            GTEST_SKIP() << "poppler-utils are not installed";
        EXPECT_TRUE(info->contains(QLatin1String("Pages:           2"))) << info->toStdString();
        const QSizeF paper = PaperMm(*info);
        ASSERT_TRUE(paper.isValid()) << info->toStdString();
        // A standard paper, larger than the sheet, with the sheet at least
        // 5 mm from each of its edges.
        const double marginX = (paper.width() - 10800 / 1440.0 * 25.4) / 2;
        const double marginY = (paper.height() - 9495 / 1440.0 * 25.4) / 2;
        EXPECT_GE(marginX, 5);
        EXPECT_GE(marginY, 5);
        const QImage page = RenderTop(m_chooser.pdfPath, kDpi, int((marginY + 40) * pixelsPerMm), m_dir.path());
        ASSERT_FALSE(page.isNull());
        const double left0 = (marginX + c.calibration.offsetX) * pixelsPerMm;
        const double left1 = (marginX + 5520 / 1440.0 * 25.4 + c.calibration.offsetX) * pixelsPerMm;
        const double top = (marginY + c.calibration.offsetY) * pixelsPerMm;
        const double tolerance = 0.1 * pixelsPerMm;
        const int y = int(top) + 600;  // inside the top row of cards
        EXPECT_NEAR(FirstInkX(page, y, 0), left0, tolerance);
        EXPECT_NEAR(FirstInkX(page, y, int(left1) - 40), left1, tolerance);
        EXPECT_NEAR(FirstInkY(page, int(left0) + 1000), top, tolerance);
        EXPECT_NEAR(FirstInkY(page, int(left1) + 400), top, tolerance);
    }
    const std::optional<QString> text = RunTool("pdftotext", {m_chooser.pdfPath, QStringLiteral("-")});
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains(QLatin1String("John Smith")));
    EXPECT_TRUE(text->contains(QLatin1String("john.smith@northwind.example")));
    EXPECT_EQ(m_chooser.documentNames, (QStringList{QStringLiteral("Quorlin business cards"),
                                                    QStringLiteral("Quorlin business cards")}));
}

// The test page's text sits inside one card, clear of its outline, on every
// stock: all black on the page is the rulers, the cross, the long lines or
// the text in its box (the outlines are grey), and the box lies in a card no
// other mark touches.
TEST(CalibrationPage, TheTextStaysInsideOneCard)
{
    constexpr double kPixelsPerMm = 8;
    for (const page::Stock& stock : page::Stocks()) {
        SCOPED_TRACE(stock.name.toStdString());
        const QRectF box = app::CalibrationTextBox(stock);
        int cardsHolding = 0;
        for (int i = 0; i < stock.CardCount(); ++i) {
            const QRectF card = stock.CardRect(i);
            if (card.adjusted(2, 2, -2, -2).contains(box))
                ++cardsHolding;
            else
                EXPECT_FALSE(card.intersects(box)) << "card " << i;
        }
        EXPECT_EQ(cardsHolding, 1);

        QImage image(QSize(int(stock.pageWidth * kPixelsPerMm), int(stock.pageHeight * kPixelsPerMm)),
                     QImage::Format_RGB32);
        image.setDotsPerMeterX(int(kPixelsPerMm * 1000));
        image.setDotsPerMeterY(int(kPixelsPerMm * 1000));
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            output::Calibration calibration;
            calibration.offsetX = -12.5;  // the longest numbers
            calibration.offsetY = -12.5;
            calibration.scalePercent = 100;
            app::PaintCalibrationPage(painter, stock, calibration);
        }
        // Where black may be, in millimetres (the page moved 12.5 mm up and left).
        const QRectF marks[] = {
            QRectF(0, 0, stock.pageWidth, 12), QRectF(0, 0, 12, stock.pageHeight),  // the rulers
            QRectF(15.5, 15.5, 9, 9),                                                // the cross
            QRectF(19.5, 29, 101, 2), QRectF(29, 19.5, 2, 101),                      // the long lines
            box,
        };
        int inBox = 0;
        int stray = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) >= 100)
                    continue;
                const QPointF at = QPointF(x + 0.5, y + 0.5) / kPixelsPerMm + QPointF(12.5, 12.5);
                inBox += box.contains(at);
                stray += std::none_of(std::begin(marks), std::end(marks),
                                      [&](const QRectF& mark) { return mark.contains(at); });
            }
        }
        EXPECT_GT(inBox, 1000) << "the text is drawn";
        EXPECT_EQ(stray, 0);
    }
}

TEST_F(PrintTest, PrintsOnTheChosenStocksPaperAndRefusesAnEmptyList)
{
    OpenWindow();
    m_chooser.pdfPath = Path(QStringLiteral("letter.pdf"));
    m_window->PrintContacts();
    EXPECT_EQ(m_chooser.printerCalls, 0) << "nothing to print: no dialog";
    ASSERT_EQ(m_messages.Boxes().size(), 1);
    EXPECT_EQ(m_messages.Boxes()[0].text, QStringLiteral("No files added."));

    Find<QComboBox>("StockChoice")->setCurrentIndex(1);  // letter-10
    ASSERT_NE(Choices().Stock(), nullptr);
    EXPECT_EQ(Choices().Stock()->name, QStringLiteral("letter-10"));
    SetEntries({Sample("John Smith.vcf"), Path(QStringLiteral("missing.vcf"))});
    m_window->PrintContacts();
    const std::optional<QString> info = RunTool("pdfinfo", {m_chooser.pdfPath});
    if (!info)
        GTEST_SKIP() << "poppler-utils are not installed";
    EXPECT_TRUE(info->contains(QLatin1String("Pages:           1"))) << info->toStdString();
    EXPECT_TRUE(info->contains(QLatin1String("Page size:       612 x 792 pts"))) << info->toStdString();
    const std::optional<QString> text = RunTool("pdftotext", {m_chooser.pdfPath, QStringLiteral("-")});
    ASSERT_TRUE(text);
    EXPECT_EQ(text->count(QStringLiteral("John Smith")), 10) << "the contact on every card of the sheet";
    ASSERT_EQ(m_messages.Boxes().size(), 2);
    EXPECT_TRUE(m_messages.Boxes()[1].text.contains(QLatin1String("missing.vcf"))) << m_messages.Boxes()[1].text.toStdString();

    // A cancelled print dialog prints nothing and says nothing.
    m_chooser.pdfPath.clear();
    m_window->PrintContacts();
    EXPECT_EQ(m_messages.Boxes().size(), 2);
}

// "Export for Print Shop..." in the Print button's menu writes the print
// shop's PDF the command line makes: a page per card face, the card with its
// bleed, the boxes set; cancelled, it writes and says nothing.
TEST_F(PrintTest, ExportForPrintShopWritesOnePageACardWithItsBleed)
{
    OpenWindow();
    SetEntries({Sample("John Smith.vcf"), Sample("Anna Kowalska.vcf")});
    auto* action = m_window->findChild<QAction*>(QStringLiteral("PrintShopAction"));
    ASSERT_NE(action, nullptr);
    action->trigger();
    EXPECT_TRUE(m_chooser.suggestedShopPath.endsWith(QLatin1String("John Smith.pdf")))
        << m_chooser.suggestedShopPath.toStdString();
    EXPECT_TRUE(m_messages.Boxes().isEmpty());

    app::PrintShopChoice choice;
    choice.path = Path(QStringLiteral("order.pdf"));
    choice.request.bleedMm = 2;
    choice.request.cardMm = QSizeF(90, 50);
    m_chooser.printShopAnswer = choice;
    action->trigger();
    ASSERT_EQ(m_messages.Boxes().size(), 1);
    EXPECT_TRUE(m_messages.Boxes()[0].text.contains(QLatin1String("order.pdf"))) << m_messages.Boxes()[0].text.toStdString();
    const std::optional<QString> info =
        RunTool("pdfinfo", {QStringLiteral("-box"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                            QStringLiteral("2"), choice.path});
    if (!info)
        GTEST_SKIP() << "poppler-utils are not installed";
    EXPECT_TRUE(info->contains(QRegularExpression(QStringLiteral("Page +2 size: +266.46 x 153.07 pts"))))
        << info->toStdString();
    EXPECT_TRUE(info->contains(QRegularExpression(QStringLiteral("Page +1 TrimBox: +5.67 +[0-9.]+ +260.79 "))))
        << info->toStdString();
    const std::optional<QString> text = RunTool("pdftotext", {choice.path, QStringLiteral("-")});
    ASSERT_TRUE(text);
    EXPECT_EQ(text->count(QStringLiteral("John Smith")), 1);
    EXPECT_EQ(text->count(QStringLiteral("Anna Łucja Kowalska")), 1);
}

// A round photo stays round when printed, on the six-card sheet and on
// stock: the printer gets the photo's part that covers the box, not the
// whole photo stretched over it.
TEST_F(PrintTest, PrintedPhotosKeepTheirProportions)
{
    for (const QSize size : {QSize(200, 100), QSize(100, 160)}) {
        const QString vcf = Write(QStringLiteral("disc-%1x%2.vcf").arg(size.width()).arg(size.height()),
                                  "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann\r\nPHOTO;ENCODING=b;TYPE=PNG:"
                                      + samples::DiscPhotoPng(size).toBase64() + "\r\nEND:VCARD\r\n");
        for (const char* stockName : {"sheet", "letter-10"}) {
            SCOPED_TRACE(testing::Message() << stockName << ", " << size.width() << " x " << size.height() << " photo");
            const page::Stock& stock = *page::FindStock(QString::fromLatin1(stockName));
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            const QString pdf = Path(QStringLiteral("disc-%1.pdf").arg(QString::fromLatin1(stockName)));
            printer.setOutputFileName(pdf);
            app::PreparePrinter(printer, stock);
            const app::PrintResult result = app::PrintCards(printer, {vcf}, stock, page::PageStyle{});
            ASSERT_EQ(result.pages, 1);
            ASSERT_TRUE(result.problems.isEmpty()) << result.problems.join(u'|').toStdString();
            // The first card at 300 dpi; the six-card sheet is centred on
            // the printer's paper.
            QRectF card = stock.CardRect(0);
            if (stock.screenSheet) {
                const QSizeF paper = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
                card.translate((paper.width() - stock.pageWidth) / 2, (paper.height() - stock.pageHeight) / 2);
            }
            const double perMm = 300 / 25.4;
            const QString base = Path(QStringLiteral("disc"));
            if (!RunTool("pdftoppm", {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-x"),
                                      QString::number(int(card.left() * perMm)), QStringLiteral("-y"),
                                      QString::number(int(card.top() * perMm)), QStringLiteral("-W"),
                                      QString::number(int(card.width() * perMm)), QStringLiteral("-H"),
                                      QString::number(int(card.height() * perMm)), QStringLiteral("-singlefile"), pdf,
                                      base}))
                GTEST_SKIP() << "poppler-utils are not installed";
            const QImage printed = QImage(base + QStringLiteral(".ppm")).convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(printed.isNull());
            const QRect disc = samples::Extent(printed, printed.rect(), samples::IsDisc);
            const QRect ground = samples::Extent(printed, printed.rect(), samples::IsPhoto);
            ASSERT_FALSE(disc.isEmpty());
            EXPECT_GT(disc.width(), 150);
            EXPECT_NEAR(disc.height(), disc.width(), 0.02 * disc.width() + 2) << "a round photo stays round";
            // The photo's ground covers the logo box (1635 x 1575 twips).
            EXPECT_NEAR(double(ground.width()) / ground.height(), 1635.0 / 1575, 0.02);
        }
    }
}

TEST_F(PrintTest, CalibrationIsKeptAndItsTestPagePrintsWithTheValuesBeingEdited)
{
    OpenWindow();
    output::Calibration answer;
    answer.offsetX = -1.5;
    answer.offsetY = 0.5;
    answer.scalePercent = 98.5;
    m_chooser.calibrationAnswer = answer;
    m_chooser.printTestFirst = true;
    m_chooser.pdfPath = Path(QStringLiteral("calibration.pdf"));
    m_window->EditPrintCalibration();
    EXPECT_EQ(m_chooser.shownCalibration.scalePercent, 100) << "the stored values are shown";
    const output::Calibration kept = app::ReadCalibration(Store());
    EXPECT_EQ(kept.offsetX, -1.5);
    EXPECT_EQ(kept.offsetY, 0.5);
    EXPECT_EQ(kept.scalePercent, 98.5);

    // A print to file is offered under a name of its own, not the cards'.
    EXPECT_EQ(m_chooser.documentNames, QStringList{QStringLiteral("Quorlin print calibration")});

    const std::optional<QString> pdfText = RunTool("pdftotext", {m_chooser.pdfPath, QStringLiteral("-")});
    if (!pdfText)
        GTEST_SKIP() << "poppler-utils are not installed";
    // The text is wrapped to its card.
    const QString text = pdfText->simplified();
    EXPECT_TRUE(text.contains(QLatin1String("print calibration"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("right -1.5 mm, down 0.5 mm, scale 98.5 %"))) << text.toStdString();
    // The cross 20 mm from the top-left corner, moved and scaled.
    const QImage page = RenderTop(m_chooser.pdfPath, 600, 1200, m_dir.path());
    ASSERT_FALSE(page.isNull());
    const double pixelsPerMm = 600 / 25.4;
    const double crossY = (0.5 + 20 * 0.985) * pixelsPerMm;
    const double crossX = (-1.5 + 20 * 0.985) * pixelsPerMm;
    // The cross's vertical bar, found on a row just above its centre and
    // clear of the rulers.
    EXPECT_NEAR(FirstInkX(page, int(crossY - 2 * pixelsPerMm), int(12 * pixelsPerMm)), crossX,
                0.15 * pixelsPerMm);

    // Cancelling keeps what was stored.
    m_chooser.calibrationAnswer.reset();
    m_chooser.printTestFirst = false;
    m_window->EditPrintCalibration();
    EXPECT_EQ(app::ReadCalibration(Store()).scalePercent, 98.5);
}

}  // namespace

namespace {

// Page 1 of `pdf` at `dpi`, as poppler draws it; null without poppler.
QImage Rasterise(const QString& pdf, int dpi, const QString& base)
{
    if (!RunTool("pdftoppm", {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QStringLiteral("1"),
                              QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, base}))
        return {};
    return QImage(base + QStringLiteral(".ppm")).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// What the desktop program converts, previews and prints is one page: the
// chosen stock and design with the page options, the same pixels each way.
TEST_F(PrintTest, ConvertPreviewAndPrintMakeTheSamePage)
{
    OpenWindow();
    const QString card = Sample("John Smith.vcf");
    SetEntries({card});
    auto choose = [&](const char* box, const QString& data) {
        auto* combo = Find<QComboBox>(box);
        ASSERT_TRUE(combo) << box;
        const int index = combo->findData(data);
        ASSERT_GE(index, 0) << box << " " << data.toStdString();
        combo->setCurrentIndex(index);
    };
    choose("StockChoice", QStringLiteral("letter-10"));
    choose("DesignChoice", QStringLiteral("modern"));
    choose("FormatChoice", QStringLiteral("png"));
    Find<QComboBox>("ResolutionChoice")->setCurrentIndex(0);  // 96 dpi
    m_window->findChild<QAction*>(QStringLiteral("CropMarksAction"))->setChecked(true);
    m_window->findChild<QAction*>(QStringLiteral("FrontQrAction"))->setChecked(true);
    EXPECT_EQ(Store().Read(QString::fromLatin1(settings::kCardDesign.name), QString()), QStringLiteral("modern"));
    EXPECT_TRUE(Store().Get(settings::kCropMarks));

    const auto convert = [&](const QString& folder) {
        Find<QLineEdit>("Text1")->setText(folder);
        QSignalSpy finished(m_window.get(), &app::MainWindow::BatchFinished);
        QTest::mouseClick(Find<QPushButton>("PushButton1"), Qt::LeftButton);
        return WaitFor([&] { return finished.count() > 0; });
    };
    ASSERT_TRUE(convert(Folder(QStringLiteral("png"))));
    const QImage converted(Path(QStringLiteral("png/John Smith.png")));
    ASSERT_EQ(converted.size(), QSize(816, 1056));  // US Letter at 96 dpi

    // The preview shows that page.
    m_window->ShowEntryPreview(card);
    auto* preview = m_window->findChild<app::EntryPreviewWindow*>();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->Sheet().convertToFormat(QImage::Format_RGB32), converted.convertToFormat(QImage::Format_RGB32));
    preview->close();

    // Print makes the PDF that convert makes.
    choose("FormatChoice", QStringLiteral("pdf"));
    ASSERT_TRUE(convert(Folder(QStringLiteral("pdf"))));
    m_chooser.pdfPath = Path(QStringLiteral("printed.pdf"));
    m_window->PrintContacts();
    const QImage fromPdf = Rasterise(Path(QStringLiteral("pdf/John Smith.pdf")), 100, Path(QStringLiteral("a")));
    if (fromPdf.isNull())
        GTEST_SKIP() << "poppler-utils are not installed";
    const QImage fromPrint = Rasterise(m_chooser.pdfPath, 100, Path(QStringLiteral("b")));
    ASSERT_FALSE(fromPrint.isNull());
    EXPECT_EQ(fromPrint, fromPdf);
}
