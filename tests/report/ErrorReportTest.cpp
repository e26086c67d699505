/*
 * Tests the error report's text and report::Trap, which runs numbered statements one at a time and
 * reports each exception as a message instead of letting it end the sequence. FormatErrorReport
 * builds the text: description, place and line, then a support request. A Trap reports either
 * through message boxes, recorded here by RecordingMessages, or through a callback given to its
 * constructor. Its Test method runs a condition under the same rules.
 */
#include "report/Error.h"
#include "report/ErrorReport.h"

#include "RecordingMessages.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(ErrorReport, TextHasDescriptionPrefixLineAndSupportRequest)
{
    const QString text = report::FormatErrorReport(QStringLiteral("Bad Base64 string."),
                                                   QStringLiteral("in Quorlin2021/08/31.Form1.PushButton1_Click "), 124);
    EXPECT_EQ(text,
              QStringLiteral("Bad Base64 string.\n"
                             "in Quorlin2021/08/31.Form1.PushButton1_Click at line 124\n"
                             "\n"
                             "Please email screenshot of this message to support@quorlin.example"));
}

TEST(ErrorReport, TrapReportsFailingStatementAndGoesOn)
{
    RecordingMessages messages;
    report::Trap trap(QStringLiteral("in Test.Proc "));
    QList<int> ran;
    trap(100, [&] { ran << 100; });
    // Both a report::Error and a plain std::runtime_error are caught; the box text starts with the
    // exception's message either way.
    trap(102, [&] { throw report::Error(1, QStringLiteral("Base64Decode"), QStringLiteral("Bad Base64 string.")); });
    trap(104, [&] { throw std::runtime_error("boom"); });
    trap(106, [&] { ran << 106; });
    EXPECT_EQ(ran, (QList<int>{100, 106}));
    EXPECT_EQ(trap.Failures(), 2);
    ASSERT_EQ(messages.Boxes().size(), 2);
    EXPECT_EQ(messages.Boxes()[0].caption, QStringLiteral("Application Error"));
    EXPECT_EQ(messages.Boxes()[0].icon, report::MessageIcon::Warning);
    EXPECT_TRUE(messages.Boxes()[0].text.startsWith(QStringLiteral("Bad Base64 string.\nin Test.Proc at line 102\n")));
    EXPECT_TRUE(messages.Boxes()[1].text.startsWith(QStringLiteral("boom\nin Test.Proc at line 104\n")));
}

TEST(ErrorReport, FailingTestResumesInItsThenBranch)
{
    QList<int> lines;
    report::Trap trap(QStringLiteral("p "), [&](const QString&, const QString&, int line) { lines << line; });
    EXPECT_TRUE(trap.Test(138, []() -> bool { throw std::runtime_error("x"); }));
    EXPECT_FALSE(trap.Test(140, [] { return false; }));
    EXPECT_EQ(lines, (QList<int>{138}));
}
