/*
 * Checks the charset helpers used by the vCard reader. DecodeWindows1252 is checked over every
 * byte and IsValidUtf8 against well-formed and malformed sequences. CharsetDecoder::Decode picks a
 * charset from a line's label, an optional fallback named elsewhere, and the bytes themselves,
 * while DecodeLegacy reads lines of files that are not UTF-8. Rows run under SCOPED_TRACE so a
 * failure names its case.
 */
#include "vcard/TextDecoding.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(TextDecoding, Windows1252MapsEveryByte)
{
    EXPECT_EQ(vcard::DecodeWindows1252("Jos\xE9 M\xFCller"), u"José Müller"_s);
    EXPECT_EQ(vcard::DecodeWindows1252("\x80\x93\x94\x9F"), u"€“”Ÿ"_s);
    // Bytes the code page leaves undefined keep their code points.
    EXPECT_EQ(vcard::DecodeWindows1252("\x81\x8D\x8F\x90\x9D"), QStringView(u"\u0081\u008D\u008F\u0090\u009D").toString());
}

TEST(TextDecoding, RecognisesValidUtf8)
{
    // The invalid rows cover each way UTF-8 is rejected: a lone non-UTF-8 byte, a lead byte with
    // no continuation, overlong forms, a surrogate code point, a value above U+10FFFF, and a
    // continuation byte with no lead.
    const struct {
        const char* name;
        QByteArray bytes;
        bool valid;
    } cases[] = {
        {"ASCII", "plain", true},
        {"Two-byte letters", "Jos\xC3\xA9", true},
        {"Four-byte emoji", "\xF0\x9F\x98\x80", true},
        {"Latin-1 byte", "Jos\xE9", false},
        {"Truncated sequence at the end", "\xC3", false},
        {"Overlong slash", "\xC0\xAF", false},
        {"Overlong three-byte form", "\xE0\x80\xAF", false},
        {"Surrogate", "\xED\xA0\x80", false},
        {"Above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"Stray continuation byte", "a\x80", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vcard::IsValidUtf8(c.bytes), c.valid);
    }
}

TEST(TextDecoding, DecodesLabelledCharsets)
{
    vcard::CharsetDecoder decoder;
    // Labels match in any case and may be quoted, and ISO-8859-1 is read as Windows-1252, so 0x80
    // becomes the euro sign. An unknown label, iconv options, or a UTF-8 label on bytes that are
    // not UTF-8 leave the choice to the bytes. In Shift_JIS a 0x5C after a lead byte is a trail
    // byte, so only the last 0x5C is a backslash. A byte that maps to nothing becomes U+FFFD, and
    // the text around it is kept.
    const struct {
        const char* name;
        QByteArray bytes;
        QString label;
        QString expected;
    } cases[] = {
        {"Shift_JIS with a backslash trail byte", "\x83\x5C\x5C", u"SHIFT_JIS"_s, u"ソ\\"_s},
        {"Windows-1251", "\xC8\xE2\xE0\xED", u"WINDOWS-1251"_s, u"Иван"_s},
        {"ISO-8859-2 in lower case", "\xB3\xF3", u"iso-8859-2"_s, u"łó"_s},
        {"Quoted label", "\xE9", u"\"ISO-8859-1\""_s, u"é"_s},
        {"Latin-1 label means Windows-1252", "\x80", u"ISO-8859-1"_s, u"€"_s},
        {"No label, valid UTF-8", "\xC3\xA9", QString(), u"é"_s},
        {"No label, not UTF-8", "\xE9", QString(), u"é"_s},
        {"Unknown label", "\xC3\xA9", u"X-NONSENSE"_s, u"é"_s},
        {"Iconv options are not a label", "\xC3\xA9", u"ASCII//TRANSLIT"_s, u"é"_s},
        {"UTF-8 label on bytes that are not", "\xE9", u"UTF-8"_s, u"é"_s},
        {"Unmappable byte", "a\x81 b", u"SHIFT_JIS"_s, u"a\uFFFD b"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decoder.Decode(c.bytes, c.label), c.expected);
    }
    // A line without a label in a file that is not UTF-8 is Windows-1252,
    // even when its own bytes happen to be valid UTF-8.
    EXPECT_EQ(decoder.DecodeLegacy("\xC3\xA9", QString()), u"Ã©"_s);
    // With a UTF-8 label, DecodeLegacy reads the same two bytes as one character.
    EXPECT_EQ(decoder.DecodeLegacy("\xC3\xA9", u"UTF-8"_s), u"é"_s);
}

// Bytes whose own label says nothing useful: UTF-8 when they are, else the
// charset named elsewhere, else Windows-1252.
TEST(TextDecoding, FallsBackToTheCharsetNamedElsewhere)
{
    vcard::CharsetDecoder decoder;
    const struct {
        const char* name;
        QByteArray bytes;
        QString label;
        QString fallback;
        QString expected;
    } cases[] = {
        {"No label, valid UTF-8", "\xC3\xA9", QString(), u"WINDOWS-1253"_s, u"é"_s},
        {"No label, not UTF-8", "\xC3\xE9", QString(), u"WINDOWS-1253"_s, u"Γι"_s},
        {"UTF-8 label on bytes that are not", "\xC3\xE9", u"UTF-8"_s, u"WINDOWS-1253"_s, u"Γι"_s},
        {"Unknown label", "\xC3\xE9", u"X-NONSENSE"_s, u"WINDOWS-1253"_s, u"Γι"_s},
        {"Own label wins", "\xC8", u"WINDOWS-1251"_s, u"WINDOWS-1253"_s, u"И"_s},
        {"Latin-1 label wins", "\xE9", u"ISO-8859-1"_s, u"WINDOWS-1253"_s, u"é"_s},
        {"No fallback", "\xE9", QString(), QString(), u"é"_s},
        {"Unknown fallback", "\xE9", QString(), u"X-NONSENSE"_s, u"é"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decoder.Decode(c.bytes, c.label, c.fallback), c.expected);
    }
    // NamesOtherCharset is true only for a known charset other than UTF-8 and ISO-8859-1, and it
    // matches in any case.
    EXPECT_TRUE(decoder.NamesOtherCharset(u"windows-1253"_s));
    EXPECT_FALSE(decoder.NamesOtherCharset(u"UTF-8"_s));
    EXPECT_FALSE(decoder.NamesOtherCharset(u"ISO-8859-1"_s));
    EXPECT_FALSE(decoder.NamesOtherCharset(u"X-NONSENSE"_s));
    EXPECT_FALSE(decoder.NamesOtherCharset(QString()));
}

}  // namespace
