/*
 * Tests how a sheet's output path is built from its source file, a Destination and a SheetFormat.
 * They also cover how format names are read and how InFolder joins a folder and a file name. Each
 * test is a table of cases run in one loop. The loop checks the path OutputPathFor returns, either
 * inside a chosen folder or beside the source. In each path only the last extension is swapped for
 * the format's suffix.
 */
#include "output/OutputPath.h"

#include <gtest/gtest.h>

namespace output {
namespace {

TEST(OutputPathTest, NamesTheSheetAfterTheSource)
{
    // One row per case: the source path, the folder used when the sheet is not written beside its
    // source, and the exact path expected.
    struct Case {
        const char* name;
        const char* source;
        const char* folder;
        bool beside;
        const char* expected;
    };
    // Only the last extension of the name goes, as in "john.smith.vcf" giving "john.smith.bmp".
    // Leading dots go too, so ".team.vcf" gives "team.bmp". A name left empty becomes "unnamed",
    // as "..." shows.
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
        // An output is never hidden.
        {"a source named only by its extension", "/in/.vcf", "/out", false, "/out/vcf.bmp"},
        {"a hidden source", "/in/.team.vcf", "/out", false, "/out/team.bmp"},
        {"a hidden source beside itself", "/in/..vcf", "", true, "/in/vcf.bmp"},
        {"a name of dots alone", "/in/...", "/out", false, "/out/unnamed.bmp"},
        {"dots in folder names stay", "/in.d/john", "/out.d", true, "/in.d/john.bmp"},
    };
    for (const Case& c : cases) {
        // Every case runs in this one loop, so the trace names the case that failed.
        SCOPED_TRACE(c.name);
        // The folder is read only for IntoFolder. Beside-source rows that still give "/out" expect
        // the source's own folder.
        const Destination destination = c.beside ? Destination::BesideSource()
                                                 : Destination::IntoFolder(QString::fromUtf8(c.folder));
        // The call without a format gives ".bmp" in every expected path.
        EXPECT_EQ(OutputPathFor(QString::fromUtf8(c.source), destination), QString::fromUtf8(c.expected));
    }
}

TEST(OutputPathTest, TheSuffixFollowsTheFormat)
{
    // Each format has one expected path, which both destinations below must produce.
    const struct {
        SheetFormat format;
        const char* expected;
    } cases[] = {
        {SheetFormat::Bmp, "/out/john.smith.bmp"},
        {SheetFormat::Png, "/out/john.smith.png"},
        {SheetFormat::Pdf, "/out/john.smith.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // The source lies in /out here, so writing beside it must give the same path as writing
        // into /out.
        EXPECT_EQ(OutputPathFor(QStringLiteral("/in/john.smith.vcf"), Destination::IntoFolder(QStringLiteral("/out")),
                                c.format),
                  QString::fromUtf8(c.expected));
        EXPECT_EQ(OutputPathFor(QStringLiteral("/out/john.smith.vcf"), Destination::BesideSource(), c.format),
                  QString::fromUtf8(c.expected));
    }
}

TEST(OutputPathTest, FormatNamesReadInAnyCase)
{
    // The names come back lower case, in the order bmp, png, pdf.
    EXPECT_EQ(FormatNames(), (QStringList{QStringLiteral("bmp"), QStringLiteral("png"), QStringLiteral("pdf")}));
    EXPECT_EQ(ParseSheetFormat(QStringLiteral("PNG")), SheetFormat::Png);
    EXPECT_EQ(ParseSheetFormat(QStringLiteral("pdf")), SheetFormat::Pdf);
    EXPECT_EQ(ParseSheetFormat(QStringLiteral("Bmp")), SheetFormat::Bmp);
    // No trimming, no leading dot and no other extension is accepted. The empty name is rejected
    // too.
    for (const char* wrong : {"", "jpg", ".png", "png ", "tiff"})
        EXPECT_FALSE(ParseSheetFormat(QString::fromUtf8(wrong)).has_value()) << wrong;
    // The suffix carries its leading dot.
    EXPECT_EQ(FormatSuffix(SheetFormat::Pdf), QStringLiteral(".pdf"));
}

}  // namespace
}  // namespace output

// Outputs on stock are named in their folder as the sheets are: an absolute
// folder keeps its one leading slash in every message ("-o /out" gave
// "//out/..."), and no folder is the current one, not the root.
TEST(OutputPathTest, AFileInAFolderIsWrittenAsTheUserWouldWriteIt)
{
    // A trailing slash adds no second separator. An empty folder gives the bare file name. A
    // leading "//" is kept.
    const struct {
        const char* folder;
        const char* expected;
    } rows[] = {
        {"/out", "/out/cards.pdf"},
        {"/out/", "/out/cards.pdf"},
        {"out", "out/cards.pdf"},
        {"", "cards.pdf"},
        {"//host/share", "//host/share/cards.pdf"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.folder);
        EXPECT_EQ(output::InFolder(QString::fromLatin1(row.folder), QStringLiteral("cards.pdf")),
                  QString::fromLatin1(row.expected));
    }
}
