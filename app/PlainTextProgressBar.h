#pragma once

#include <QProgressBar>
#include <QString>

namespace app {

// A progress bar that shows its text exactly as given. QProgressBar's format
// turns "%p", "%v" and "%m" into numbers and has no escape for a literal "%",
// so a file name such as "50% off.vcf" cannot pass through it unchanged.
class PlainTextProgressBar final : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

    void SetText(const QString& text)
    {
        m_text = text;
        update();
    }
    QString text() const override { return m_text; }

private:
    QString m_text;
};

}  // namespace app
