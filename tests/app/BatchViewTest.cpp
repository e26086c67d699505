#include "AppTestSupport.h"

#include "BatchRunner.h"

#include "page/Stock.h"

namespace {

// A vCard file of `count` contacts.
QByteArray Contacts(int count)
{
    QByteArray file;
    for (int i = 1; i <= count; ++i)
        file += "BEGIN:VCARD\r\nN:Person;P" + QByteArray::number(i) + ";;;\r\nEND:VCARD\r\n";
    return file;
}

}  // namespace

// What a stopped run is measured against: every contact of the list, laid
// out as the run lays it out. Files that cannot be read give nothing.
class PlannedSheetsTest : public TempTreeTest {};

TEST_F(PlannedSheetsTest, CountEveryContactAsTheRunLaysItOut)
{
    const QStringList files{Write(QStringLiteral("three.vcf"), Contacts(3)), Path(QStringLiteral("gone.vcf")),
                            Write(QStringLiteral("empty.vcf"), "no card here"),
                            Write(QStringLiteral("nine.vcf"), Contacts(9))};
    const page::Stock* letter = page::FindStock(QStringLiteral("letter-10"));
    ASSERT_NE(letter, nullptr);
    ASSERT_EQ(letter->CardCount(), 10);
    struct Case {
        const char* name;
        const page::Stock* stock;
        batch::Fill fill;
        int start;
        batch::BackSide back;
        int planned;
    };
    const Case cases[] = {
        {"one sheet per contact", nullptr, batch::Fill::Same, 1, batch::BackSide::None, 12},
        {"one stock page per contact", letter, batch::Fill::Same, 1, batch::BackSide::None, 12},
        {"each page with its back", letter, batch::Fill::Same, 1, batch::BackSide::QrCode, 24},
        {"twelve cards side by side on two pages", letter, batch::Fill::Mixed, 1, batch::BackSide::None, 2},
        {"mixed, starting on the last card", letter, batch::Fill::Mixed, 10, batch::BackSide::None, 3},
        {"mixed, starting past the sheet's end counts as the last card", letter, batch::Fill::Mixed, 99,
         batch::BackSide::None, 3},
        {"mixed with backs", letter, batch::Fill::Mixed, 9, batch::BackSide::QrCode, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        batch::BatchOptions options;
        options.files = files;
        options.stock = c.stock;
        options.fill = c.fill;
        options.startPosition = c.start;
        options.back = c.back;
        EXPECT_EQ(app::PlannedSheets(options), c.planned);
    }
    batch::BatchOptions options;
    options.files = files;
    EXPECT_EQ(app::PlannedSheets(options, [] { return true; }), 0) << "abandoned before the first entry";
}
