// Printing through a real print system: a CUPS server of the test's own
// with a queue that prints to PDF (cups-pdf). What comes out of the queue
// has been through CUPS's filters with the options Qt sent, so paper size,
// scaling and where the cards land are measured on what a printer would be
// given.

#include "AppTestSupport.h"
#include "CupsServer.h"
#include "OutputChoices.h"

#include "page/Stock.h"

#include "Poppler.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QAction>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A job goes through pdftopdf, pdftocairo and Ghostscript: a few seconds.
constexpr int kJobTimeoutMs = 30000;
// Fine enough for the six-card sheet's frame, a hairline light grey on two
// sides, to show.
constexpr double kRenderDpi = 300;
constexpr double kMmPerInch = 25.4;
// How far a card's edge may lie from where it belongs, and how far from it
// the edge is looked for.
constexpr double kEdgeToleranceMm = 0.3;
constexpr double kEdgeSearchMm = 1.0;
// Any grey darker than this is ink: the sheet's frame is as light as 227.
constexpr int kInk = 245;

// The one server of this program's tests, started before the first test
// and stopped after the last.
class CupsEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        state = server.Start(&why);
        if (state == CupsServer::State::Running) {
            // For the desktop's printing, in this process.
            qputenv("CUPS_SERVER", server.Address().toUtf8());
            qunsetenv("PRINTER");
            qunsetenv("LPDEST");
        }
    }
    void TearDown() override { server.Stop(); }

    CupsServer server;
    CupsServer::State state = CupsServer::State::Failed;
    QString why;
};

CupsEnvironment* const g_cups = static_cast<CupsEnvironment*>(::testing::AddGlobalTestEnvironment(new CupsEnvironment));

// Skips the test where no server can run here, fails it where one should
// have run and did not.
#define REQUIRE_CUPS()                                                                        \
    do {                                                                                      \
        if (g_cups->state == CupsServer::State::Unavailable)                                  \
            GTEST_SKIP() << "no CUPS server for this test: " << g_cups->why.toStdString();    \
        ASSERT_EQ(g_cups->state, CupsServer::State::Running) << g_cups->why.toStdString();    \
        if (!poppler::Run("pdfinfo", {QStringLiteral("-v")}))                                 \
            GTEST_SKIP() << "poppler-utils (pdfinfo, pdftoppm, pdftotext) are not installed"; \
    } while (false)

QString Sample(const char* name)
{
    return QStringLiteral(QUORLIN_SOURCE_DIR "/Samples/") + QString::fromUtf8(name);
}

struct ProgramRun {
    int status = -1;
    QString out;
    QString err;
};

ProgramRun RunCli(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUORLIN_CLI_PATH), QStringList{QStringLiteral("convert")} + arguments);
    EXPECT_TRUE(process.waitForFinished(kJobTimeoutMs)) << arguments.join(u' ').toStdString();
    ProgramRun run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The paper of every page of `pdf`, in millimetres, and the page count.
struct PdfPages {
    int count = 0;
    QSizeF paperMm;
    QString info;
};

PdfPages PagesOf(const QString& pdf)
{
    PdfPages pages;
    const std::optional<poppler::Output> info = poppler::Run("pdfinfo", {pdf});
    if (!info)
        return pages;
    pages.info = info->out;
    const QRegularExpressionMatch count = QRegularExpression(QStringLiteral("Pages: +(\\d+)")).match(info->out);
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size: +([0-9.]+) x ([0-9.]+) pts")).match(info->out);
    if (count.hasMatch())
        pages.count = count.captured(1).toInt();
    if (size.hasMatch())
        pages.paperMm = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble()) * kMmPerInch / 72;
    return pages;
}

// Page `page` of `pdf` in grey at kRenderDpi.
QImage RenderPage(const QString& pdf, int page, const QString& folder)
{
    const QString base = folder + QStringLiteral("/page%1").arg(page);
    poppler::Run("pdftoppm", {QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(kRenderDpi),
                              QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                              QStringLiteral("-singlefile"), pdf, base});
    return QImage(base + QStringLiteral(".pgm"));
}

