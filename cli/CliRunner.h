#pragma once

#include <QStringList>
#include <QTextStream>

namespace cli {

// Where a command writes. `errIsTerminal` turns on the live progress line.
struct CliStreams {
    QTextStream& out;
    QTextStream& err;
    bool errIsTerminal = false;
};

// Exit statuses of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Runs `quorlin-cli` with `arguments` (program name excluded).
int RunCli(const QStringList& arguments, CliStreams& io);

// The commands; `arguments` excludes the command name.
int RunInspect(const QStringList& arguments, CliStreams& io);
int RunConvert(const QStringList& arguments, CliStreams& io);

}  // namespace cli
