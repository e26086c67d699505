/*
 * Checks the changes made to a PDF after Qt writes it. PageWithBoxes rebuilds a page dictionary
 * with its exact MediaBox and any trim and bleed boxes. It gives nothing when the box written is
 * not the rounded page size. PageObjectsIn picks out complete page objects from the written bytes.
 * An end-to-end PdfSink run is then measured with pdfinfo and checked with qpdf. That test is
 * skipped when pdfinfo is missing.
 */
#include "output/PageSink.h"
#include "output/PdfUpdate.h"

#include "Poppler.h"
#include "TempTree.h"

#include <QPageSize>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace output {
namespace {

// A page's new dictionary gets the exact MediaBox, its top edge where Qt's
// engine draws from, and the other boxes in the same frame; a page whose
// written box is not the rounding of the size given is left alone.
TEST(PdfPageBoxes, PageGetsItsExactSizeAndItsBoxes)
{
    const QByteArray a4 = "<<\n/Type /Page\n/Parent 3 0 R\n/Contents 9 0 R\n/Resources 11 0 R\n/Annots 12 0 R\n"
                          "/MediaBox [0 0 595 842]\n>>";
    const QByteArray shop = "<<\n/Type /Page\n/Parent 3 0 R\n/Contents 9 0 R\n/MediaBox [0 0 258 173]\n>>";
    // Millimetres to points: 72 points per inch over 25.4 mm per inch, so 210 mm is 595.28 points.
    const double mm = 72.0 / 25.4;
    const struct {
        const char* name;
        QByteArray page;
        pdf::PageBoxes boxes;
        // The boxes given are the exact page size, then the trim and bleed rectangles measured
        // from the top left. The expected output lists /Type first, the other keys in alphabetical
        // order, then the boxes.
        const char* expected;  // nullptr: left alone
    } cases[] = {
        {"A4", a4, {QSizeF(210 * mm, 297 * mm), {}, {}},
         "<< /Type /Page /Annots 12 0 R /Contents 9 0 R /Parent 3 0 R /Resources 11 0 R "
         "/MediaBox [0 0.11 595.28 842] >>"},
        {"card and bleed", shop,
         {QSizeF(91 * mm, 61 * mm), QRectF(3 * mm, 3 * mm, 85 * mm, 55 * mm), QRectF(0, 0, 91 * mm, 61 * mm)},
         "<< /Type /Page /Contents 9 0 R /Parent 3 0 R /MediaBox [0 0.09 257.95 173] "
         "/BleedBox [0 0.09 257.95 173] /TrimBox [8.5 8.59 249.45 164.5] >>"},
        {"another size", a4, {QSizeF(612, 792), {}, {}}, nullptr},
        {"no media box", "<< /Type /Page /Parent 3 0 R >>", {QSizeF(612, 792), {}, {}}, nullptr},
        {"moved media box", "<< /Type /Page /MediaBox [10 0 622 792] >>", {QSizeF(612, 792), {}, {}}, nullptr},
    };
    // Worked A4 case: 297 mm is 841.89 points. The top stays at the written 842, so the bottom
    // becomes 842 minus 841.89, which is 0.11. For the card, the trim rectangle starts 3 mm (8.5
    // points) below the top edge of 173, which gives 164.5. Its bottom is 58 mm (164.41 points)
    // below that edge, which gives 8.59.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QByteArray> page = pdf::PageWithBoxes(c.page, c.boxes);
        if (!c.expected) {
            // This message is only built when the expectation fails, that is when a page was
            // returned.
            EXPECT_FALSE(page) << page->constData();
            continue;
        }
        ASSERT_TRUE(page);
        EXPECT_EQ(*page, QByteArray(c.expected));
    }
}

// Only whole page objects are found, the page tree is not one.
TEST(PdfPageBoxes, PageObjectsAreFoundInWhatWasWritten)
{
    // Object 3 is the page tree. Object 6 has "/Type /Page" only inside a stream. Object 7 is cut
    // off before endobj. So object 5 is the one page expected.
    const QByteArray written = "3 0 obj\n<<\n/Type /Pages\n/Kids [5 0 R]\n/Count 1\n>>\nendobj\n"
                               "5 0 obj\n<<\n/Type /Page\n/Parent 3 0 R\n/MediaBox [0 0 595 842]\n>>\nendobj\n"
                               "6 0 obj\n<< /Length 4 >>\nstream\n/Type /Page\nendstream\nendobj\n"
                               "7 0 obj\n<<\n/Type /Page\n/Parent 3 0 R\n/MediaBox [0 0";
    const QList<std::pair<int, QByteArray>> pages = pdf::PageObjectsIn(written);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].first, 5);
    // Only the dictionary is returned, without "obj" and "endobj".
    EXPECT_EQ(pages[0].second, QByteArray("<<\n/Type /Page\n/Parent 3 0 R\n/MediaBox [0 0 595 842]\n>>"));
}

using PdfPageSizeTest = TempTreeTest;

// An A4 page is 595.28 x 841.89 points, not the whole points Qt's engine
// writes; a letter page stays 612 x 792. The document passes qpdf's check.
TEST_F(PdfPageSizeTest, PagesHaveTheirExactSize)
{
    // A run of "pdfinfo -v" shows whether the tool can be started at all.
    if (!poppler::Run("pdfinfo", {QStringLiteral("-v")}))
        GTEST_SKIP() << "pdfinfo (package poppler-utils) is not installed";
    const struct {
        QPageSize::PageSizeId id;
        const char* size;
    } cases[] = {{QPageSize::A4, "595.28 x 841.89 pts (A4)"}, {QPageSize::Letter, "612 x 792 pts (letter)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // Each case writes over the same file.
        const QString path = Path(QStringLiteral("page.pdf"));
        PdfSink sink;
        QString error;
        ASSERT_TRUE(sink.Open(path, QPageSize(c.id), QStringLiteral("Size"), Calibration(), &error));
        // Two pages are written so that the second page's size is checked as well as the first.
        for (int page = 0; page < 2; ++page) {
            ASSERT_TRUE(sink.AddPage([](QPainter& painter) { painter.drawText(100, 100, QStringLiteral("Page")); },
                                     QStringLiteral("Page"), &error));
        }
        ASSERT_TRUE(sink.Finish(&error)) << error.toStdString();
        for (int page = 1; page <= 2; ++page) {
            const std::optional<poppler::Output> info =
                poppler::Run("pdfinfo", {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), path});
            // The regular expression allows pdfinfo's padding after "size:". The expected text is
            // escaped because it contains dots and parentheses.
            EXPECT_TRUE(info->out.contains(QRegularExpression(QStringLiteral("size: +") + QRegularExpression::escape(QLatin1String(c.size)))))
                << info->out.toStdString();
        }
        // The qpdf check runs only when qpdf can be started.
        if (const std::optional<poppler::Output> check = poppler::Run("qpdf", {QStringLiteral("--check"), path})) {
            EXPECT_EQ(check->exitCode, 0) << check->out.toStdString();
        }
    }
}

}  // namespace
}  // namespace output
