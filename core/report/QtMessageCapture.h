#pragma once

#include <QString>
#include <QStringList>

namespace report {

// Collects the warnings (and critical messages) Qt logs on the calling
// thread while the capture lives, instead of letting them reach the
// message handler in place. Qt's image decoders, for one, say only through
// such warnings that a picture was damaged ("Premature end of JPEG file"),
// and say it without naming the file, from whichever thread decodes.
// Captures nest: the innermost one of a thread gets the messages. Debug and
// info messages, and every message of other threads, pass on unchanged.
//
// The first capture installs a message handler that forwards everything it
// does not capture to the handler installed before it; a handler installed
// after that one disables capturing.
class QtMessageCapture {
public:
    QtMessageCapture();
    ~QtMessageCapture();
    QtMessageCapture(const QtMessageCapture&) = delete;
    QtMessageCapture& operator=(const QtMessageCapture&) = delete;

    const QStringList& Messages() const { return m_messages; }

private:
    friend struct QtMessageRouting;
    QStringList m_messages;
    QtMessageCapture* m_outer;
};

}  // namespace report
