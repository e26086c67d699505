// Choosing contacts in the desktop program: entries expand to their
// contacts, check boxes choose them, the filter field narrows what is shown,
// and converting, printing and the preview take only the checked ones.

#include "AppTestSupport.h"

#include "BatchRunner.h"
#include "EntryPreviewWindow.h"

#include "page/Stock.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidgetItem>

using app::MainWindow;
using namespace Qt::StringLiterals;

namespace {

QByteArray PhotoCard(const QByteArray& name, const QByteArray& org, const QByteArray& email)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\nORG:" + org + "\r\nEMAIL:" + email
           + "\r\nPHOTO;ENCODING=b;TYPE=PNG:" + png.toBase64() + "\r\nEND:VCARD\r\n";
}

QByteArray Card(const QByteArray& name, const QByteArray& org = "Acme")
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\nORG:" + org + "\r\nEND:VCARD\r\n";
}

}  // namespace

class ContactChoiceTest : public AppTest {
protected:
    // Expands entry `entry` as the user does (Right on the current entry)
    // and waits until its contacts are read.
    void Expand(int entry)
    {
        StartExpanding(entry);
        ASSERT_TRUE(WaitFor([&] { return List().ContactCount(entry) >= 0; }));
    }
    void StartExpanding(int entry)
    {
        List().setFocus();
        List().setCurrentItem(List().topLevelItem(entry));
        QTest::keyClick(&List(), Qt::Key_Right);
    }
    // Drags the first entry onto the second with the mouse, as the user
    // reorders entries.
    void DragFirstEntryOntoSecond()
    {
        const QPoint from = List().visualItemRect(List().topLevelItem(0)).center();
        const QPoint to = List().visualItemRect(List().topLevelItem(1)).center();
        QTest::mousePress(List().viewport(), Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, to, List().viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(List().viewport(), &move);
        QTest::mouseRelease(List().viewport(), Qt::LeftButton, {}, to);
    }
    // Space on the `contact`th contact of entry `entry`.
    void Toggle(int entry, int contact)
    {
        List().setFocus();
        List().setCurrentItem(List().topLevelItem(entry)->child(contact));
        QTest::keyClick(&List(), Qt::Key_Space);
    }
    void RunBatch(MainWindow& window)
    {
        QSignalSpy finished(&window, &MainWindow::BatchFinished);
        QTest::mouseClick(Find<QPushButton>("PushButton1"), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return finished.count() > 0; }));
    }
};

