#include "MessageBoxSink.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

namespace app {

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
    QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread()) {
        bool answer = false;
        QMetaObject::invokeMethod(
            application, [&] { answer = ShowBox(text, caption, icon, question); }, Qt::BlockingQueuedConnection);
        return answer;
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
