#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <optional>

// Runs one of poppler-utils' tools (pdftotext, pdftoppm, pdfinfo) on a PDF.
namespace poppler {

struct Output {
    QString out;
    QString err;
    int exitCode = -1;
};

// The tool's output, or nothing when it is not installed.
inline std::optional<Output> Run(const char* tool, const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (program.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return Output{QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError()),
                  process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1};
}

// The text pdftotext reads from `pdf` (pages `first` to `last`, 0 for all),
// without the directional marks it puts around right-to-left lines (U+202A
// to U+202E, U+200E, U+200F); nothing without pdftotext.
inline std::optional<QString> Text(const QString& pdf, int first = 0, int last = 0)
{
    QStringList arguments;
    if (first > 0)
        arguments << QStringLiteral("-f") << QString::number(first);
    if (last > 0)
        arguments << QStringLiteral("-l") << QString::number(last);
    arguments << pdf << QStringLiteral("-");
    std::optional<Output> output = Run("pdftotext", arguments);
    if (!output)
        return std::nullopt;
    QString text = output->out;
    text.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x202A && u <= 0x202E) || u == 0x200E || u == 0x200F;
    });
    return text;
}

}  // namespace poppler
