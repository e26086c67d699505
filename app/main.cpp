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
#include <optional>

namespace {

void DescribeOptions(QCommandLineParser& parser)
{
    // "-platform" is one option, not seven letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QCoreApplication::translate(
        "main", "Turns vCard and CSV files into printable sheets of business cards."));
    parser.addHelpOption();
    parser.addOption(QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                                        QCoreApplication::translate("main", "Shows the program's version.")));
    parser.addPositionalArgument(
        QStringLiteral("paths"),
        QCoreApplication::translate("main", "vCard and CSV files to put into the list; folders are searched for .vcf, .vcard and .csv files."),
        QStringLiteral("[FILE|FOLDER...]"));
}

// The options QGuiApplication, QApplication and the platform plugins take
// out of the command line themselves (Qt's documentation of QGuiApplication
// and QApplication, the xcb plugin's "-display" and "-name").
bool IsQtOption(const QString& name)
{
    static const QStringList kQtOptions{
        QStringLiteral("platform"),    QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),      QStringLiteral("qmljsdebugger"),      QStringLiteral("qwindowgeometry"),
        QStringLiteral("geometry"),    QStringLiteral("qwindowicon"),        QStringLiteral("icon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("title"),             QStringLiteral("reverse"),
        QStringLiteral("session"),     QStringLiteral("style"),              QStringLiteral("stylesheet"),
        QStringLiteral("widgetcount"), QStringLiteral("display"),            QStringLiteral("name"),
        QStringLiteral("sync"),        QStringLiteral("nograb"),             QStringLiteral("dograb"),
        QStringLiteral("testability"), QStringLiteral("visual"),             QStringLiteral("ncols"),
        QStringLiteral("cmap"),
    };
    return kQtOptions.contains(name);
}

// The command line read before the window (and so a display) is needed:
// "--version", "--help" and usage errors are answered here, also where no
// display can be opened. Returns the exit status when the program is done,
// nothing when the window is to start.
std::optional<int> AnswerWithoutDisplay(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorlin"));
    app::InstallTranslations(application, QLocale::system(), app::TranslationFolders());
    QCommandLineParser parser;
    DescribeOptions(parser);
    const bool parsed = parser.parse(QCoreApplication::arguments());
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("quorlin %s\n", QUORLIN_VERSION);
        return 0;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    // The help with Qt's options is the parser's own, which exits.
    if (parser.isSet(QStringLiteral("help-all")))
        parser.process(QCoreApplication::arguments());
    if (parsed)
        return std::nullopt;
    // Qt's own options are left to the application, which takes them out
    // before the command line is read again; the message names the others
    // in the parser's own words.
    QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty()) {
        std::fprintf(stderr, "quorlin: %s\n", qPrintable(parser.errorText()));
        return 2;
    }
    unknown.removeIf(IsQtOption);
    if (unknown.isEmpty())
        return std::nullopt;
    // Qt's own translation of these words comes with Qt (qtbase_*.qm).
    const char* const parserContext = "QCommandLineParser";
    const QString error =
        unknown.size() == 1
            ? QCoreApplication::translate(parserContext, "Unknown option '%1'.").arg(unknown.first())
            : QCoreApplication::translate(parserContext, "Unknown options: %1.")
                  .arg(unknown.join(QStringLiteral(", ")));
    std::fprintf(stderr, "quorlin: %s\n", qPrintable(error));
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> status = AnswerWithoutDisplay(argc, argv))
        return *status;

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
        // Shown first, so that a box about the paths has its window.
        window.show();
        if (!parser.positionalArguments().isEmpty())
            window.AddArgumentPaths(parser.positionalArguments());
        result = QApplication::exec();
    }
    report::SetMessageSink(nullptr);
    return result;
}
