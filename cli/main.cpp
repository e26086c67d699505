#include "CliRunner.h"

#include <QGuiApplication>

#include <cstdlib>
#include <unistd.h>

namespace {

// Qt warns on stderr when XDG_RUNTIME_DIR is unset (cron jobs, su shells,
// containers). The tool never uses that folder, so the warning is only noise
// in a script's error output; everything else passes through.
QtMessageHandler g_defaultHandler = nullptr;

void FilterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    g_defaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv)
{
    g_defaultHandler = qInstallMessageHandler(FilterMessages);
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
