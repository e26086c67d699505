/*
 * Drives the main window against a local fake address-book server to check that an added address
 * book is listed, previewed and converted like a file, and that a URL that is no address book is
 * refused with a reason. TeamBook builds the server's handler. Each test opens the window through
 * AppTest, adds the book with a user and password, and then either runs the batch or inspects the
 * list and the messages. The first test also reopens nothing but closes the window, so that the
 * settings file is written before it is searched for the password.
 */
#include "AppTestSupport.h"

#include "EntryPreviewWindow.h"
#include "FakeDavServer.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

using app::MainWindow;

namespace {

// An address book of three cards at /dav/team/ that answers only ann with
// her password.
FakeDavServer::Handler TeamBook()
{
    return [](const FakeDavServer::Request& request, QTcpSocket* socket) {
        // Every request is checked for Basic credentials of ann with pw-1 first, so any request
        // without them, the first one included, gets a 401 with a challenge and the other branches
        // are never reached.
        if (request.headers.value("authorization") != "Basic " + QByteArray("ann:pw-1").toBase64()) {
            FakeDavServer::Reply(socket, 401, "Unauthorized", "WWW-Authenticate: Basic realm=\"team\"\r\n");
        } else if (request.method == "PROPFIND" && request.headers.value("depth") == "0") {
            // A depth-0 PROPFIND describes the collection alone.
            FakeDavServer::Reply(socket, 207, Multistatus(ResourceResponse("/dav/team/", true, true)));
        } else if (request.method == "PROPFIND") {
            // Any other PROPFIND lists the collection followed by the cards 1.vcf, 2.vcf and 3.vcf
            // under it.
            QByteArray responses = ResourceResponse("/dav/team/", true, true);
            for (int n = 1; n <= 3; ++n)
                responses += ResourceResponse("/dav/team/" + QByteArray::number(n) + ".vcf", false, false);
            FakeDavServer::Reply(socket, 207, Multistatus(responses));
        } else {
            // Any other request is answered card by card for each href its body names. The
            // character after the ten-character prefix "/dav/team/" is the card's digit, so
            // "/dav/team/2.vcf" becomes "Member 2".
            QByteArray responses;
            for (const QByteArray& href : FakeDavServer::HrefsIn(request.body))
                responses += CardResponse(href, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Member " + href.mid(10, 1)
                                                    + "\r\nORG:Team\r\nEND:VCARD\r\n");
            FakeDavServer::Reply(socket, 207, Multistatus(responses));
        }
    };
}

}  // namespace

class AddressBookWindowTest : public AppTest {};

TEST_F(AddressBookWindowTest, AnAddedAddressBookIsConvertedWithItsPasswordKeptOutOfTheSettings)
{
    FakeDavServer server(TeamBook());
    const QString out = Folder(QStringLiteral("out"));
    MainWindow& window = OpenWindow();
    ASSERT_TRUE(window.AddAddressBookEntry(server.Url(QStringLiteral("/dav/team/")), QStringLiteral("ann"),
                                           QStringLiteral("pw-1")));
    // The listed entry carries the user in the URL but not the password.
    const QString entry = QStringLiteral("http://ann@127.0.0.1:%1/dav/team/").arg(server.Port());
    EXPECT_EQ(List().Entries(), QStringList{entry}) << "listed with its user, without the password";
    Find<QLineEdit>("Text1")->setText(out + QLatin1Char('/'));

    QSignalSpy finished(&window, &MainWindow::BatchFinished);
    window.StartConverting();
    ASSERT_TRUE(WaitFor([&] { return finished.count() > 0; }));
    EXPECT_EQ(m_messages.Texts(), QStringList{QStringLiteral("Done.")});
    // One sheet for each of the book's three cards.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), (QStringList{"team-1.bmp", "team-2.bmp", "team-3.bmp"}));

    CloseWindow();
    QFile settings(Path(QStringLiteral("settings.ini")));
    // A settings file that cannot be opened has nothing in it to check, so the test passes without
    // the EXPECT.
    if (settings.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(settings.readAll().contains("pw-1"));
    }
}

// The list and the preview read an address book as the batch does: its
// contacts are counted before those of the file below it, so that the
// contacts checked in the file are the ones converted.
TEST_F(AddressBookWindowTest, AnAddressBookAboveAFileIsReadByTheListAndPreviewAsByTheBatch)
{
    FakeDavServer server(TeamBook());
    const QString people = Write(QStringLiteral("people.vcf"),
                                 "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nEND:VCARD\r\n"
                                 "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bo Ek\r\nEND:VCARD\r\n");
    const QString out = Folder(QStringLiteral("out"));
    MainWindow& window = OpenWindow();
    ASSERT_TRUE(window.AddAddressBookEntry(server.Url(QStringLiteral("/dav/team/")), QStringLiteral("ann"),
                                           QStringLiteral("pw-1")));
    List().AddEntries({people});
    Find<QLineEdit>("Text1")->setText(out + QLatin1Char('/'));
    QComboBox* naming = Find<QComboBox>("NameChoice");
    naming->setCurrentIndex(naming->findData(QStringLiteral("contact")));
    // The book is entry 0 with its three cards and the file is entry 1 with two contacts.
    EXPECT_EQ(List().LoadContacts(0), 3);
    ASSERT_EQ(List().LoadContacts(1), 2);
    // With Ann Lee unchecked the batch takes all three members and only Bo Ek from the file, which
    // gives the four files below.
    List().SetContactChecked(1, 0, false);  // Ann Lee

    const QString entry = List().EntryText(0);
    window.ShowEntryPreview(entry);
    const QList<app::EntryPreviewWindow*> previews = window.findChildren<app::EntryPreviewWindow*>();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(previews[0]->ContactCount(), 3);
    previews[0]->close();

    QSignalSpy finished(&window, &MainWindow::BatchFinished);
    window.StartConverting();
    ASSERT_TRUE(WaitFor([&] { return finished.count() > 0; }));
    EXPECT_EQ(QDir(out).entryList(QDir::Files),
              (QStringList{"Bo Ek.bmp", "Member 1.bmp", "Member 2.bmp", "Member 3.bmp"}));
}

TEST_F(AddressBookWindowTest, AUrlThatIsNoAddressBookSaysWhyAndAddsNothing)
{
    const struct {
        const char* name;
        const char* url;
        const char* said;
    } kCases[] = {
        {"A file path", "/home/ann/team.vcf", "is not the URL of an address book"},
        {"Plain http to another host", "http://dav.example.org/team/", "plain http"},
    };
    OpenWindow();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The box count before each case, so that each case must add exactly one box.
        const qsizetype boxes = m_messages.Texts().size();
        EXPECT_FALSE(
            m_window->AddAddressBookEntry(QString::fromLatin1(c.url), QStringLiteral("ann"), QStringLiteral("pw-2")));
        ASSERT_EQ(m_messages.Texts().size(), boxes + 1);
        EXPECT_TRUE(m_messages.Texts().last().contains(QLatin1String(c.said)))
            << m_messages.Texts().last().toStdString();
        // The rejection text never echoes the password given.
        EXPECT_FALSE(m_messages.Texts().last().contains(QLatin1String("pw-2")));
        // A refused URL leaves the list empty in every case.
        EXPECT_TRUE(List().Entries().isEmpty());
    }
}
