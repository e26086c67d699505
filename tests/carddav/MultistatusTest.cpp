/*
 * Tests the streaming multistatus parser by feeding it documents in pieces, with a handler that
 * collects each DavResponse it is given. Parse drives one parser the way a network reply would. It
 * calls AddData once per piece until a call returns false, then calls Finish only if every piece
 * was taken, then reads ErrorString. The tests check four things: the result does not depend on
 * where the pieces split, a broken or foreign document fails with a message saying why, a handler
 * returning false stops the parser, and one oversized token fails a document under a set limit.
 */
#include "carddav/Multistatus.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using carddav::DavResponse;
using carddav::MultistatusParser;

// What one Parse run gives: the responses the handler received in order, whether every AddData
// call succeeded, whether Finish succeeded, and the parser's error text.
struct Parsed {
    std::vector<DavResponse> responses;
    // Starts true so the loop in Parse runs at all; an empty document leaves it true, so the run
    // still reaches Finish, which reports the emptiness.
    bool added = true;
    bool finished = false;
    QString error;
};

// Feeds `document` in pieces of `piece` bytes, as a network reply arrives.
Parsed Parse(const QByteArray& document, qsizetype piece)
{
    Parsed parsed;
    // Moves each response into the list and returns true so parsing goes on; a false return would
    // stop the parser, as StopsWhenTheHandlerSaysSo shows.
    MultistatusParser parser([&](DavResponse&& response) {
        parsed.responses.push_back(std::move(response));
        return true;
    });
    // Stops at the first piece AddData refuses, so a failed or stopped parser is never offered
    // later pieces. For example, 10 bytes in pieces of 7 give mid(0, 7) and then mid(7, 7); the
    // second holds only 3 bytes because mid clips at the end.
    for (qsizetype at = 0; at < document.size() && parsed.added; at += piece)
        parsed.added = parser.AddData(document.mid(at, piece));
    // Finish runs only when all the data was taken. It is what reports a document that simply ends
    // early, such as one cut after its first response, where every AddData call succeeded.
    parsed.finished = parsed.added && parser.Finish();
    // Read on success too, so a failing assertion can print it.
    parsed.error = parser.ErrorString();
    return parsed;
}

// Radicale's discovery answer, with its own prefixes and a property the
// server does not have (404 propstat).
const QByteArray kPrincipalReply =
    "<?xml version='1.0' encoding='utf-8'?>\n"
    "<multistatus xmlns=\"DAV:\" xmlns:CR=\"urn:ietf:params:xml:ns:carddav\"><response><href>/alice/</href>"
    "<propstat><prop><current-user-principal><href>/alice/</href></current-user-principal>"
    "<CR:addressbook-home-set><href>/alice/</href></CR:addressbook-home-set><resourcetype><principal /><collection />"
    "</resourcetype></prop><status>HTTP/1.1 200 OK</status></propstat>"
    "<propstat><prop><displayname /><CR:addressbook /></prop><status>HTTP/1.1 404 Not Found</status></propstat>"
    "</response></multistatus>";

// The response data uses prefixed names, entities, a percent-escaped href, a bare 404 response,
// and CDATA split around a character reference. The expected address data shows the entities and
// the reference decoded, the CDATA pieces joined, the href left escaped, and each CR LF turned
// into LF.
const QByteArray kCards =
    "<?xml version=\"1.0\"?>\n<d:multistatus xmlns:d=\"DAV:\" xmlns:card=\"urn:ietf:params:xml:ns:carddav\">"
    "<d:response><d:href>/book/a%20b.vcf</d:href><d:propstat><d:prop><card:address-data>BEGIN:VCARD\r\n"
    "FN:Ann &amp; Bo &lt;x&gt;\r\nEND:VCARD\r\n</card:address-data></d:prop><d:status>HTTP/1.1 200 OK</d:status>"
    "</d:propstat></d:response>"
    // A card deleted between listing and fetching.
    "<d:response><d:href>/book/gone.vcf</d:href><d:status>HTTP/1.1 404 Not Found</d:status></d:response>"
    // CDATA around a character reference.
    "<d:response><d:href>/book/c.vcf</d:href><d:propstat><d:prop><card:address-data><![CDATA[BEGIN:VCARD\n"
    "FN:]]>Zo&#235;<![CDATA[\nEND:VCARD]]></card:address-data></d:prop><d:status>HTTP/1.1 200 "
    "OK</d:status></d:propstat>"
    "</d:response></d:multistatus>";

TEST(MultistatusParser, ReadsTheSameResponsesWhateverPiecesTheBytesArriveIn)
{
    // Piece sizes from 1 byte up to more than a whole document, so every tag, entity and CDATA
    // boundary is split somewhere in one of the runs.
    for (const qsizetype piece : {1, 7, 64, 100000}) {
        SCOPED_TRACE(piece);
        const Parsed principal = Parse(kPrincipalReply, piece);
        ASSERT_TRUE(principal.finished) << principal.error.toStdString();
        ASSERT_EQ(principal.responses.size(), 1u);
        const DavResponse& account = principal.responses[0];
        EXPECT_EQ(account.href, QStringLiteral("/alice/"));
        EXPECT_EQ(account.principal, QStringLiteral("/alice/"));
        EXPECT_EQ(account.homeSets, QStringList{QStringLiteral("/alice/")});
        EXPECT_TRUE(account.isCollection);
        EXPECT_FALSE(account.isAddressBook) << "named in a 404 propstat: a property the resource lacks";

        const Parsed cards = Parse(kCards, piece);
        ASSERT_TRUE(cards.finished) << cards.error.toStdString();
        // Three responses, including the one without a propstat: a response with no address data
        // is still handed on, carrying its own status.
        ASSERT_EQ(cards.responses.size(), 3u);
        EXPECT_EQ(cards.responses[0].href, QStringLiteral("/book/a%20b.vcf"));
        EXPECT_TRUE(cards.responses[0].hasAddressData);
        EXPECT_EQ(cards.responses[0].addressData, QStringLiteral("BEGIN:VCARD\nFN:Ann & Bo <x>\nEND:VCARD\n"));
        EXPECT_EQ(cards.responses[1].status, 404);
        EXPECT_FALSE(cards.responses[1].hasAddressData);
        EXPECT_EQ(cards.responses[2].addressData, QStringLiteral("BEGIN:VCARD\nFN:Zoë\nEND:VCARD"));
    }
}

