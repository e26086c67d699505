/*
 * Holds the process-wide message sink and the application title. Messages() falls back to a stderr
 * sink while none is installed. The title is read and written under a mutex, so any thread may use
 * it.
 */
#include "report/Messages.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cstdio>

namespace report {
namespace {

class StderrSink final : public MessageSink {
public:
    void ShowMessage(const QString& text, const QString& caption, MessageIcon) override
    {
        const QString title = caption.isEmpty() ? ApplicationTitle() : caption;
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
    bool AskYesNo(const QString& text, const QString& caption) override
    {
        ShowMessage(text, caption, MessageIcon::None);
        // With no user to ask, the default sink prints the question and answers No.
        return false;
    }
};

StderrSink g_stderrSink;
// Atomic so that a sink swap on one thread is seen whole by another. The pointer is not owned, so
// an installed sink must outlive its use.
std::atomic<MessageSink*> g_sink{nullptr};

QMutex g_titleMutex;
QString g_title = QStringLiteral("Quorlin");

}  // namespace

DetailedAnswer MessageSink::ShowDetailed(const DetailedMessage& message)
{
    ShowMessage(message.text, message.caption, message.icon);
    // An empty DetailedAnswer means OK: action -1, with the check box unchecked.
    return {};
}

MessageSink& Messages()
{
    MessageSink* sink = g_sink.load();
    return sink ? *sink : static_cast<MessageSink&>(g_stderrSink);
}

void SetMessageSink(MessageSink* sink)
{
    g_sink.store(sink);
}

QString ApplicationTitle()
{
    QMutexLocker lock(&g_titleMutex);
    return g_title;
}

void SetApplicationTitleText(const QString& title)
{
    QMutexLocker lock(&g_titleMutex);
    g_title = title;
}

void ShowPlainMessage(const QString& text)
{
    Messages().ShowMessage(text, QString(), MessageIcon::None);
}

bool AskYesNoQuestion(const QString& text)
{
    return Messages().AskYesNo(text, QString());
}

}  // namespace report
