#include "SheetPreviewWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace app {

SheetPreviewWindow::SheetPreviewWindow(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint), m_renderer(96), m_content(card::SheetContent::Design())
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(tr("Print Preview"));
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

void SheetPreviewWindow::ShowCentred(const QWidget* reference)
{
    QScreen* screen = reference ? reference->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
    show();
}

void SheetPreviewWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_renderer.Render(painter, m_content);
}

}  // namespace app