TEST(MultistatusParser, SaysWhatIsWrongWithADocumentThatIsNoCompleteMultistatus)
{
    const struct {
        const char* name;
        QByteArray document;
        const char* said;
        size_t responsesBefore;
    } kCases[] = {
        {"A reply cut after its first response", kCards.left(kCards.indexOf("<d:response><d:href>/book/gone")),
         "ends before", 1},
        {"An HTML page", "<html><body>Welcome</body></html>", "not a DAV: multistatus", 0},
        {"A multistatus of another namespace", "<multistatus><response/></multistatus>", "not a DAV: multistatus", 0},
        {"Tags that do not nest", "<multistatus xmlns=\"DAV:\"><response><href>/a</response></multistatus>", "line 1",
         0},
        {"No bytes at all", "", "empty", 0},
        {"Text that is no XML", "Internal error\n", "line", 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Pieces of 5 bytes, so each error must be found however the text is split.
        // responsesBefore counts the responses handed on before the failure; a truncated reply
        // still delivers the one complete response it held.
        const Parsed parsed = Parse(c.document, 5);
        EXPECT_FALSE(parsed.finished);
        EXPECT_TRUE(parsed.error.contains(QLatin1String(c.said))) << parsed.error.toStdString();
        EXPECT_EQ(parsed.responses.size(), c.responsesBefore);
    }
}

TEST(MultistatusParser, StopsWhenTheHandlerSaysSo)
{
    int seen = 0;
    // The expression ++seen < 2 is true for the first response and false for the second, so the
    // parser stops after handing on two of the three.
    MultistatusParser parser([&](DavResponse&&) { return ++seen < 2; });
    // AddData returns false on a stop just as on a failure; Stopped and Failed tell the two apart.
    EXPECT_FALSE(parser.AddData(kCards));
    EXPECT_TRUE(parser.Stopped());
    EXPECT_FALSE(parser.Failed());
    EXPECT_EQ(seen, 2);
    EXPECT_FALSE(parser.AddData("more")) << "nothing is read after a stop";
}

TEST(MultistatusParser, StatusCodesOfStatusLines)
{
    // The code is the number after the protocol word, with surrounding white space ignored. A line
    // with no number there gives 0.
    EXPECT_EQ(carddav::StatusCodeOf(u"HTTP/1.1 200 OK"), 200);
    EXPECT_EQ(carddav::StatusCodeOf(u"  HTTP/1.1 404 Not Found \n"), 404);
    EXPECT_EQ(carddav::StatusCodeOf(u"HTTP/1.1"), 0);
    EXPECT_EQ(carddav::StatusCodeOf(u"HTTP/1.1 OK"), 0);
}

// No single token of a reply (an element's name, an attribute value, a
// comment, text in an element the parser does not keep) is held past the
// limit: a server that sends one of gigabytes fails the reply instead of
// filling the memory. Here with a limit of 1 MB and tokens of 3 MB.
TEST(MultistatusParser, ATokenLongerThanTheLimitFailsTheDocument)
{
    // 3 MB of one letter, three times the 1 MB limit passed to the parser below.
    const QByteArray huge(3 * 1024 * 1024, 'a');
    const QByteArray open = "<?xml version=\"1.0\"?>\n<D:multistatus xmlns:D=\"DAV:\"><D:response>";
    const struct {
        const char* what;
        QByteArray document;
        const char* said;
    } rows[] = {
        {"an attribute value", open + "<D:href x=\"" + huge + "\">/a</D:href>", "longer than 1048576 bytes"},
        {"a comment", open + "<!--" + huge + "-->", "longer than 1048576 bytes"},
        {"text in an unknown element", open + "<X:other xmlns:X=\"urn:x\">" + huge + "</X:other>",
         "longer than 1048576 bytes"},
        // Qt's reader refuses a name of thousands of characters itself.
        {"an element name", open + "<D:" + huge + ">", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The second argument is the token limit in bytes: 1024 * 1024 = 1048576, the number the
        // expected message names.
        MultistatusParser parser([](DavResponse&&) { return true; }, 1024 * 1024);
        bool added = true;
        // Pieces of 64 KB, so no single AddData call holds a whole token. The limit is only
        // crossed after about 16 pieces of the same token have accumulated.
        for (qsizetype at = 0; at < row.document.size() && added; at += 64 * 1024)
            added = parser.AddData(row.document.mid(at, 64 * 1024));
        // The element-name row expects an empty text, which every message contains, so for that
        // row only the failure itself is checked.
        EXPECT_FALSE(added);
        EXPECT_TRUE(parser.ErrorString().contains(QLatin1String(row.said)))
            << parser.ErrorString().toStdString();
    }
}

}  // namespace
