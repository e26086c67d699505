// The manual page and the shell completions are written by hand; this keeps
// them in step with the options the program has.

#include "CliRunner.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Runs the CLI with the given arguments and returns its flushed standard output; any status other
// than kExitOk fails the test.
QString HelpOf(const QStringList& arguments)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    cli::CliStreams io{outStream, errStream};
    EXPECT_EQ(cli::RunCli(arguments, io), cli::kExitOk) << arguments.join(u' ').toStdString();
    outStream.flush();
    return out;
}

// Every option name a --help text mentions ("-o", "--crop-marks").
QSet<QString> OptionsIn(const QString& help)
{
    // The lookbehind stops a dash inside a word, as in "crop-marks" or a file name, from starting
    // a match. The name must begin with a letter, so a bare "--" and negative numbers are not
    // taken as options.
    static const QRegularExpression kOption(QStringLiteral(R"((?<![\w-])(--?[A-Za-z][A-Za-z0-9-]*))"));
    QSet<QString> options;
    for (auto it = kOption.globalMatch(help); it.hasNext();)
        options.insert(it.next().captured(1));
    return options;
}

// Reads a file of the source tree as UTF-8. A file that cannot be opened fails the test and gives
// empty text, which then fails every name check.
QString SourceText(const char* relative)
{
    QFile file(QStringLiteral(QUORLIN_SOURCE_DIR "/") + QLatin1String(relative));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative;
    QString text = QString::fromUtf8(file.readAll());
    // roff writes a dash as "\-".
    text.replace(QLatin1String("\\-"), QLatin1String("-"));
    return text;
}

TEST(OptionDocs, ManualPageAndCompletionsNameEveryOptionOfTheHelp)
{
    // The union of the options named by the top-level help and by the convert and inspect help
    // texts.
    QSet<QString> options = OptionsIn(HelpOf({QStringLiteral("--help")}));
    options += OptionsIn(HelpOf({QStringLiteral("convert"), QStringLiteral("--help")}));
    options += OptionsIn(HelpOf({QStringLiteral("inspect"), QStringLiteral("--help")}));
    // Both must be present, which guards against the pattern or the help yielding nothing.
    ASSERT_TRUE(options.contains(QStringLiteral("--version")));
    ASSERT_TRUE(options.contains(QStringLiteral("--jobs")));
    const char* const documents[] = {"cli/quorlin-cli.1", "cli/completion/quorlin-cli.bash",
                                     "cli/completion/_quorlin-cli"};
    for (const char* document : documents) {
        const QString text = SourceText(document);
        for (const QString& option : options) {
            // The option must stand alone: "--card" found only inside "--card-size" does not
            // count, because a dash may not follow it.
            const QRegularExpression named(QStringLiteral("(?<![\\w-])") + QRegularExpression::escape(option)
                                           + QStringLiteral("(?![\\w-])"));
            EXPECT_TRUE(named.match(text).hasMatch())
                << "--help lists " << option.toStdString() << " but " << document
                << " does not name it: a new option goes into the manual page cli/quorlin-cli.1 and both "
                   "completions, cli/completion/quorlin-cli.bash and cli/completion/_quorlin-cli";
        }
    }
}

// The built-in designs --design list names are offered by both completions
// and named in the manual pages.
TEST(OptionDocs, CompletionsAndManualNameEveryBuiltInDesign)
{
    QStringList designs;
    // Takes the first word of each line of the design list that ends in "built in" or "built in
    // (default)".
    for (const QString& line : HelpOf({QStringLiteral("convert"), QStringLiteral("--design"), QStringLiteral("list")})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.endsWith(QLatin1String("built in")) || line.endsWith(QLatin1String("built in (default)")))
            designs.append(line.section(QLatin1Char(' '), 0, 0));
    }
    ASSERT_TRUE(designs.contains(QStringLiteral("classic")));
    ASSERT_TRUE(designs.contains(QStringLiteral("modern")));
    for (const char* document : {"cli/quorlin-cli.1", "cli/completion/quorlin-cli.bash", "cli/completion/_quorlin-cli",
                                 "core/design/quorlin-design.5", "app/quorlin.1"}) {
        const QString text = SourceText(document);
        // Designs are found anywhere in the text and without regard to case, unlike the whole-word
        // match used for options.
        for (const QString& design : designs)
            EXPECT_TRUE(text.contains(design, Qt::CaseInsensitive)) << document << " does not name the design " << design.toStdString();
    }
}

TEST(OptionDocs, CompletionScriptsAreValidShell)
{
    QProcess bash;
    bash.start(QStringLiteral("bash"), {QStringLiteral("-n"), QStringLiteral(QUORLIN_SOURCE_DIR "/cli/completion/quorlin-cli.bash")});
    // -n parses the script without running it; a wait longer than 30 seconds fails the test.
    ASSERT_TRUE(bash.waitForFinished(30000));
    EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
    // bash is required, while zsh is checked only where it is found on the PATH.
    const QString zsh = QStandardPaths::findExecutable(QStringLiteral("zsh"));
    if (zsh.isEmpty())
        return;  // checked where zsh is installed
    QProcess check;
    check.start(zsh, {QStringLiteral("-n"), QStringLiteral(QUORLIN_SOURCE_DIR "/cli/completion/_quorlin-cli")});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
}

}  // namespace
