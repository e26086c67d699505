#include "Choosers.h"
#include "MainWindow.h"
#include "MessageBoxSink.h"
#include "Translations.h"

#include "report/Messages.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QLocale>

#include <cstdio>
#include <cstring>

namespace {

// "--version" and "--help" answer without a display, so they are looked for
// before the application (which needs one) is made. Everything after "--"
// is a path.
bool AsksFor(int argc, char** argv, const char* longName, const char* shortName)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        if (std::strcmp(argv[i], longName) == 0 || std::strcmp(argv[i], shortName) == 0)
            return true;
    }
    return false;
}

void DescribeOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QCoreApplication::translate(
        "main", "Turns vCard files into printable sheets of business cards."));
    parser.addHelpOption();
    parser.addOption(QCommandLineOption(QStringLiteral("version"),
                                        QCoreApplication::translate("main", "Shows the program's version.")));
    parser.addPositionalArgument(
        QStringLiteral("paths"),
        QCoreApplication::translate("main", "vCard files to put into the list; folders are searched for .vcf files."),
        QStringLiteral("[FILE|FOLDER...]"));
}

}  // namespace

int main(int argc, char** argv)
{
    if (AsksFor(argc, argv, "--version", "-v")) {
        std::printf("quorlin %s\n", QUORLIN_VERSION);
        return 0;
    }
    if (AsksFor(argc, argv, "--help", "-h")) {
        QCoreApplication application(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("quorlin"));
        QCommandLineParser parser;
        DescribeOptions(parser);
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }

    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brantmoor"));
    QApplication::setApplicationName(QStringLiteral("Quorlin"));
    QApplication::setApplicationVersion(QStringLiteral(QUORLIN_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quorlin/quorlin.png")));
    QGuiApplication::setDesktopFileName(QStringLiteral("quorlin"));
    app::InstallTranslations(application, QLocale::system(), app::TranslationFolders());

    QCommandLineParser parser;
    DescribeOptions(parser);
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "quorlin: %s\n", qPrintable(parser.errorText()));
        return 2;
    }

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
        if (!parser.positionalArguments().isEmpty())
            window.AddArgumentPaths(parser.positionalArguments());
        window.show();
        result = QApplication::exec();
    }
    report::SetMessageSink(nullptr);
    return result;
}
