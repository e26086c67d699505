#include "CliRunner.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
    // Rendering text needs a GUI application object but never a display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Brantmoor"));
    QGuiApplication::setApplicationName(QStringLiteral("Quorlin"));

    QTextStream out(stdout);
    QTextStream err(stderr);
    cli::CliStreams io{out, err, isatty(STDERR_FILENO) == 1};
    const int status = cli::RunCli(app.arguments().mid(1), io);
    out.flush();
    err.flush();
    return status;
}