TEST_F(ContactChoiceTest, AnEntryExpandsToItsContactsAllChecked)
{
    const QString team = Write(u"team.vcf"_s, PhotoCard("Ann Lee", "Acme", "ann@acme.example") + Card("Bo Ek")
                                                  + Card("Cid Ray", "Beta"));
    const QString csv = Write(u"people.csv"_s, "Name;Organization;Email\nDee Fox;Gamma;dee@gamma.example\n"
                                               "Eve Ng;Gamma;eve@gamma.example\n");
    const QString single = Write(u"single.vcf"_s, Card("Fay Lo"));
    OpenWindow();
    SetEntries({team, csv, single});
    EXPECT_EQ(List().ContactCount(0), -1) << "nothing is read before it is asked for";

    Expand(0);
    QTreeWidgetItem* entry = List().topLevelItem(0);
    EXPECT_TRUE(entry->isExpanded());
    ASSERT_EQ(entry->childCount(), 3);
    EXPECT_EQ(entry->child(0)->text(0), u"Ann Lee  \u00B7  Acme  \u00B7  ann@acme.example"_s);
    EXPECT_EQ(entry->child(1)->text(0), u"Bo Ek  \u00B7  Acme"_s);
    // The photo as a small icon; an empty one keeps the others in line.
    const QImage photo = entry->child(0)->icon(0).pixmap(16, 16).toImage();
    const QImage none = entry->child(1)->icon(0).pixmap(16, 16).toImage();
    ASSERT_FALSE(photo.isNull());
    EXPECT_EQ(photo.pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(none.pixelColor(8, 8).alpha(), 0);
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(entry->child(j)->checkState(0), Qt::Checked) << j;

    Expand(1);
    ASSERT_EQ(List().topLevelItem(1)->childCount(), 2);
    EXPECT_EQ(List().topLevelItem(1)->child(1)->text(0), u"Eve Ng  \u00B7  Gamma  \u00B7  eve@gamma.example"_s);

    Expand(2);
    EXPECT_EQ(List().ContactCount(2), 1);
    EXPECT_EQ(List().topLevelItem(2)->childCount(), 0) << "a file of one contact shows none";
    EXPECT_EQ(List().Entries(), (QStringList{team, csv, single})) << "the entries stay paths";

    // A double-click or Delete on a contact removes nothing.
    List().setCurrentItem(entry->child(1));
    QTest::keyClick(&List(), Qt::Key_Delete);
    EXPECT_EQ(List().Count(), 3);
    EXPECT_EQ(entry->childCount(), 3);
}

// A file's contacts are read off the window's thread, so a large file does
// not hold the window: they appear once read. Asking for them meanwhile
// (converting, the preview) waits for that reading; an entry removed or
// moved while it is read gets nothing of it, and its neighbours nothing
// wrong.
TEST_F(ContactChoiceTest, ContactsAreReadWithoutHoldingTheWindow)
{
    const QString team = Write(u"team.vcf"_s, Card("Ann Lee") + Card("Bo Ek") + Card("Cid Ray"));
    const QString pair = Write(u"pair.vcf"_s, Card("Dee Fox") + Card("Eve Ng"));
    OpenWindow();
    SetEntries({team, pair, team});

    StartExpanding(0);
    EXPECT_EQ(List().ContactCount(0), -1) << "not read on the window's thread";
    EXPECT_EQ(List().topLevelItem(0)->childCount(), 0);
    ASSERT_TRUE(WaitFor([&] { return List().topLevelItem(0)->childCount() == 3; }));
    EXPECT_EQ(List().ContactCount(0), 3);

    StartExpanding(1);
    EXPECT_EQ(List().CheckedContactsOf(1), (QList<int>{0, 1})) << "waits for the reading under way";
    EXPECT_EQ(List().topLevelItem(1)->childCount(), 2);

    // Entry 2 is read while it is removed: nothing arrives anywhere.
    StartExpanding(2);
    QTest::keyClick(&List(), Qt::Key_Delete);
    ASSERT_EQ(List().Count(), 2);
    QTest::qWait(200);
    EXPECT_EQ(List().topLevelItem(0)->childCount(), 3);
    EXPECT_EQ(List().topLevelItem(1)->childCount(), 2);

    // Clearing the list while an entry is read.
    List().AddEntries({team});
    StartExpanding(2);
    ASSERT_TRUE(List().ClearEntries());
    List().AddEntries({pair, team});
    QTest::qWait(200);
    EXPECT_EQ(List().ContactCount(0), -1);
    EXPECT_EQ(List().topLevelItem(0)->childCount(), 0);

    // Moving an entry while it is read: its contacts follow its path.
    StartExpanding(0);
    DragFirstEntryOntoSecond();
    ASSERT_EQ(List().Entries(), (QStringList{team, pair}));
    ASSERT_TRUE(WaitFor([&] { return List().ContactCount(1) >= 0; }));
    EXPECT_EQ(List().ContactCount(1), 2);
    EXPECT_EQ(List().topLevelItem(1)->child(1)->text(0), u"Eve Ng  \u00B7  Acme"_s);
    EXPECT_EQ(List().ContactCount(0), -1);
}

TEST_F(ContactChoiceTest, SpaceTogglesTheCurrentContactAndPreviewsAnEntry)
{
    const QString team = Write(u"team.vcf"_s, Card("Ann Lee") + Card("Bo Ek"));
    OpenWindow();
    SetEntries({team});
    Expand(0);
    Toggle(0, 1);
    EXPECT_FALSE(List().IsContactChecked(0, 1));
    EXPECT_TRUE(List().IsContactChecked(0, 0));
    EXPECT_TRUE(List().HasUncheckedContacts());
    Toggle(0, 1);
    EXPECT_TRUE(List().IsContactChecked(0, 1));

    QSignalSpy previews(&List(), &app::FileListView::PreviewRequested);
    List().setCurrentItem(List().topLevelItem(0));
    QTest::keyClick(&List(), Qt::Key_Space);
    ASSERT_EQ(previews.count(), 1);
    EXPECT_EQ(previews[0][0].toString(), team);
}

TEST_F(ContactChoiceTest, TheFilterShowsMatchingContactsIgnoringCaseAndAccents)
{
    const QString team = Write(u"team.vcf"_s, Card("Ann Ångström", "Acme") + Card("Bo Ek", "Beta"));
    const QString other = Write(u"other.csv"_s, "Name,Org\nCid Ray,Gamma\nDee Fox,Delta\n");
    const QString single = Write(u"single.vcf"_s, Card("Eve Angstrom", "Epsilon"));
    OpenWindow();
    SetEntries({team, other, single});
    Expand(0);
    Toggle(0, 1);  // unchecked, then hidden: it stays unchecked

    QLineEdit* filter = Find<QLineEdit>("ContactFilter");
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->isVisible());
    EXPECT_LT(filter->geometry().bottom(), List().viewport()->geometry().top()) << "above the entries";
    QTest::keyClicks(filter, u"ANGSTROM"_s);
    ASSERT_TRUE(WaitFor([&] { return List().ContactCount(1) >= 0 && List().ContactCount(2) >= 0; }));
    QTreeWidgetItem* first = List().topLevelItem(0);
    EXPECT_FALSE(first->isHidden());
    EXPECT_FALSE(first->child(0)->isHidden());
    EXPECT_TRUE(first->child(1)->isHidden());
    EXPECT_TRUE(List().topLevelItem(1)->isHidden()) << "read for the filter, nothing matches";
    EXPECT_EQ(List().ContactCount(1), 2);
    EXPECT_FALSE(List().topLevelItem(2)->isHidden()) << "its one contact matches";
    // The status line says that the filter only shows.
    EXPECT_TRUE(m_window->ProgressText().contains(u"converts every checked contact"_s))
        << m_window->ProgressText().toStdString();

    filter->clear();
    EXPECT_FALSE(m_window->ProgressText().contains(u"converts every checked contact"_s));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(List().topLevelItem(i)->isHidden()) << i;
    EXPECT_FALSE(first->child(1)->isHidden());
    EXPECT_FALSE(List().IsContactChecked(0, 1));
    EXPECT_EQ(List().Entries(), (QStringList{team, other, single}));
}