double Pixels(double mm)
{
    return mm * kRenderDpi / kMmPerInch;
}

// Where the line nearest `atMm` runs (millimetres from the page's left edge
// for a vertical line, from its top for a horizontal one), looked for within
// kEdgeSearchMm of it and measured between `fromMm` and `toMm` along it: the
// middle of the columns (rows) with the most ink, however light (a line runs
// the whole way, text near it does not). NaN when there is none.
double LineAt(const QImage& page, Qt::Orientation line, double atMm, double fromMm, double toMm)
{
    const bool vertical = line == Qt::Vertical;
    const int first = int(std::floor(Pixels(atMm - kEdgeSearchMm)));
    const int last = int(std::ceil(Pixels(atMm + kEdgeSearchMm)));
    const int limit = vertical ? page.width() : page.height();
    QList<int> ink;
    for (int across = first; across <= last; ++across) {
        int dark = 0;
        for (int along = int(Pixels(fromMm)); along < int(Pixels(toMm)); ++along) {
            const int x = vertical ? across : along;
            const int y = vertical ? along : across;
            if (across >= 0 && across < limit && qGray(page.pixel(x, y)) < kInk)
                ++dark;
        }
        ink << dark;
    }
    const int most = *std::max_element(ink.begin(), ink.end());
    if (most == 0)
        return std::nan("");
    double sum = 0;
    double weight = 0;
    for (int i = 0; i < ink.size(); ++i) {
        if (ink[i] * 2 >= most) {
            sum += (first + i + 0.5) * ink[i];
            weight += ink[i];
        }
    }
    return sum / weight * kMmPerInch / kRenderDpi;
}

// Checks that every card of `stock` has its four edges on `page` where the
// stock puts them, moved by `offsetMm` (where the stock's page lies on the
// paper).
void ExpectCardEdgesAt(const QImage& page, const page::Stock& stock, QPointF offsetMm)
{
    for (int i = 0; i < stock.CardCount(); ++i) {
        SCOPED_TRACE(QStringLiteral("card %1").arg(i + 1).toStdString());
        const QRectF card = stock.CardRect(i).translated(offsetMm);
        // Along the middle of each edge, clear of the corners.
        const double top = card.top() + card.height() / 4;
        const double bottom = card.bottom() - card.height() / 4;
        const double left = card.left() + card.width() / 4;
        const double right = card.right() - card.width() / 4;
        EXPECT_NEAR(LineAt(page, Qt::Vertical, card.left(), top, bottom), card.left(), kEdgeToleranceMm);
        EXPECT_NEAR(LineAt(page, Qt::Vertical, card.right(), top, bottom), card.right(), kEdgeToleranceMm);
        EXPECT_NEAR(LineAt(page, Qt::Horizontal, card.top(), left, right), card.top(), kEdgeToleranceMm);
        EXPECT_NEAR(LineAt(page, Qt::Horizontal, card.bottom(), left, right), card.bottom(), kEdgeToleranceMm);
    }
}

QString PageText(const QString& pdf, int page)
{
    return poppler::Text(pdf, page, page).value_or(QString());
}

class CupsPrintTest : public TempTreeTest {
protected:
    // Runs convert with `arguments` against the test's server and returns
    // the PDF its job made, or an empty string (the test has failed).
    QString PrintedPdf(const QStringList& arguments, ProgramRun* run)
    {
        const QStringList before = g_cups->server.Pdfs();
        *run = RunCli(arguments, g_cups->server.ClientEnvironment());
        EXPECT_EQ(run->status, 0) << run->err.toStdString();
        if (run->status != 0)
            return QString();
        QString why;
        const QString pdf = g_cups->server.WaitForNewPdf(before, kJobTimeoutMs, &why);
        EXPECT_FALSE(pdf.isEmpty()) << why.toStdString();
        return pdf;
    }
};

