#pragma once

#include "report/Messages.h"

#include <QPointer>
#include <QWidget>

namespace app {

// The desktop program's message boxes: every report::Messages() box becomes
// a modal QMessageBox over the main window. Error reports are warnings
// titled "Application Error"; plain messages and questions carry the
// application title. Called from another thread, the box is shown on the
// user-interface thread and the caller waits for the answer, as if the
// program had one thread.
class MessageBoxSink final : public report::MessageSink {
public:
    MessageBoxSink() = default;

    // The window the boxes are centred on; may be null or go away.
    void SetParentWindow(QWidget* window) { m_parent = window; }

    void ShowMessage(const QString& text, const QString& caption, report::MessageIcon icon) override;
    bool AskYesNo(const QString& text, const QString& caption) override;

private:
    bool ShowBox(const QString& text, const QString& caption, report::MessageIcon icon, bool question);

    QPointer<QWidget> m_parent;
};

}  // namespace app
