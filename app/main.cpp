#include "MainWindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brantmoor"));
    QApplication::setApplicationName(QStringLiteral("Quorlin"));
    app::MainWindow window;
    window.show();
    return app.exec();
}
