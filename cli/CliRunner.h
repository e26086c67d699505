#pragma once

#include <QHash>
#include <QIODevice>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>

namespace cli {

// Where a command writes. `errIsTerminal` turns on the live progress line.
struct CliStreams {
    QTextStream& out;
    QTextStream& err;
    bool errIsTerminal = false;
    // Arguments whose bytes are not valid UTF-8: their text (U+FFFD in place
    // of the bad bytes) cannot open what they name. Maps that text to the
    // name as given, bad bytes shown as "\xE9".
    QHash<QString, QString> undecodableArguments = {};
    // Standard input, for a PATH given as "-"; none: it is closed.
    QIODevice* in = nullptr;
    // What the machine has for a run's jobs (tests set them): its cores (0:
    // QThread::idealThreadCount) and the bytes of memory free (negative:
    // batch::AvailableMemoryBytes).
    int cores = 0;
    qint64 availableMemory = -1;
    // Asks for an address book's password with `prompt`, not echoing what
    // is typed; none (or an unset function) when there is no terminal to
    // ask on.
    std::function<std::optional<QString>(const QString& prompt)> askPassword = {};
};

// Reads standard input for a "-" PATH: at most one byte more than a vCard
// file may have, so that too much is reported as too large. When it is
// closed or a read fails, sets `*error` to a sentence that says so (and
// why), without a full stop, and returns what was read before.
QByteArray ReadStandardInput(CliStreams& io, QString* error = nullptr);

// Why a file or folder with such a name is left out.
inline constexpr const char* kUnopenableName =
    "its name is not valid UTF-8, so it cannot be opened (rename it to include it)";

// Exit statuses of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The resolutions a sheet can be made at.
inline constexpr int kMinDpi = 24;
inline constexpr int kMaxDpi = 600;

// "quorlin-cli <version>", what --version prints.
QString VersionText();

// Prints an error report for a terminal: the error, the file it concerns
// and the statement that failed, one line each, their control characters
// escaped (report::EscapeControls). (The desktop program's box asks for a
// screenshot; a terminal can copy the text.)
void PrintErrorReport(QTextStream& err, const QString& description, const QString& file,
                      const QString& prefix, int line);

// Prints --design list: one line per design (name, title, where it is
// from) to `io.out`; design files that do not load to `io.err`, each with
// its file, line and problem.
void PrintDesignList(CliStreams& io);

// Runs `quorlin-cli` with `arguments` (program name excluded).
int RunCli(const QStringList& arguments, CliStreams& io);

// The commands; `arguments` excludes the command name.
int RunInspect(const QStringList& arguments, CliStreams& io);
int RunConvert(const QStringList& arguments, CliStreams& io);

}  // namespace cli