// Stock is printed on its own paper at 100 %: every card's edge (the cut
// outline) lands where the stock's geometry puts it, each contact on a page
// of its own, its text kept as text.
TEST_F(CupsPrintTest, ConvertPrintsStockOnItsPaperWithEveryCardWhereTheStockPutsIt)
{
    REQUIRE_CUPS();
    ProgramRun run;
    const QString pdf = PrintedPdf(
        {QStringLiteral("--print"), QLatin1String(CupsServer::kQueue), QStringLiteral("--stock"),
         QStringLiteral("letter-10"), QStringLiteral("--outline"), QStringLiteral(QUORLIN_SOURCE_DIR "/Samples")},
        &run);
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("Printed 8 of 8 files (8 pages to QuorlinPDF), 0 failed")))
        << run.out.toStdString();
    const PdfPages pages = PagesOf(pdf);
    EXPECT_EQ(pages.count, 8) << pages.info.toStdString();
    // US Letter, not the queue's Legal: the stock's paper went with the job.
    EXPECT_NEAR(pages.paperMm.width(), 215.9, 0.5) << pages.info.toStdString();
    EXPECT_NEAR(pages.paperMm.height(), 279.4, 0.5) << pages.info.toStdString();

    const page::Stock* stock = page::FindStock(QStringLiteral("letter-10"));
    ASSERT_NE(stock, nullptr);
    const QImage page = RenderPage(pdf, 2, m_dir.path());
    ASSERT_FALSE(page.isNull());
    ExpectCardEdgesAt(page, *stock, QPointF(0, 0));

    // The pages in the order of the folder's files, each contact on all ten
    // cards of its page. (Through cups-pdf's PostScript some characters
    // lose their mapping back to text, "Ł" for one, so the pages checked
    // are those whose names survive it.)
    struct Expected {
        int page;
        const char* name;
    };
    const Expected expected[] = {
        {2, "John Smith"}, {3, "Dr. José Müller"}, {5, "Ольга Иванова"}, {6, "Søren Ødegård"}, {8, "张伟"}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(PageText(pdf, e.page).count(QString::fromUtf8(e.name)), stock->CardCount());
    }
}

// The six-card sheet goes on the paper the default printer takes (the
// queue's Legal), centred, every card clear of the paper's edges by more
// than printers leave unprinted, and at its true size.
TEST_F(CupsPrintTest, ConvertPrintsTheSixCardSheetCentredOnTheDefaultPrintersPaper)
{
    REQUIRE_CUPS();
    ProgramRun run;
    const QString pdf = PrintedPdf(
        {QStringLiteral("--print"), QStringLiteral("default"), Sample("John Smith.vcf"), Sample("Zhang Wei.vcf")},
        &run);
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("Printed 2 of 2 files (2 pages to QuorlinPDF), 0 failed")))
        << run.out.toStdString();
    const PdfPages pages = PagesOf(pdf);
    EXPECT_EQ(pages.count, 2) << pages.info.toStdString();
    EXPECT_NEAR(pages.paperMm.width(), 215.9, 0.5) << pages.info.toStdString();
    EXPECT_NEAR(pages.paperMm.height(), 355.6, 0.5) << pages.info.toStdString();

    const page::Stock& sheet = page::DefaultStock();
    ASSERT_TRUE(sheet.screenSheet);
    const QPointF margin((pages.paperMm.width() - sheet.pageWidth) / 2,
                         (pages.paperMm.height() - sheet.pageHeight) / 2);
    const QImage page = RenderPage(pdf, 1, m_dir.path());
    ASSERT_FALSE(page.isNull());
    ExpectCardEdgesAt(page, sheet, margin);
    // The outermost edges, measured: as far from the left edge of the paper
    // as from the right, from the top as from the bottom, and at least 5 mm
    // from each.
    const QRectF first = sheet.CardRect(0).translated(margin);
    const QRectF last = sheet.CardRect(sheet.CardCount() - 1).translated(margin);
    const double left = LineAt(page, Qt::Vertical, first.left(), first.top() + 10, first.bottom() - 10);
    const double right = LineAt(page, Qt::Vertical, last.right(), last.top() + 10, last.bottom() - 10);
    const double top = LineAt(page, Qt::Horizontal, first.top(), first.left() + 10, first.right() - 10);
    const double bottom = LineAt(page, Qt::Horizontal, last.bottom(), last.left() + 10, last.right() - 10);
    EXPECT_NEAR(left, pages.paperMm.width() - right, 2 * kEdgeToleranceMm);
    EXPECT_NEAR(top, pages.paperMm.height() - bottom, 2 * kEdgeToleranceMm);
    for (const double clearance : {left, pages.paperMm.width() - right, top, pages.paperMm.height() - bottom})
        EXPECT_GE(clearance, 5.0);

    EXPECT_EQ(PageText(pdf, 1).count(QStringLiteral("John Smith")), sheet.CardCount());
    EXPECT_EQ(PageText(pdf, 2).count(QStringLiteral("张伟")), sheet.CardCount());
}

