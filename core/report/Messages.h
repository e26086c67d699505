#pragma once

#include <QString>
#include <QStringList>

namespace report {

enum class MessageIcon { None, Warning };

// A box with more than a text: an explanation under it, details the user
// can unfold, a check box and buttons for further actions beside OK.
struct DetailedMessage {
    QString text;
    QString caption;  // empty: the application title
    MessageIcon icon = MessageIcon::None;
    QString informativeText;
    QString detailedText;
    QString checkBoxText;  // empty: no check box
    QStringList actions;   // further buttons, in order
};

// How a detailed box was answered.
struct DetailedAnswer {
    int action = -1;       // index into `actions`; -1 for OK or a closed box
    bool checked = false;  // the check box's state
};

// Every message box of the program goes through this seam. The desktop
// program installs a sink that shows Qt boxes; the command-line tool prints;
// tests install a sink that records and answers in advance, so nothing ever
// blocks on a modal box.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    // A box with an OK button. An empty caption means the application title.
    virtual void ShowMessage(const QString& text, const QString& caption, MessageIcon icon) = 0;
    // A question with Yes and No buttons; returns true for Yes.
    virtual bool AskYesNo(const QString& text, const QString& caption) = 0;
    // A detailed box. Sinks that show only plain boxes show its text as
    // ShowMessage does and answer OK.
    virtual DetailedAnswer ShowDetailed(const DetailedMessage& message);
};

// The sink in use; never null. The default writes to stderr and answers No.
MessageSink& Messages();
// Installs a sink (nullptr restores the default). The caller keeps ownership.
void SetMessageSink(MessageSink* sink);

// The caption of every box that names no title of its own.
QString ApplicationTitle();
void SetApplicationTitleText(const QString& title);

// Shorthands for the two kinds of plain box.
void ShowPlainMessage(const QString& text);   // OK, no icon, application title
bool AskYesNoQuestion(const QString& text);   // Yes/No, no icon, application title

}  // namespace report
