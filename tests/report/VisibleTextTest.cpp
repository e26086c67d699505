#include "report/VisibleText.h"

#include <gtest/gtest.h>

namespace report {
namespace {

// The text of a UTF-16 literal, NULs and lone surrogates included.
template <size_t N>
QString Utf16(const char16_t (&text)[N])
{
    // N counts the literal's closing NUL, so N - 1 keeps every embedded NUL but drops the
    // terminator.
    return QString::fromUtf16(text, N - 1);
}

TEST(VisibleText, EscapesWhatATerminalOrABoxWouldObeyAndKeepsText)
{
    const struct {
        const char* name;
        QString text;
        const char* escaped;
    } cases[] = {
        {"plain text and a backslash", QStringLiteral("Ann Lee \\ Co"), "Ann Lee \\ Co"},
        {"a title and a clear screen (ESC, BEL)", QStringLiteral("Evil\x1b]0;PWNED\x07\x1b[2J"),
         "Evil\\x1B]0;PWNED\\x07\\x1B[2J"},
        {"NUL, tab, carriage return and line feed", Utf16(u"a\0b\tc\rd\ne"), "a\\x00b\\x09c\\x0Dd\\x0Ae"},
        {"DEL and a C1 control sequence introducer", Utf16(u"a\x7F\x9B" "2J"), "a\\x7F\\x9B2J"},
        {"a right-to-left override", Utf16(u"evil\u202Egpj.exe"), "evil\\u202Egpj.exe"},
        {"isolates", Utf16(u"\u2066x\u2069 \u2067y\u2068"), "\\u2066x\\u2069 \\u2067y\\u2068"},
        {"line and paragraph separators", Utf16(u"a\u2028b\u2029"), "a\\u2028b\\u2029"},
        {"marks stay: they are text of right-to-left names",
         Utf16(u"\u05E9\u05DC\u05D5\u05DD \u200E+972\u200F"), "\u05E9\u05DC\u05D5\u05DD \u200E+972\u200F"},
        {"a lone surrogate, beside a whole pair", Utf16(u"\U0001F600\xD800" "x"), "\U0001F600\\uD800x"},
        {"C1 letters are not controls", Utf16(u"Z\u00FCrich \u00A0"), "Z\u00FCrich \u00A0"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const QString expected = QString::fromUtf8(test.escaped);
        EXPECT_EQ(EscapeControls(test.text), expected);
        // Holding controls is defined as exactly the case where escaping changes the text, so the
        // table needs no second column.
        EXPECT_EQ(HoldsControlCharacters(test.text), expected != test.text);
    }
}

// A message box shows its lines; every other control stays visible there.
TEST(VisibleText, BoxesKeepTheirLineBreaksOnly)
{
    // With LineBreaks::Keep only the line feed survives; the trailing carriage return and the ESC
    // are still escaped.
    EXPECT_EQ(EscapeControls(u"Cannot read \x1b[31mx.vcf\nin Form1 at line 3\r", LineBreaks::Keep),
              QStringLiteral("Cannot read \\x1B[31mx.vcf\nin Form1 at line 3\\x0D"));
}

TEST(VisibleText, WithoutControlsLeavesOneLineOfText)
{
    // ESC is dropped while the text after it stays; BEL between two words leaves a single space;
    // the trailing NULs and line feed leave nothing.
    EXPECT_EQ(WithoutControls(Utf16(u"\x1b]0;Ann\aLee\0\0\n")), QStringLiteral("]0;Ann Lee"));
    EXPECT_EQ(WithoutControls(Utf16(u"\u202EAnn\u202C")), QStringLiteral("Ann"));
    EXPECT_EQ(WithoutControls(u"Ann Lee"), QStringLiteral("Ann Lee"));
}

}  // namespace
}  // namespace report