// Each stock goes on its own paper on a queue that takes another by
// default, and a run with backs asks for both sides, flipped on the long
// edge (a run without backs asks for one side).
TEST_F(CupsPrintTest, ConvertPrintsOnTheStocksPaperAndAsksForBothSidesWithBacks)
{
    REQUIRE_CUPS();
    struct Case {
        const char* queue;
        const char* stock;
        bool backs;
        QSizeF paperMm;
        const char* sides;
    };
    const Case cases[] = {
        {CupsServer::kA4Queue, "letter-10", true, QSizeF(215.9, 279.4), "two-sided-long-edge"},
        {CupsServer::kLetterQueue, "a4-10", false, QSizeF(210, 297), "one-sided"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 on %2").arg(QLatin1String(c.stock), QLatin1String(c.queue)).toStdString());
        QStringList arguments{QStringLiteral("--print"), QLatin1String(c.queue), QStringLiteral("--stock"),
                              QLatin1String(c.stock)};
        if (c.backs)
            arguments << QStringLiteral("--back") << QStringLiteral("qr");
        ProgramRun run;
        const QString pdf = PrintedPdf(arguments << Sample("John Smith.vcf"), &run);
        ASSERT_FALSE(pdf.isEmpty());
        const PdfPages pages = PagesOf(pdf);
        EXPECT_EQ(pages.count, c.backs ? 2 : 1) << pages.info.toStdString();
        EXPECT_NEAR(pages.paperMm.width(), c.paperMm.width(), 0.5) << pages.info.toStdString();
        EXPECT_NEAR(pages.paperMm.height(), c.paperMm.height(), 0.5) << pages.info.toStdString();
        EXPECT_EQ(g_cups->server.LastJobSides(), QLatin1String(c.sides)) << run.err.toStdString();
    }
}

// What cannot be printed is a usage error, said before anything is sent to
// the printer: an unknown printer (with the printers there are), and the
// options that name or place files.
TEST_F(CupsPrintTest, ConvertRefusesAnUnknownPrinterAndTheOptionsOfFiles)
{
    REQUIRE_CUPS();
    struct Case {
        const char* name;
        QStringList arguments;
        const char* said;
    };
    const QString queue = QLatin1String(CupsServer::kQueue);
    const Case cases[] = {
        {"an unknown printer",
         {QStringLiteral("--print"), QStringLiteral("Nowhere")},
         "--print: unknown printer 'Nowhere' (use "},
        {"an output folder",
         {QStringLiteral("--print"), queue, QStringLiteral("-o"), m_dir.path()},
         "-o does not go with it"},
        {"beside the sources",
         {QStringLiteral("--print"), queue, QStringLiteral("--beside")},
         "--beside does not go with it"},
        {"a format",
         {QStringLiteral("--format"), QStringLiteral("pdf"), QStringLiteral("--print"), queue},
         "--format does not go with it"},
        {"a name",
         {QStringLiteral("--print"), queue, QStringLiteral("--name"), QStringLiteral("cards")},
         "--name does not go with it"},
    };
    const QStringList before = g_cups->server.Pdfs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run =
            RunCli(c.arguments + QStringList{Sample("John Smith.vcf")}, g_cups->server.ClientEnvironment());
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.said))) << run.err.toStdString();
        if (c.arguments.contains(QStringLiteral("Nowhere"))) {
            // Every queue there is, and the default.
            for (const char* named : {CupsServer::kQueue, CupsServer::kA4Queue, CupsServer::kLetterQueue, "or 'default')"})
                EXPECT_TRUE(run.err.contains(QLatin1String(named))) << run.err.toStdString();
        }
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    QString why;
    EXPECT_TRUE(g_cups->server.WaitForNewPdf(before, 1000, &why).isEmpty()) << "nothing was printed";
}

