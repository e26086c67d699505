/*
 * Checks that OutputPathFor turns a source path, an output folder and a beside flag into the
 * sheet's BMP path, by running a table of cases and labelling each one with its own trace.
 */
#include "card/OutputPath.h"

#include <gtest/gtest.h>

namespace card {
namespace {

TEST(OutputPathTest, NamesTheSheetAfterTheSource)
{
    struct Case {
        const char* name;
        const char* source;
        const char* folder;
        bool beside;
        const char* expected;
    };
    // When beside is true the folder is ignored and the sheet goes next to the source. Only the
    // last extension becomes .bmp, and a name that starts with a dot is kept whole. Doubled or
    // trailing separators collapse to one, except a leading double slash.
    const Case cases[] = {
        {"into the output folder", "/in/john.vcf", "/out", false, "/out/john.bmp"},
        {"only the last extension goes", "/in/john.smith.vcf", "/out", false, "/out/john.smith.bmp"},
        {"trailing slash gives one separator", "/in/john.vcf", "/out/", false, "/out/john.bmp"},
        {"doubled separators collapse", "/in/john.vcf", "/data//out", false, "/data/out/john.bmp"},
        {"beside the source", "/in/john.smith.vcf", "/out", true, "/in/john.smith.bmp"},
        {"beside a source in the root", "/john.vcf", "", true, "/john.bmp"},
        {"root output folder", "/in/john.vcf", "/", false, "/john.bmp"},
        {"network-style folder keeps its two slashes", "/in/john.vcf", "//server/share", false,
         "//server/share/john.bmp"},
        {"relative folder", "/in/john.vcf", "out", false, "out/john.bmp"},
        // A source given without a folder lies in the current folder, not "/".
        {"beside a bare file name", "john.vcf", "/out", true, "john.bmp"},
        {"no extension", "/in/john", "/out", false, "/out/john.bmp"},
        {"dot file keeps its name", "/in/.vcf", "/out", false, "/out/.vcf.bmp"},
        {"dots in folder names stay", "/in.d/john", "/out.d", true, "/in.d/john.bmp"},
    };
    for (const Case& c : cases) {
        // A failing EXPECT_EQ then reports the case name, so the row at fault can be found in the
        // table.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OutputPathFor(QString::fromUtf8(c.source), QString::fromUtf8(c.folder), c.beside),
                  QString::fromUtf8(c.expected));
    }
}

}  // namespace
}  // namespace card
