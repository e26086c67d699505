/*
 * Records each message box the code under test shows, in order, and replays the answers the test
 * queued beforehand. It installs itself as the message sink while it exists.
 */
#include "RecordingMessages.h"

RecordingMessages::RecordingMessages()
{
    report::SetMessageSink(this);
}

RecordingMessages::~RecordingMessages()
{
    report::SetMessageSink(nullptr);
}

void RecordingMessages::ShowMessage(const QString& text, const QString& caption, report::MessageIcon icon)
{
    // The box is recorded before `onBox` runs, so the hook already sees it in Boxes().
    m_boxes.append({text, caption, icon, false, {}});
    if (onBox)
        onBox();
}

bool RecordingMessages::AskYesNo(const QString& text, const QString& caption)
{
    m_boxes.append({text, caption, report::MessageIcon::None, true, {}});
    if (onBox)
        onBox();
    // An empty queue answers No.
    return m_answers.isEmpty() ? false : m_answers.takeFirst();
}

report::DetailedAnswer RecordingMessages::ShowDetailed(const report::DetailedMessage& message)
{
    m_boxes.append({message.text, message.caption, message.icon, false, message});
    if (onBox)
        onBox();
    // With nothing queued, a default DetailedAnswer is returned.
    return m_detailedAnswers.isEmpty() ? report::DetailedAnswer{} : m_detailedAnswers.takeFirst();
}

QStringList RecordingMessages::Texts() const
{
    QStringList texts;
    for (const Box& box : m_boxes)
        texts.append(box.text);
    return texts;
}
