#pragma once

#include "card/SheetContent.h"
#include "card/SheetRenderer.h"

#include <QString>
#include <QWidget>

namespace app {

// The borderless "Print Preview" window: shows the sheet being converted,
// painted by the same renderer that writes the bitmaps. It only displays;
// the batch never waits for it, and when sheets come faster than the screen
// paints, the window simply shows the latest one.
class SheetPreviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit SheetPreviewWindow(QWidget* owner = nullptr);

    // The sheet to show from now on (repainted at the next paint).
    void ShowSheet(const QString& source, const card::SheetContent& content);
    const QString& Source() const { return m_source; }
    const card::SheetContent& Content() const { return m_content; }

    // Shows the window centred on the screen of `reference` (or the primary
    // screen).
    void ShowCentred(const QWidget* reference = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    card::SheetRenderer m_renderer;
    card::SheetContent m_content;
    QString m_source;
};

}  // namespace app
