#pragma once

#include "card/SheetContent.h"
#include "card/SheetRenderer.h"

#include <QRect>
#include <QString>
#include <QWidget>

namespace app {

// The borderless "Print Preview" window: shows the sheet being converted,
// painted by the same renderer that writes the bitmaps. It only displays;
// the batch never waits for it, and when sheets come faster than the screen
// paints, the window simply shows the latest one.
// Where a window of `size` goes beside the window `owner` (its frame, in
// global coordinates) on a screen whose free area is `available`. The
// places tried: right of the owner, left of it (tops aligned), below it,
// above it (centred), then the same sides moved up to end above
// `keepVisible` (a part of the owner), and over the owner above
// `keepVisible`; each moved into `available` as far as it fits (a window
// larger than the area keeps its top-left corner in it). The first place
// that covers the least of `keepVisible` and, of those, the least of the
// owner wins: beside the owner when there is room, over it only when there
// is none, and over `keepVisible` only when the screen leaves no other way.
QRect PlaceBeside(const QSize& size, const QRect& owner, const QRect& keepVisible, const QRect& available);

class SheetPreviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit SheetPreviewWindow(QWidget* owner = nullptr);

    // The sheet to show from now on (repainted at the next paint).
    void ShowSheet(const QString& source, const card::SheetContent& content);
    const QString& Source() const { return m_source; }
    const card::SheetContent& Content() const { return m_content; }

    // Shows the window beside `owner` on the owner's screen, keeping
    // `keepVisible` (global coordinates, part of the owner: the controls the
    // user still needs) uncovered where the screen allows (PlaceBeside).
    void ShowBeside(const QWidget& owner, const QRect& keepVisible);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    card::SheetRenderer m_renderer;
    card::SheetContent m_content;
    QString m_source;
};

}  // namespace app
