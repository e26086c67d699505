/*
 * Tests the scrambling of stored text and the sample-file snapshot. ScrambleText adds a cycling
 * key's codes to the UTF-8 bytes, keeping each code in 1..255, and UnscrambleText undoes it.
 * RecordedSampleList joins the files of a samples folder with bars. RecordSampleFiles stores that
 * list, scrambled, under kSnapshot in a SettingsStore. SampleFilesToAdd later unscrambles it and
 * picks the files that still exist and are not yet listed.
 */
#include "settings/SampleFiles.h"
#include "settings/SettingsStore.h"

#include "TempTree.h"

#include <gtest/gtest.h>

namespace {

using settings::ScrambleText;
using settings::UnscrambleText;

// Builds a QString from raw UTF-16 codes, so expected values can name codes such as 1 or 255
// directly.
QString Codes(std::initializer_list<char16_t> codes)
{
    QString text;
    for (const char16_t code : codes)
        text.append(QChar(code));
    return text;
}

TEST(ScrambleText, AddsKeyCodesAndWrapsAbove255By255)
{
    // 'a' 97 + 'q' 113 = 210; 'b' 98 + 'u' 117 = 215; '~' 126 + 'i' 105 = 231.
    EXPECT_EQ(ScrambleText(QStringLiteral("ab~")), Codes({210, 215, 231}));
    // The key cycles: the ninth character uses 'q' again.
    EXPECT_EQ(ScrambleText(QStringLiteral("AAAAAAAAA")).back(), QChar(65 + 113));
    // "é" is the bytes 0xC3 0xA9: 195 + 113 = 308 -> 53; 169 + 117 = 286 -> 31.
    EXPECT_EQ(ScrambleText(QStringLiteral("\u00e9")), Codes({53, 31}));
    // At the second position ('u' 117): 0x8A + 117 = 255 stays; 0x8B + 117 = 256 wraps to 1, never 0.
    EXPECT_EQ(ScrambleText(QStringLiteral("\u00ca")), Codes({53, 255}));
    EXPECT_EQ(ScrambleText(QStringLiteral("\u00cb")), Codes({53, 1}));
    EXPECT_EQ(ScrambleText(QString(), QStringLiteral("quillbox")), QString());
}

TEST(ScrambleText, RoundTripKeepsEveryText)
{
    QString everyLatin1;
    for (char16_t code = 1; code <= 255; ++code)
        everyLatin1.append(QChar(code));
    const QString rows[] = {
        QString(),
        QStringLiteral("abc"),
        QStringLiteral("/usr/share/quorlin/Samples/Ann.vcf|/usr/share/quorlin/Samples/Bob.vcf"),
        QStringLiteral("/home/Jos\u00e9 M\u00fcller/\u65e5\u672c\u8a9e/\u0418\u0432\u0430\u043d.vcf"),
        QStringLiteral("emoji \U0001F600 and a tab\t"),
        everyLatin1,
    };
    for (const QString& text : rows) {
        SCOPED_TRACE(text.toStdString());
        const QString scrambled = ScrambleText(text);
        // One output character per UTF-8 byte: "abc" gives 3, and a CJK character gives 3
        // characters from its 3 bytes.
        EXPECT_EQ(scrambled.size(), text.toUtf8().size());
        for (const QChar c : scrambled) {
            ASSERT_GE(c.unicode(), 1);
            ASSERT_LE(c.unicode(), 255);
        }
        EXPECT_EQ(UnscrambleText(scrambled), text);
    }
}

TEST(ScrambleText, HandEditedValuesDoNotBreakUnscrambling)
{
    // A value edited by hand, even with a code above 255 that no scrambling produces, still
    // unscrambles to some non-null text instead of failing.
    EXPECT_FALSE(UnscrambleText(QStringLiteral("\u65e5garbage\u00ff\u0001")).isNull());
    // An empty key leaves the text unchanged in both directions.
    EXPECT_EQ(ScrambleText(QStringLiteral("abc"), QString()), QStringLiteral("abc"));
    EXPECT_EQ(UnscrambleText(QStringLiteral("abc"), QString()), QStringLiteral("abc"));
}

class SampleFilesTest : public TempTreeTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TempTreeTest::SetUp());
        Folder(QStringLiteral("Samples/sub"));
        m_samples = Path(QStringLiteral("Samples"));
        // Besides the two vCards, the folder holds a hidden vCard, a non-vCard file and an empty
        // subfolder, so the tests show that every plain file counts whatever its name and that
        // folders do not.
        for (const char* name : {"Bob.vcf", "ann.vcf", ".hidden.vcf", "readme.txt"})
            Write(QStringLiteral("Samples/") + QString::fromLatin1(name), "BEGIN:VCARD\r\nEND:VCARD\r\n");
    }

    QString Sample(const char* name) const { return m_samples + QLatin1Char('/') + QString::fromLatin1(name); }

    QString m_samples;
};

