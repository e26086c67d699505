#include "Choosers.h"
#include "MainWindow.h"
#include "MessageBoxSink.h"

#include "report/Messages.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brantmoor"));
    QApplication::setApplicationName(QStringLiteral("Quorlin"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quorlin/quorlin.png")));
    QGuiApplication::setDesktopFileName(QStringLiteral("quorlin"));

    app::MessageBoxSink messages;
    report::SetMessageSink(&messages);

    settings::SettingsStore store;
    app::QtChoosers choosers;
    int result = 0;
    {
        app::MainWindowEnvironment environment;
        environment.store = &store;
        environment.choosers = &choosers;
        app::MainWindow window(std::move(environment));
        messages.SetParentWindow(&window);
        window.show();
        result = QApplication::exec();
    }
    report::SetMessageSink(nullptr);
    return result;
}
