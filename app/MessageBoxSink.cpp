#include "MessageBoxSink.h"

#include "ShownTexts.h"

#include "report/VisibleText.h"

#include <QCheckBox>
#include <QEvent>
#include <QEventLoop>
#include <QPushButton>
#include <QMessageBox>
#include <QThread>

#include <memory>

namespace app {
namespace {

// A text of a box as shown: in the user's language, and with whatever
// control characters the data brought (an escape, a right-to-left override
// in a file or contact name) written as visible escapes, as the
// command-line tool prints them.
QString Shown(const QString& text)
{
    return report::EscapeControls(ShownText(text), report::LineBreaks::Keep);
}

// What every box shares: title, plain text, icon; modeless, so that the
// window can still be closed under it.
void SetUpBox(QMessageBox& box, const QString& text, const QString& caption, report::MessageIcon icon)
{
    box.setWindowTitle(caption.isEmpty() ? report::ApplicationTitle()
                                         : report::EscapeControls(ShownText(caption)));
    box.setText(Shown(text));
    box.setTextFormat(Qt::PlainText);
    box.setIcon(icon == report::MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon);
    box.setWindowModality(Qt::NonModal);
    // A box must not inherit the busy pointer of the window it covers.
    box.setCursor(Qt::ArrowCursor);
}

}  // namespace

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
        if (event->type() == QEvent::Close) {
            m_bridge.Shutdown();
            for (const QPointer<QDialog>& box : std::as_const(m_detailedBoxes)) {
                if (box)
                    box->reject();
            }
        }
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
    SetUpBox(box, text, caption, icon);
    if (question) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    return box.exec() == QMessageBox::Yes;
}

report::DetailedAnswer MessageBoxSink::ShowDetailed(const report::DetailedMessage& message)
{
    if (QThread::currentThread() != thread()) {
        auto answer = std::make_shared<report::DetailedAnswer>();
        m_bridge.CallAndWait([=, this] { *answer = ShowDetailed(message); });
        return *answer;
    }
    // The main window has closed: nobody is there to answer.
    if (m_bridge.IsShutDown())
        return {};

    QMessageBox box(m_parent.data());
    SetUpBox(box, message.text, message.caption, message.icon);
    if (!message.informativeText.isEmpty())
        box.setInformativeText(Shown(message.informativeText));
    if (!message.detailedText.isEmpty())
        box.setDetailedText(Shown(message.detailedText));
    if (!message.checkBoxText.isEmpty())
        box.setCheckBox(new QCheckBox(message.checkBoxText, &box));
    QList<QAbstractButton*> actions;
    for (const QString& action : message.actions)
        actions.append(box.addButton(action, QMessageBox::ActionRole));
    box.addButton(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);

    QEventLoop loop;
    connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    m_detailedBoxes.append(&box);
    box.show();
    box.raise();
    box.activateWindow();
    loop.exec();
    m_detailedBoxes.removeAll(&box);

    report::DetailedAnswer answer;
    answer.action = static_cast<int>(actions.indexOf(box.clickedButton()));
    answer.checked = box.checkBox() && box.checkBox()->isChecked();
    return answer;
}

}  // namespace app