// Where no printer can be found (no print server answers), --print says
// so instead of listing nothing. Needs no server of its own.
TEST(PrintOptionTest, NoPrinterAtAllIsSaid)
{
    // A port nothing listens on: the print system lists no printers.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), QStringLiteral("127.0.0.1:9"));
    const ProgramRun run =
        RunCli({QStringLiteral("--print"), QStringLiteral("default"), Sample("John Smith.vcf")}, environment);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains(QLatin1String("--print: there are no printers here to print to")))
        << run.err.toStdString();
}

// The desktop's Print through Qt's own print dialog, the queue chosen in
// it and the dialog accepted as it stands: the dialog puts in the paper the
// queue takes by default, and the run still goes on the stock's paper.
class DialogPrintChooser final : public app::PrintChooser {
public:
    bool ChoosePrinter(QWidget* owner, QPrinter& printer) override
    {
        QPrintDialog dialog(&printer, owner);
        auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
        if (!printers || printers->findText(queue) < 0) {
            ADD_FAILURE() << "the print dialog offers no queue " << queue.toStdString();
            return false;
        }
        printers->setCurrentIndex(printers->findText(queue));
        if (shortEdge) {
            auto* choice = dialog.findChild<QRadioButton*>(QStringLiteral("duplexShort"));
            if (!choice || !choice->isEnabled()) {
                ADD_FAILURE() << "the print dialog offers no short-edge choice";
                return false;
            }
            choice->setChecked(true);
        }
        dialog.accept();
        dialogPaper = printer.pageLayout().pageSize().id();
        return dialog.result() == QDialog::Accepted;
    }
    std::optional<output::Calibration> ChooseCalibration(
        QWidget*, const output::Calibration&, const std::function<void(const output::Calibration&)>&) override
    {
        return std::nullopt;
    }

    QString queue;
    bool shortEdge = false;
    QPageSize::PageSizeId dialogPaper = QPageSize::Custom;
};

class DesktopDialogPrintTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_printChooser = &m_chooser;
    }

    DialogPrintChooser m_chooser;
};