// Converting takes the checked contacts of every entry, counted across the
// list as the batch counts them (the entry before the one with a choice was
// never expanded); "Name files after: contact name" names the results; the
// summary counts the chosen contacts.
TEST_F(ContactChoiceTest, ConvertingTakesOnlyTheCheckedContacts)
{
    const QString first = Write(u"in/first.vcf"_s, Card("Ann Lee") + Card("Bo Ek"));
    const QString team = Write(u"in/team.csv"_s, "Name,Org\nCid Ray,Acme\nDee Fox,Acme\nEve Ng,Acme\n");
    const QString last = Write(u"in/last.vcf"_s, Card("Fay Lo") + Card("Gil Ma"));
    const QString out = Folder(u"out"_s);
    MainWindow& window = OpenWindow();
    SetEntries({first, team, last});
    Find<QLineEdit>("Text1")->setText(out + u'/');
    QComboBox* naming = Find<QComboBox>("NameChoice");
    ASSERT_TRUE(naming);
    naming->setCurrentIndex(naming->findData(u"contact"_s));
    Expand(1);
    Toggle(1, 1);  // Dee Fox

    RunBatch(window);
    EXPECT_EQ(FilesIn(out), (QStringList{u"Ann Lee.bmp"_s, u"Bo Ek.bmp"_s, u"Cid Ray.bmp"_s, u"Eve Ng.bmp"_s,
                                         u"Fay Lo.bmp"_s, u"Gil Ma.bmp"_s}));
    ASSERT_FALSE(m_messages.Boxes().isEmpty());
    const report::DetailedMessage& done = m_messages.Boxes().last().detailed;
    EXPECT_TRUE(done.informativeText.contains(u"Contacts chosen: 6 of 7"_s)) << done.informativeText.toStdString();
    EXPECT_EQ(Store().Read(QString::fromLatin1(settings::kNameFilesAfter.name), QString()), u"contact"_s);

    // Nothing checked: said, and nothing converted.
    m_messages.Clear();
    naming->setCurrentIndex(naming->findData(u"file"_s));
    SetEntries({team});
    Expand(0);
    for (int j = 0; j < 3; ++j)
        Toggle(0, j);
    window.StartConverting();
    EXPECT_FALSE(window.IsConverting());
    EXPECT_EQ(m_messages.Texts(), QStringList{u"No contact is checked in the list."_s});
}

