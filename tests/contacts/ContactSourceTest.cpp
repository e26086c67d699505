/*
 * Tests how contact sources are read: a reader chosen by file name or URL kind, CSV and vCard
 * files and bytes read, contact files found in a folder tree, and the readers used by a batch run
 * and by standard input. The tests on names call contacts functions directly on path strings,
 * while the file tests write their inputs into a TempTreeTest tree. The batch test runs a
 * BatchConverter with an observer that records error reports and sheet names, so the rows that
 * were kept can be compared with the row that was reported.
 */
#include "contacts/ContactSource.h"

#include "batch/BatchConverter.h"
#include "batch/BatchEntries.h"
#include "card/SheetContent.h"
#include "contacts/CsvReader.h"

#include "TempTree.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ContactSource, TheReaderIsChosenByTheFileName)
{
    const struct {
        const char* path;
        // The expected reader name, compared with the name of the reader ReaderForPath returns.
        const char* reader;
        // Whether HasContactFileName accepts the path; only the extension counts, not a folder
        // named like one.
        bool contactFile;
    } cases[] = {
        {"/a/card.vcf", "vcard", true},
        {"/a/CARD.VCARD", "vcard", true},
        {"/a/people.csv", "csv", true},
        {"/a/People.CSV", "csv", true},
        {"/a.csv/notes.txt", "vcard", false},  // another name is read as a vCard
        {"/a/csv", "vcard", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(contacts::ReaderForPath(QString::fromLatin1(c.path)).name, QLatin1String(c.reader));
        EXPECT_EQ(contacts::HasContactFileName(QString::fromLatin1(c.path)), c.contactFile);
    }
    EXPECT_EQ(contacts::FilePatterns(), (QStringList{u"*.vcf"_s, u"*.vcard"_s, u"*.csv"_s}));
    // Reader names are looked up in any case, and both spellings give the same reader.
    EXPECT_EQ(contacts::ReaderNamed(u"CSV"), contacts::ReaderNamed(u"csv"));
    ASSERT_TRUE(contacts::ReaderNamed(u"csv"));
    EXPECT_EQ(contacts::ReaderNamed(u"csv")->title, u"CSV"_s);
    // A name that no reader has gives null.
    EXPECT_EQ(contacts::ReaderNamed(u"ldif"), nullptr);
}

// A URL is claimed by the row of its kind before any file pattern is
// looked at; that row names the outputs and is no input format.
TEST(ContactSource, AUrlIsClaimedByItsKindBeforeTheFilePatterns)
{
    const struct {
        const char* source;
        const char* reader;
        // The path that outputs are named after: a URL gives its last path segment with ".vcf"
        // added (people.csv becomes people.csv.vcf), while a file keeps its own path.
        const char* namingPath;
    } cases[] = {
        {"https://dav.example.org/dav/work-contacts/", "carddav", "work-contacts.vcf"},
        {"HTTP://127.0.0.1:5232/ann/people.csv", "carddav", "people.csv.vcf"},
        {"/a/people.csv", "csv", "/a/people.csv"},
        {"/a/http:/card.vcf", "vcard", "/a/http:/card.vcf"},
        {"http:card.vcf", "vcard", "http:card.vcf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const QString source = QString::fromLatin1(c.source);
        EXPECT_EQ(contacts::ReaderForSource(source).name, QLatin1String(c.reader));
        // Only the URL rows are claimed by UrlReaderOf; for file paths it gives null.
        EXPECT_EQ(contacts::UrlReaderOf(source) != nullptr, QLatin1String(c.reader) == u"carddav"_s);
        EXPECT_EQ(contacts::NamingPath(source), QLatin1String(c.namingPath));
    }
    // The URL reader is left out of the names that can be chosen for standard input.
    EXPECT_EQ(contacts::ReaderNames(), u"vcard|csv"_s);
    EXPECT_EQ(contacts::ReaderNamed(u"carddav"), nullptr) << "no format standard input can be read in";
}

using ContactSourceFiles = TempTreeTest;

TEST_F(ContactSourceFiles, EachFileIsReadByItsReaderAndSaysWhenItHoldsNone)
{
    // The header and two data rows give two contacts, Ann and then Bob.
    const QString csv = Write(u"people.csv"_s, "Name,Email\nAnn,ann@example.com\nBob,bob@example.com\n");
    const QString vcf = Write(u"card.vcf"_s, "BEGIN:VCARD\nFN:Cid\nEND:VCARD\n");
    // A .txt name falls to the vCard reader, so this card is still read.
    const QString named = Write(u"card.txt"_s, "BEGIN:VCARD\nFN:Dee\nEND:VCARD\n");
    const QString emptyCsv = Write(u"empty.csv"_s, "Name,Email\n");
    const QString emptyVcf = Write(u"empty.vcf"_s, "no card");

    const contacts::FileReading people = contacts::ReadContacts(csv);
    ASSERT_EQ(people.contacts.size(), 2);
    EXPECT_EQ(people.contacts[1].contact.FormattedName(), u"Bob"_s);
    EXPECT_EQ(people.contacts[1].contact.Filename(), csv);
    EXPECT_EQ(contacts::ReadContacts(vcf).contacts.value(0).contact.FormattedName(), u"Cid"_s);
    EXPECT_EQ(contacts::ReadContacts(named).contacts.value(0).contact.FormattedName(), u"Dee"_s);

    // A CSV file with only its header and a text with no card both give no contacts, along with an
    // error that NoContactsFound recognizes.
    for (const QString& path : {emptyCsv, emptyVcf}) {
        SCOPED_TRACE(path.toStdString());
        const contacts::FileReading none = contacts::ReadContacts(path);
        EXPECT_TRUE(none.contacts.isEmpty());
        ASSERT_TRUE(none.fileError);
        EXPECT_TRUE(contacts::NoContactsFound(*none.fileError));
    }
    // The message names the format of the file's reader: "vCard" for .vcf and "contact" for .csv.
    EXPECT_EQ(contacts::NoContactsText(emptyVcf), u"No vCard found in %1."_s.arg(emptyVcf));
    EXPECT_EQ(contacts::NoContactsText(emptyCsv), u"No contact found in %1."_s.arg(emptyCsv));
    // A missing file gives the not-found error number instead.
    const contacts::FileReading missing = contacts::ReadContacts(Path(u"missing.csv"_s));
    ASSERT_TRUE(missing.fileError);
    EXPECT_EQ(missing.fileError->Number(), report::kFileNotFound);

    // Bytes (standard input) are read in the format named.
    qsizetype handed = 0;
    // The handler returns true, since ++handed is then positive, to take further contacts; the
    // call itself returns no error.
    EXPECT_FALSE(contacts::ReadContactBytes("name\nAnn\n", *contacts::ReaderNamed(u"csv"), u"-"_s,
                                            [&](contacts::ContactReading&& reading, qsizetype, qsizetype) {
                                                EXPECT_EQ(reading.contact.FormattedName(), u"Ann"_s);
                                                return ++handed > 0;
                                            }));
    EXPECT_EQ(handed, 1);
}

TEST_F(ContactSourceFiles, FolderScansFindEveryContactFile)
{
    // The files are empty because only their names matter to the scan.
    Write(u"in/a.vcf"_s, "");
    Write(u"in/b.VCARD"_s, "");
    Write(u"in/sub/c.csv"_s, "");
    Write(u"in/notes.txt"_s, "");
    Write(u"in/~lock.csv"_s, "");
    const paths::TreeFiles found = contacts::ContactFilesInTree(Path(u"in"_s));
    QStringList names;
    for (const QString& file : found.files)
        names.append(QDir(Path(u"in"_s)).relativeFilePath(file));
    // The extension is matched in any case and subfolders are searched, while notes.txt and
    // ~lock.csv are left out.
    EXPECT_EQ(names, (QStringList{u"a.vcf"_s, u"b.VCARD"_s, u"sub/c.csv"_s}));
}

// A batch converts the rows it can read and reports the others, naming the
// file and the row.
TEST_F(ContactSourceFiles, ABatchConvertsTheGoodRowsAndReportsTheBadOnes)
{
    class Observer : public batch::BatchObserver {
    public:
        // Records each report as the file name, the contact number and the description.
        void ErrorReportAt(const QString& source, int contact, const QString&, const QString& description,
                           int) override
        {
            errors.append(u"%1 #%2: %3"_s.arg(QDir(source).dirName()).arg(contact).arg(description));
        }
        void SheetStarted(const QString&, const card::SheetContent& content) override { names.append(content.name); }
        void PlainMessage(const QString&) override {}
        QStringList errors;
        QStringList names;
    } observer;
    // Fields are split by semicolons. Row 3 opens a quote that never closes, yet Cid on the next
    // line is still read, as the names and outputs show.
    const QString csv = Write(u"team.csv"_s, "Name;Organization\nAnn;Acme\n\"Bob;Acme\nCid;Acme\n");
    batch::BatchOptions options;
    options.files = {csv};
    options.destination = output::Destination::IntoFolder(Folder(u"out"_s));
    batch::BatchConverter converter;
    const batch::BatchSummary summary = converter.Run(options, observer);
    EXPECT_EQ(observer.names, (QStringList{u"Ann"_s, u"Cid"_s}));
    // One bitmap is written for each contact kept, numbered after the file name.
    EXPECT_EQ(FilesIn(Path(u"out"_s)), (QStringList{u"team-1.bmp"_s, u"team-2.bmp"_s}));
    // The one row left out counts as one failure.
    EXPECT_EQ(summary.failed, 1);
    EXPECT_EQ(observer.errors,
              QStringList{u"team.csv #0: 1 row of %1 left out: row 3 (line 3) opens a quoted field that never "
                          "closes."_s.arg(csv)});
}

// Standard input is read as the options' format says.
TEST_F(ContactSourceFiles, StandardInputIsReadInTheFormatAskedFor)
{
    batch::BatchOptions options;
    options.standardInput = QByteArray("First Name,Last Name\nAnn,Lee\n");
    options.standardInputFormat = u"csv"_s;
    qsizetype read = 0;
    // The "First Name" column becomes the given name in the structured name.
    EXPECT_FALSE(batch::ReadEntry(options, u"-"_s, [&](contacts::ContactReading&& reading, qsizetype, qsizetype) {
        EXPECT_EQ(reading.contact.StructuredName().given, u"Ann"_s);
        ++read;
        return true;
    }));
    EXPECT_EQ(read, 1);
    // The same CSV bytes read as vCard hold no card, so the error names standard input instead of
    // a file.
    options.standardInputFormat = u"vcard"_s;
    const std::optional<report::Error> error =
        batch::ReadEntry(options, u"-"_s, [](contacts::ContactReading&&, qsizetype, qsizetype) { return true; });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Description(), u"No vCard found on standard input."_s);
}

}  // namespace