TEST_F(DesktopDialogPrintTest, PrintUsesTheStocksPaperWhateverTheDialogOffersAndBothSidesWithBacks)
{
    REQUIRE_CUPS();
    struct Case {
        const char* queue;
        const char* stock;
        bool backs;
        bool shortEdge;
        QSizeF paperMm;
        const char* sides;
    };
    const Case cases[] = {
        {CupsServer::kA4Queue, "letter-10", false, false, QSizeF(215.9, 279.4), "one-sided"},
        {CupsServer::kLetterQueue, "a4-10", true, false, QSizeF(210, 297), "two-sided-long-edge"},
        {CupsServer::kLetterQueue, "a4-10", true, true, QSizeF(210, 297), "two-sided-short-edge"},
        // The six-card sheet on the paper the queue takes.
        {CupsServer::kA4Queue, "", false, false, QSizeF(210, 297), "one-sided"},
    };
    OpenWindow();
    SetEntries({Sample("John Smith.vcf")});
    auto* stocks = Find<QComboBox>("StockChoice");
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 on %2").arg(QLatin1String(c.stock), QLatin1String(c.queue)).toStdString());
        const int index = *c.stock ? stocks->findData(QLatin1String(c.stock)) : 0;
        ASSERT_GE(index, 0);
        stocks->setCurrentIndex(index);
        Find<QAction>("QrBacksAction")->setChecked(c.backs);
        m_chooser.queue = QLatin1String(c.queue);
        m_chooser.shortEdge = c.shortEdge;
        const QStringList before = g_cups->server.Pdfs();
        m_window->PrintContacts();
        EXPECT_TRUE(m_messages.Boxes().isEmpty());
        EXPECT_TRUE(m_window->ProgressText().contains(QLatin1String(c.queue))) << m_window->ProgressText().toStdString();
        QString why;
        const QString pdf = g_cups->server.WaitForNewPdf(before, kJobTimeoutMs, &why);
        ASSERT_FALSE(pdf.isEmpty()) << why.toStdString();
        const PdfPages pages = PagesOf(pdf);
        EXPECT_EQ(pages.count, c.backs ? 2 : 1) << pages.info.toStdString();
        EXPECT_NEAR(pages.paperMm.width(), c.paperMm.width(), 0.5) << pages.info.toStdString();
        EXPECT_NEAR(pages.paperMm.height(), c.paperMm.height(), 0.5) << pages.info.toStdString();
        EXPECT_EQ(g_cups->server.LastJobSides(), QLatin1String(c.sides));
    }
}

// The desktop's Print goes to the same queue through the print dialog's
// choice: one document of the cards' name on the chosen stock's paper.
class DesktopCupsPrintTest : public AppTest {
protected:
    class QueueChooser final : public app::PrintChooser {
    public:
        bool ChoosePrinter(QWidget*, QPrinter& printer) override
        {
            printer.setPrinterName(QLatin1String(CupsServer::kQueue));
            return true;
        }
        std::optional<output::Calibration> ChooseCalibration(
            QWidget*, const output::Calibration&, const std::function<void(const output::Calibration&)>&) override
        {
            return std::nullopt;
        }
    };

    void SetUp() override
    {
        AppTest::SetUp();
        m_printChooser = &m_chooser;
    }

    QueueChooser m_chooser;
};

TEST_F(DesktopCupsPrintTest, PrintGoesThroughTheQueueOnTheStocksPaper)
{
    REQUIRE_CUPS();
    OpenWindow();
    auto* stocks = Find<QComboBox>("StockChoice");
    stocks->setCurrentIndex(stocks->findData(QStringLiteral("a4-10")));
    const page::Stock* stock = m_window->Output()->Stock();
    ASSERT_NE(stock, nullptr);
    ASSERT_EQ(stock->name, QStringLiteral("a4-10"));
    SetEntries({Sample("John Smith.vcf")});
    const QStringList before = g_cups->server.Pdfs();
    m_window->PrintContacts();
    EXPECT_TRUE(m_messages.Boxes().isEmpty());
    QString why;
    const QString pdf = g_cups->server.WaitForNewPdf(before, kJobTimeoutMs, &why);
    ASSERT_FALSE(pdf.isEmpty()) << why.toStdString();
    const PdfPages pages = PagesOf(pdf);
    EXPECT_EQ(pages.count, 1) << pages.info.toStdString();
    EXPECT_TRUE(pages.info.contains(QLatin1String(batch::kCardsDocumentName))) << pages.info.toStdString();
    EXPECT_NEAR(pages.paperMm.width(), 210, 0.5) << pages.info.toStdString();
    EXPECT_NEAR(pages.paperMm.height(), 297, 0.5) << pages.info.toStdString();
    EXPECT_EQ(PageText(pdf, 1).count(QStringLiteral("John Smith")), stock->CardCount());
}

}  // namespace
