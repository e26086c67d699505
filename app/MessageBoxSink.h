#pragma once

#include "GuiBridge.h"

#include "report/Messages.h"

#include <QObject>
#include <QPointer>
#include <QDialog>
#include <QList>
#include <QWidget>

namespace app {

// The desktop program's message boxes: every report::Messages() box becomes
// a modal QMessageBox over the main window. Error reports are warnings
// titled "Application Error"; plain messages and questions carry the
// application title.
//
// A box asked for on another thread is shown on the user-interface thread
// while the caller waits, as if the program had one thread. Once the main
// window is closing, such callers are released at once (a question answers
// No), so the window can wait for its workers without a deadlock.
//
// The engine's texts are shown in the user's language (ShownText); the
// window's own texts come translated already.
//
// Detailed boxes (error reports during a batch, the batch's summary) do not
// block the main window: a window blocked by a modal box never gets the
// window manager's close request, so the user could not close the program
// while a batch waits on a box. They are shown modeless, the caller waiting
// in a local event loop, and they close when the main window closes (the
// answer is then OK, unchecked).
//
// Create it on the user-interface thread.
class MessageBoxSink final : public QObject, public report::MessageSink {
    Q_OBJECT
public:
    MessageBoxSink() = default;

    // The window the boxes are centred on; its closing releases waiting
    // workers. May be null or go away.
    void SetParentWindow(QWidget* window);

    void ShowMessage(const QString& text, const QString& caption, report::MessageIcon icon) override;
    bool AskYesNo(const QString& text, const QString& caption) override;
    report::DetailedAnswer ShowDetailed(const report::DetailedMessage& message) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ShowBox(const QString& text, const QString& caption, report::MessageIcon icon, bool question);

    QPointer<QWidget> m_parent;
    QList<QPointer<QDialog>> m_detailedBoxes;  // detailed boxes up now
    GuiBridge m_bridge{this};
};

}  // namespace app
