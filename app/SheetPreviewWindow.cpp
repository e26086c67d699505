/*
 * Shows a sheet preview in a frameless window that opens without taking focus, at the fixed size
 * of its renderer. ShowSheet stores the content and schedules a repaint, and paintEvent draws it
 * through the renderer. ShowBeside places the window on the owner's screen with PlaceBeside. That
 * tries seven positions around the owner and around a rectangle to keep visible, clamps each to
 * the available area, and keeps the one that covers least of that rectangle and then least of the
 * owner.
 */
#include "SheetPreviewWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace app {
namespace {

// Room left between the preview and the main window.
constexpr int kGap = 8;

// The overlap in square pixels, or 0 when the rectangles do not meet. The width is widened to 64
// bits first, so large rectangles cannot overflow int.
qint64 Area(const QRect& a, const QRect& b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

}  // namespace

QRect PlaceBeside(const QSize& size, const QRect& owner, const QRect& keepVisible, const QRect& available)
{
    // QRect::right() is one pixel short of left + width, so 1 is added to start past the owner's
    // edge.
    const int right = owner.right() + 1 + kGap;
    const int left = owner.left() - kGap - size.width();
    const int centred = owner.center().x() - size.width() / 2;
    const int top = owner.top();
    const int below = owner.bottom() + 1 + kGap;
    const int above = owner.top() - kGap - size.height();
    const int aboveKept = keepVisible.top() - kGap - size.height();
    // Ties keep the earlier candidate because the comparison below is strict, so this order sets
    // the preference.
    const QPoint tried[] = {
        {right, top},      {left, top},      {centred, below}, {centred, above},
        {right, aboveKept}, {left, aboveKept}, {centred, aboveKept},
    };
    // Clamps a start so that [at, at + length) lies within [low, high]. For example, at 1900 with
    // length 400 in 0..1919 gives min(1900, 1520) = 1520. When the length exceeds the range, `low`
    // wins.
    auto fit = [&](int at, int length, int low, int high) {
        return std::max(low, std::min(at, high + 1 - length));
    };
    QRect best;
    // The value -1 makes the first candidate always taken.
    qint64 bestKept = -1;
    qint64 bestOwner = 0;
    for (const QPoint& place : tried) {
        const QRect candidate(QPoint(fit(place.x(), size.width(), available.left(), available.right()),
                                     fit(place.y(), size.height(), available.top(), available.bottom())),
                              size);
        const qint64 kept = Area(candidate, keepVisible);
        const qint64 covered = Area(candidate, owner);
        if (bestKept < 0 || kept < bestKept || (kept == bestKept && covered < bestOwner)) {
            best = candidate;
            bestKept = kept;
            bestOwner = covered;
        }
    }
    return best;
}

SheetPreviewWindow::SheetPreviewWindow(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint), m_renderer(96), m_content(card::SheetContent::Design())
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(tr("Print Preview"));
    // With this attribute Qt does not clear the background before paintEvent, so the renderer
    // alone fills the window.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(m_renderer.Size());
}

void SheetPreviewWindow::ShowSheet(const QString& source, const card::SheetContent& content)
{
    m_source = source;
    m_content = content;
    update();
}

void SheetPreviewWindow::ShowBeside(const QWidget& owner, const QRect& keepVisible)
{
    // Without an owner screen the primary screen is used. With neither, the window shows wherever
    // it already is.
    QScreen* screen = owner.screen() ? owner.screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // The preview has no frame of its own: its place is its geometry.
        move(PlaceBeside(size(), owner.frameGeometry(), keepVisible, screen->availableGeometry()).topLeft());
    }
    show();
}

void SheetPreviewWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_renderer.Render(painter, m_content);
}

}  // namespace app