TEST_F(ContactChoiceTest, ThePreviewOffersTheCheckedContacts)
{
    const QString team = Write(u"team.csv"_s, "Name\nAnn Lee\nBo Ek\nCid Ray\n");
    MainWindow& window = OpenWindow();
    SetEntries({team});
    Expand(0);
    Toggle(0, 0);
    window.ShowEntryPreview(team, 2);
    const QList<app::EntryPreviewWindow*> previews = window.findChildren<app::EntryPreviewWindow*>();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(previews[0]->ContactCount(), 2);
    EXPECT_EQ(previews[0]->CurrentNumber(), 2) << "the contact asked for, by its number in the file";
    previews[0]->close();
}

// Reordering moves an entry with its contacts and their checks.
TEST_F(ContactChoiceTest, ReorderingMovesEntriesWithTheirContacts)
{
    const QString a = Write(u"a.vcf"_s, Card("Ann Lee") + Card("Bo Ek"));
    const QString b = Write(u"b.vcf"_s, Card("Cid Ray"));
    OpenWindow();
    SetEntries({a, b});
    Expand(0);
    Toggle(0, 0);
    List().collapseItem(List().topLevelItem(0));
    List().setCurrentItem(List().topLevelItem(0));
    DragFirstEntryOntoSecond();
    EXPECT_EQ(List().Entries(), (QStringList{b, a}));
    EXPECT_EQ(List().topLevelItem(0)->childCount(), 0);
    ASSERT_EQ(List().topLevelItem(1)->childCount(), 2);
    EXPECT_FALSE(List().IsContactChecked(1, 0));
    EXPECT_TRUE(List().IsContactChecked(1, 1));
}

// Printing and the count of a stopped run's sheets take the checked
// contacts too.
TEST_F(ContactChoiceTest, PrintingAndThePlannedSheetsTakeTheCheckedContacts)
{
    const QString first = Write(u"first.vcf"_s, Card("Ann Lee") + Card("Bo Ek"));
    const QString team = Write(u"team.csv"_s, "Name\nCid Ray\nDee Fox\nEve Ng\n");
    OpenWindow();
    SetEntries({first, team});
    Expand(1);
    Toggle(1, 0);
    Toggle(1, 2);
    qsizetype chosen = -1;
    qsizetype total = -1;
    const batch::ContactFilter filter = List().ChosenContacts(&chosen, &total);
    EXPECT_EQ(chosen, 3);
    EXPECT_EQ(total, 5);

    batch::BatchOptions options;
    options.files = List().Entries();
    options.filter = filter;
    EXPECT_EQ(app::PlannedSheets(options), 3);

    const page::Stock& stock = page::DefaultStock();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path(u"chosen.pdf"_s));
    app::PreparePrinter(printer, stock);
    const app::PrintResult result = app::PrintCards(printer, options.files, stock, page::PageStyle{}, filter);
    EXPECT_EQ(result.pages, 3);
    EXPECT_TRUE(result.problems.isEmpty()) << result.problems.join(u'|').toStdString();
}
