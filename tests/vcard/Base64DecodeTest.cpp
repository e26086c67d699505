/*
 * Checks vcard::Base64Decode against tables of inputs: the bytes it decodes from valid text, the
 * number, source and description of the report::Error it throws for bad text, and a round trip
 * through QByteArray::toBase64 over every byte value. Each row runs under SCOPED_TRACE with its
 * name, so a failure names the row.
 */
#include "vcard/Base64.h"

#include "report/Error.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// expected is a QByteArray so a row can hold a zero byte. QByteArray("A\0", 2) keeps both bytes
// where a plain literal would stop at the zero.
struct DecodeCase {
    const char* name;
    QString input;
    QByteArray expected;
};

TEST(Base64Decode, DecodesValidText)
{
    // Four characters give three bytes. A group with two pads gives one byte and a group with one
    // pad gives two. "QQ=A" also has one pad in its group, so it yields two bytes, the second of
    // them zero.
    const DecodeCase cases[] = {
        {"Three bytes", u"QUJD"_s, "ABC"},
        {"Text", u"YWJj"_s, "abc"},
        {"Two pads give one byte", u"QQ=="_s, "A"},
        {"One pad gives two bytes", u"QUI="_s, "AB"},
        {"CR LF pair is ignored", u"QU\r\nJD"_s, "ABC"},
        {"Tab is ignored", u"QU\tJD"_s, "ABC"},
        {"Spaces are ignored", u" Q U J D "_s, "ABC"},
        {"Pad counts anywhere in a group", u"QQ=A"_s, QByteArray("A\0", 2)},
        {"Decoding goes on after a pad", u"QQ==QUJD"_s, "AABC"},
        {"Lower case is a different value", u"qujd"_s, "\xAA\xE8\xDD"},
        {"Empty text", QString(), QByteArray()},
        {"Only blanks", u" \t\r\n "_s, QByteArray()},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vcard::Base64Decode(c.input), c.expected);
    }
}

struct ErrorCase {
    const char* name;
    QString input;
    int number;
    const char* description;
};

TEST(Base64Decode, RaisesNumberedErrors)
{
    // A length that is not a multiple of four is error 1 and is checked before the characters, so
    // "QU-" is error 1 though it holds a hyphen. A bad character in text of full length is error
    // 2, and so is a line feed or carriage return that is not part of a CR LF pair.
    const ErrorCase cases[] = {
        {"Three characters", u"QUJ"_s, 1, "Bad Base64 string."},
        {"Hyphen in a group", u"QU-D"_s, 2, "Bad character In Base64 string."},
        {"Lone line feed", u"QU\nJDQUJ"_s, 2, "Bad character In Base64 string."},
        {"Lone carriage return", u"QU\rJDQUJ"_s, 2, "Bad character In Base64 string."},
        {"Blank between CR and LF keeps both", u"QUJD\r \nQU"_s, 2, "Bad character In Base64 string."},
        {"Non-ASCII letter", u"QUJé"_s, 2, "Bad character In Base64 string."},
        {"URL-safe alphabet", u"QU_D"_s, 2, "Bad character In Base64 string."},
        {"Length checked before characters", u"QU-"_s, 1, "Bad Base64 string."},
        {"Four pads", u"QUJD===="_s, report::kInvalidArgument, "Invalid procedure call or argument"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            vcard::Base64Decode(c.input);
            // ADD_FAILURE does not end the test, so the remaining rows still run.
            ADD_FAILURE() << "no error raised";
        } catch (const report::Error& error) {
            EXPECT_EQ(error.Number(), c.number);
            EXPECT_EQ(error.Source(), u"Base64Decode"_s);
            EXPECT_EQ(error.Description(), QString::fromLatin1(c.description));
        }
    }
}

TEST(Base64Decode, RoundTripsEveryByteValue)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    // 254, 255 and 256 bytes leave remainders of 2, 0 and 1 after division by three, so the
    // encoded text ends in one pad, no pad and two pads.
    for (int length : {254, 255, 256}) {
        SCOPED_TRACE(length);
        const QByteArray bytes = all.left(length);
        EXPECT_EQ(vcard::Base64Decode(QString::fromLatin1(bytes.toBase64())), bytes);
    }
}

}  // namespace