TEST_F(SampleFilesTest, RecordedListJoinsEveryFileWithBars)
{
    // The order puts "ann" before "Bob", so names compare without letter case; the hidden file and
    // readme.txt are included.
    const QString expected = QStringList{Sample(".hidden.vcf"), Sample("ann.vcf"), Sample("Bob.vcf"),
                                         Sample("readme.txt")}
                                 .join(QLatin1Char('|'));
    EXPECT_EQ(settings::RecordedSampleList(m_samples), expected);
    EXPECT_EQ(settings::RecordedSampleList(m_samples + QLatin1Char('/')), expected);
    // A folder holding no files and a missing folder both give an empty list.
    EXPECT_EQ(settings::RecordedSampleList(m_samples + QStringLiteral("/sub")), QString());
    EXPECT_EQ(settings::RecordedSampleList(Path(QStringLiteral("missing"))), QString());
}

TEST_F(SampleFilesTest, FilesToAddSkipMissingListedAndRepeatedPaths)
{
    // The stored list holds a file that does not exist, an empty entry and ann.vcf twice, so each
    // of these must be skipped.
    const QString stored = ScrambleText(QStringList{Sample("ann.vcf"), Sample("gone.vcf"), Sample("Bob.vcf"),
                                                    QString(), Sample("ann.vcf"), Sample("readme.txt")}
                                            .join(QLatin1Char('|')));
    struct Row {
        const char* name;
        QStringList listed;
        QStringList expected;
    };
    // Paths already listed are matched exactly, with letter case, so "bob.vcf" does not hide
    // Bob.vcf.
    const Row rows[] = {
        {"empty list", {}, {Sample("ann.vcf"), Sample("Bob.vcf"), Sample("readme.txt")}},
        {"already listed exactly", {Sample("Bob.vcf")}, {Sample("ann.vcf"), Sample("readme.txt")}},
        {"listed with other letter case still added",
         {Sample("bob.vcf")},
         {Sample("ann.vcf"), Sample("Bob.vcf"), Sample("readme.txt")}},
        {"all listed: second press adds nothing",
         {Sample("ann.vcf"), Sample("Bob.vcf"), Sample("readme.txt")},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(settings::SampleFilesToAdd(stored, row.listed), row.expected);
    }
    // A stored value naming no existing file, whether empty or a word such as "False", yields no
    // files.
    EXPECT_TRUE(settings::SampleFilesToAdd(QString(), {}).isEmpty());
    EXPECT_TRUE(settings::SampleFilesToAdd(QStringLiteral("False"), {}).isEmpty());
}

TEST_F(SampleFilesTest, SnapshotIsWrittenOnlyWhileEmptyAndSurvivesTheIniFile)
{
    const QString ini = Path(QStringLiteral("quorlin.ini"));
    {
        settings::SettingsStore store(ini);
        // An empty folder records "" and so records again at the next start.
        EXPECT_TRUE(settings::RecordSampleFiles(store, m_samples + QStringLiteral("/sub")));
        EXPECT_EQ(store.Get(settings::kSnapshot), QString());
        // Once a non-empty list is stored, a later call leaves it alone and returns false, even
        // for a different folder.
        EXPECT_TRUE(settings::RecordSampleFiles(store, m_samples));
        EXPECT_FALSE(settings::RecordSampleFiles(store, m_samples + QStringLiteral("/sub")));
        ASSERT_TRUE(store.Sync());
    }
    // The store is reopened from the file, so the snapshot is shown to survive Sync.
    const settings::SettingsStore store(ini);
    EXPECT_EQ(UnscrambleText(store.Get(settings::kSnapshot)), settings::RecordedSampleList(m_samples));
    // All four files are offered, the hidden one and readme.txt included.
    EXPECT_EQ(settings::SampleFilesToAdd(store.Get(settings::kSnapshot), {}).size(), 4);
}

}  // namespace
