#pragma once

#include "report/Messages.h"

#include <QList>
#include <QString>

#include <functional>

// A message sink for tests: records every box and answers questions from a
// queue (No when the queue is empty). Installs itself for its lifetime.
class RecordingMessages final : public report::MessageSink {
public:
    struct Box {
        QString text;
        QString caption;
        report::MessageIcon icon;
        bool question;
        report::DetailedMessage detailed;  // the whole box, for a detailed one
    };

    RecordingMessages();
    ~RecordingMessages() override;

    void ShowMessage(const QString& text, const QString& caption, report::MessageIcon icon) override;
    bool AskYesNo(const QString& text, const QString& caption) override;
    report::DetailedAnswer ShowDetailed(const report::DetailedMessage& message) override;

    void SetNextAnswer(bool yes) { m_answers.append(yes); }
    // Answers of detailed boxes, in order (OK, unchecked when none is left).
    void SetNextDetailedAnswer(report::DetailedAnswer answer) { m_detailedAnswers.append(answer); }
    const QList<Box>& Boxes() const { return m_boxes; }
    QStringList Texts() const;
    void Clear() { m_boxes.clear(); }
    // Runs while each box is up (after it is recorded), e.g. to act while a
    // batch waits for the box.
    std::function<void()> onBox;

private:
    QList<Box> m_boxes;
    QList<bool> m_answers;
    QList<report::DetailedAnswer> m_detailedAnswers;
};
