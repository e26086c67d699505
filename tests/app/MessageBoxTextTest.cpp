// What the data puts into the desktop program's boxes reaches the user as
// text: control characters and bidirectional overrides from a file or
// contact name are shown as visible escapes, as the command-line tool
// prints them; the lines of a box stay lines.

#include "MessageBoxSink.h"

#include "report/ErrorReport.h"
#include "report/Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct Seen {
    QString title, text, informative, detailed;
};

// Answers the first visible box with OK, after noting what it shows.
class Answerer {
public:
    Answerer()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (!box || !box->isVisible())
                    continue;
                seen = {box->windowTitle(), box->text(), box->informativeText(), box->detailedText()};
                box->button(QMessageBox::Ok)->click();
                return;
            }
        });
        m_timer.start();
    }

    Seen seen;

private:
    QTimer m_timer;
};

TEST(MessageBoxText, ControlCharactersFromTheDataShowAsEscapes)
{
    app::MessageBoxSink sink;
    report::SetMessageSink(&sink);
    const QString file = QString::fromUtf16(u"/in/Evil\x1b]0;PWNED\x07\u202Efdp.vcf");
    const QString shownFile = QStringLiteral("/in/Evil\\x1B]0;PWNED\\x07\\u202Efdp.vcf");
    Answerer answerer;

    report::ShowErrorReport(QStringLiteral("Cannot read %1.").arg(file), QStringLiteral("in Form1 "), 124);
    EXPECT_TRUE(answerer.seen.text.startsWith(QStringLiteral("Cannot read %1.\nin Form1 at line 124\n\n").arg(shownFile)))
        << answerer.seen.text.toStdString();

    report::DetailedMessage message;
    message.text = QStringLiteral("Done.");
    message.caption = QStringLiteral("Run \x1b[2J");
    message.informativeText = QStringLiteral("The sheets were saved in %1\nSheets written: 1").arg(file);
    message.detailedText = QStringLiteral("%1, contact 1: warning: \x1b[31m").arg(file);
    report::Messages().ShowDetailed(message);
    EXPECT_EQ(answerer.seen.title, QStringLiteral("Run \\x1B[2J"));
    EXPECT_EQ(answerer.seen.informative, QStringLiteral("The sheets were saved in %1\nSheets written: 1").arg(shownFile));
    EXPECT_EQ(answerer.seen.detailed, QStringLiteral("%1, contact 1: warning: \\x1B[31m").arg(shownFile));

    report::SetMessageSink(nullptr);
}

}  // namespace
