#include "MessageBoxSink.h"

#include <QEvent>
#include <QMessageBox>
#include <QThread>

#include <memory>

namespace app {

void MessageBoxSink::SetParentWindow(QWidget* window)
{
    if (m_parent)
        m_parent->removeEventFilter(this);
    m_parent = window;
    if (window)
        window->installEventFilter(this);
}

bool MessageBoxSink::eventFilter(QObject* watched, QEvent* event)
{
    // The close event reaches this filter before the window's own handler,
    // which waits for the workers.
    if (watched == m_parent.data()) {
        if (event->type() == QEvent::Close)
            m_bridge.Shutdown();
        else if (event->type() == QEvent::Show)
            m_bridge.Reopen();
    }
    return QObject::eventFilter(watched, event);
}

void MessageBoxSink::ShowMessage(const QString& text, const QString& caption, report::MessageIcon icon)
{
    ShowBox(text, caption, icon, false);
}

bool MessageBoxSink::AskYesNo(const QString& text, const QString& caption)
{
    return ShowBox(text, caption, report::MessageIcon::None, true);
}

bool MessageBoxSink::ShowBox(const QString& text, const QString& caption, report::MessageIcon icon, bool question)
{
    if (QThread::currentThread() != thread()) {
        // The box may outlive this call: a caller released by the window's
        // closing returns while its box is still up, so the box must not
        // write into the caller's frame.
        auto answer = std::make_shared<bool>(false);
        m_bridge.CallAndWait([=, this] { *answer = ShowBox(text, caption, icon, question); });
        return *answer;
    }

    QMessageBox box(m_parent.data());
    box.setWindowTitle(caption.isEmpty() ? report::ApplicationTitle() : caption);
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    box.setIcon(icon == report::MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon);
    if (question) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    box.setWindowModality(Qt::ApplicationModal);
    // A box must not inherit the busy pointer of the window it covers.
    box.setCursor(Qt::ArrowCursor);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace app
