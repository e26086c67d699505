#pragma once

#include "batch/ContactFilter.h"
#include "carddav/AddressBookReader.h"
#include "contacts/ContactSource.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace cli {

// The options of one command: declared once, parsed by QCommandLineParser,
// and listed in the command's --help from the same declarations.
//
//   CommandLine line;
//   line.AddValue({"o", "output"}, "DIR", "write the sheets into DIR", "-o DIR");
//   line.AddFlag({"beside"}, "write each sheet into the folder of its vCard file");
//   if (!line.Parse(arguments))
//       print line.Error(), exit with kExitUsage
//   if (line.IsSet("beside")) ...
//
// Accepted forms: "--name value", "--name=value", "-o value" (one option per
// dash: "-qo" is no pair of options); options and paths in any order; "--"
// makes every later argument a path; a lone "-" is a path.
class CommandLine {
public:
    CommandLine();

    // An option without a value. `shown` is how the help lists it (by default
    // "--name" for the longest name); help text empty: not listed.
    void AddFlag(const QStringList& names, const QString& help, const QString& shown = {});
    // An option that takes a value (by default listed as "--name VALUE").
    void AddValue(const QStringList& names, const QString& valueName, const QString& help,
                  const QString& shown = {});
    // A line of the help's option list that is no option of its own ("--").
    void AddHelpLine(const QString& shown, const QString& help);

    // False on a usage error; Error() then says what is wrong, naming the
    // argument as it was typed.
    bool Parse(const QStringList& arguments);
    const QString& Error() const { return m_error; }

    bool IsSet(const QString& name) const;
    // The value given last for the option; empty when not given.
    QString Value(const QString& name) const;
    // Every value given for the option, in order.
    QStringList Values(const QString& name) const { return m_parser.values(name); }
    // The option's value as a whole number from `low` to `high`; nothing,
    // and Error() set, for anything else. `fallback` when not given.
    std::optional<int> Number(const QString& name, int low, int high, int fallback);
    QStringList Paths() const { return m_parser.positionalArguments(); }

    // The option list of --help: one line per option, help texts aligned.
    QString OptionList() const;

private:
    struct Entry {
        QStringList names;
        QString valueName;  // empty for a flag
        QString shown;
        QString help;
        bool isOption = true;
    };

    const Entry* Find(const QString& name) const;
    // How the option `name` was typed last ("-j", "--jobs").
    QString Spelling(const QString& name) const;
    QString DescribeParseFailure() const;

    QCommandLineParser m_parser;
    std::vector<Entry> m_entries;
    QStringList m_arguments;
    QString m_error;
};

// Declares --input FORMAT, shared by convert and inspect: the format of
// standard input ("-"), a reader's name (contacts::Readers).
void DeclareInputOption(CommandLine& line);

// The reader --input names (the vCard reader when not given); nothing, with
// `error` set, for an unknown name.
const contacts::Reader* ReadInputOption(const CommandLine& line, QString& error);

// Declares --select LIST and --match TEXT, shared by convert and inspect.
void DeclareFilterOptions(CommandLine& line);

// The contact filter --select and --match ask for (empty when neither is
// given); nothing, with `error` set, for a malformed list or a blank term.
std::optional<batch::ContactFilter> ReadContactFilter(const CommandLine& line, QString& error);

// What is said when a run read `read` contacts and `filter` chose none of
// them or named positions past them; empty when there is nothing to say.
QStringList FilterProblems(const batch::ContactFilter& filter, qsizetype read, qsizetype selected);

// The environment variable a script gives an address book's password in.
inline constexpr const char* kPasswordVariable = "QUORLIN_PASSWORD";

// Declares --user USER and --ca-file FILE, shared by convert and inspect.
void DeclareAddressBookOptions(CommandLine& line);

struct CliStreams;

// How the address books among `paths` (http(s) URLs) are reached: --user,
// --ca-file and the passwords. A password written in a URL is taken out of
// its entry (which `paths` then holds without it, so that no message shows
// it) and used for that entry, with a warning that others can see it. Every
// other address book with a user (its URL's, or --user) takes the password
// from QUORLIN_PASSWORD, else asks for it once per user and server through
// `io.askPassword`. Nothing, with `error` set, for a --ca-file that is no
// readable file or a password that cannot be had (no variable, no terminal).
std::optional<carddav::Access> ReadAddressBookAccess(const CommandLine& line, QStringList& paths, CliStreams& io,
                                                     QString& error);

}  // namespace cli
