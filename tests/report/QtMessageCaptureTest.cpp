#include "report/QtMessageCapture.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <thread>

namespace {

QStringList g_passedOn;

void Recording(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_passedOn.append(message);
}

// What a capture does not take reaches the handler that was in place.
TEST(QtMessageCapture, TakesThisThreadsWarningsInnermostFirstAndPassesTheRestOn)
{
    // The capture's handler forwards to whatever was installed before its
    // first use; record through a handler installed in between.
    const QtMessageHandler original = qInstallMessageHandler(Recording);
    {
        report::QtMessageCapture outer;
        qWarning("outer one");
        {
            report::QtMessageCapture inner;
            qWarning("inner");
            qCritical("inner critical");
            EXPECT_EQ(inner.Messages(), (QStringList{QStringLiteral("inner"), QStringLiteral("inner critical")}));
        }
        qWarning("outer two");
        qInfo("information passes");
        std::thread([] { qWarning("another thread"); }).join();
        EXPECT_EQ(outer.Messages(), (QStringList{QStringLiteral("outer one"), QStringLiteral("outer two")}));
    }
    qWarning("after");
    qInstallMessageHandler(original);
    EXPECT_EQ(g_passedOn, (QStringList{QStringLiteral("information passes"), QStringLiteral("another thread"),
                                       QStringLiteral("after")}));
}

}  // namespace
