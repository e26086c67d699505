/*
 * Wraps QCommandLineParser so that each command declares its options once and gets both parsing
 * and its own help listing. AddFlag, AddValue and AddHelpLine record an Entry (names, value name,
 * shown text, help, whether it is an option) that OptionList, Find, Spelling and
 * DescribeParseFailure read; the first two also register the option with the parser, so all
 * options must be declared before Parse. Parse keeps the raw arguments so that messages name an
 * option as it was typed. The free functions declare and read options that several commands share:
 * the standard-input format, the --select and --match filters, and address-book access with its
 * passwords.
 */
#include "CommandLine.h"

#include "CliRunner.h"
#include "carddav/AddressBookUrl.h"
#include "directory/DirectoryReader.h"
#include "report/VisibleText.h"

#include <QCommandLineOption>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace cli {
namespace {

// Longer help texts move to the next line from this column on.
constexpr qsizetype kMaxShownWidth = 24;

// On a tie the first name of that length is kept, because the comparison is strict: {"o",
// "output"} gives "output".
QString LongestName(const QStringList& names)
{
    QString longest;
    for (const QString& name : names)
        if (name.size() > longest.size())
            longest = name;
    return longest;
}

// A one-letter name gets one dash and any longer name two: "o" gives "-o", "dpi" gives "--dpi".
QString Dashed(const QString& name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// The option name an argument spells: "--dpi=96" -> "dpi", "-o" -> "o".
// Empty for a path ("-", "x.vcf") and for "--".
QString NameIn(const QString& argument)
{
    // "-" (standard input) is shorter than 2, and "--" ends the options; both yield an empty name,
    // as does any argument without a leading dash.
    if (argument.size() < 2 || !argument.startsWith(u'-') || argument == QLatin1String("--"))
        return {};
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype equals = name.indexOf(u'=');
    if (equals >= 0)
        name.truncate(equals);
    return name;
}

}  // namespace

CommandLine::CommandLine()
{
    // One option per argument, as the commands always took them; "-j2" and
    // "-qo" stay unknown options instead of turning into something unexpected.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Options keep being parsed after the first path, so "x.vcf --dpi 96" sets --dpi instead of
    // treating it as a second path.
    m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
}

void CommandLine::AddFlag(const QStringList& names, const QString& help, const QString& shown)
{
    m_parser.addOption(QCommandLineOption(names));
    // Without a given `shown`, the help shows the longest name dashed; a flag has no value name.
    m_entries.push_back({names, {}, shown.isEmpty() ? Dashed(LongestName(names)) : shown, help});
}

void CommandLine::AddValue(const QStringList& names, const QString& valueName, const QString& help,
                           const QString& shown)
{
    m_parser.addOption(QCommandLineOption(names, help, valueName));
    // The shown form appends the value name, e.g. names {"input"} with "FORMAT" show as "--input
    // FORMAT".
    m_entries.push_back({names, valueName,
                         shown.isEmpty() ? Dashed(LongestName(names)) + u' ' + valueName : shown, help});
}

void CommandLine::AddHelpLine(const QString& shown, const QString& help)
{
    // The trailing false marks a help-only entry: it appears in OptionList but is never matched by
    // Find, so it cannot be looked up as an option.
    m_entries.push_back({{}, {}, shown, help, false});
}

bool CommandLine::Parse(const QStringList& arguments)
{
    m_arguments = arguments;
    m_error.clear();
    // QCommandLineParser expects the program name first.
    if (m_parser.parse(QStringList{QStringLiteral("quorlin-cli")} + arguments))
        return true;
    // The parser's own message is replaced by one built from the raw arguments.
    m_error = DescribeParseFailure();
    return false;
}

bool CommandLine::IsSet(const QString& name) const
{
    return m_parser.isSet(name);
}

QString CommandLine::Value(const QString& name) const
{
    const QStringList values = m_parser.values(name);
    // When an option is repeated the last value wins: "--dpi 96 --dpi 300" gives "300"; an unset
    // option gives an empty string.
    return values.isEmpty() ? QString() : values.last();
}

// An unset option returns `fallback` without checking it against the range. Text that is not a
// whole number, or is outside low..high, sets the error and returns nullopt: with low 24, high 600
// and "--dpi=700" the message reads "option --dpi needs a whole number from 24 to 600, not '700'".
std::optional<int> CommandLine::Number(const QString& name, int low, int high, int fallback)
{
    if (!IsSet(name))
        return fallback;
    const QString text = Value(name);
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok && value >= low && value <= high)
        return value;
    m_error = QStringLiteral("option %1 needs a whole number from %2 to %3, not '%4'")
                  .arg(Spelling(name), QString::number(low), QString::number(high), text);
    return std::nullopt;
}

QString CommandLine::OptionList() const
{
    // The help column is set by the widest shown text of at most kMaxShownWidth characters;
    // entries without help are left out of both the width and the list.
    qsizetype width = 0;
    for (const Entry& entry : m_entries)
        if (!entry.help.isEmpty() && entry.shown.size() <= kMaxShownWidth)
            width = std::max(width, entry.shown.size());
    QString list;
    for (const Entry& entry : m_entries) {
        if (entry.help.isEmpty())
            continue;
        list += QStringLiteral("  ") + entry.shown;
        // A shown text wider than the column ends its line, and its help starts on the next line
        // under the same column (width + 2 spaces), so every help text begins at the same
        // position.
        if (entry.shown.size() > width)
            list += u'\n' + QString(width + 2, u' ');
        else
            list += QString(width - entry.shown.size(), u' ');
        list += QStringLiteral("  ") + entry.help + u'\n';
    }
    return list;
}

// Matches any of an entry's names, and only option entries, never help-only lines.
const CommandLine::Entry* CommandLine::Find(const QString& name) const
{
    for (const Entry& entry : m_entries)
        if (entry.isOption && entry.names.contains(name))
            return &entry;
    return nullptr;
}

QString CommandLine::Spelling(const QString& name) const
{
    const Entry* entry = Find(name);
    // Arguments after "--" are paths, so they are not searched for the option's spelling.
    qsizetype end = m_arguments.indexOf(QStringLiteral("--"));
    if (end < 0)
        end = m_arguments.size();
    // Searching backwards finds the last spelling typed, the same occurrence whose value Value
    // returns; the part before any "=" is returned, so "--dpi=700" gives "--dpi". When the name
    // has no entry, the loop does not run and the dashed name is used.
    for (qsizetype i = end - 1; i >= 0 && entry; --i) {
        const QString typed = NameIn(m_arguments[i]);
        if (!typed.isEmpty() && entry->names.contains(typed))
            return m_arguments[i].section(u'=', 0, 0);
    }
    return Dashed(name);
}

// QCommandLineParser names only the option at fault, without its dashes and
// in words of its own; the commands have always named the argument as typed.
QString CommandLine::DescribeParseFailure() const
{
    // The first faulty argument in order is the one reported.
    for (qsizetype i = 0; i < m_arguments.size(); ++i) {
        const QString& argument = m_arguments[i];
        if (argument == QLatin1String("--"))
            break;
        const QString name = NameIn(argument);
        if (name.isEmpty())
            continue;
        const Entry* entry = Find(name);
        const bool inlineValue = argument.indexOf(u'=') >= 0;
        // An undeclared name, or a flag given "=value", is reported with the whole argument:
        // "--quiet=1" gives "unknown option '--quiet=1'".
        if (!entry || (entry->valueName.isEmpty() && inlineValue))
            return QStringLiteral("unknown option '%1'").arg(argument);
        // A value option written without "=" takes the next argument as its value even when it
        // starts with a dash; when it is the last argument, its value is missing.
        if (!entry->valueName.isEmpty() && !inlineValue) {
            if (i + 1 >= m_arguments.size())
                return QStringLiteral("option %1 needs a value").arg(argument);
            ++i;  // the value, whatever it looks like
        }
    }
    // Reached when every argument passes these checks, so the parser's own message is used.
    return m_parser.errorText();
}

}  // namespace cli

namespace cli {

void DeclareInputOption(CommandLine& line)
{
    // The help lists the reader names separated by commas and names the first reader as the
    // default, the same one ReadInputOption returns when the option is unset.
    line.AddValue({QStringLiteral("input")}, QStringLiteral("FORMAT"),
                  QStringLiteral("the format of standard input (-): %1 (default %2); files go by their names")
                      .arg(contacts::ReaderNames().replace(u'|', QStringLiteral(", ")),
                           contacts::Readers().first().name));
}

// Returns null for an unknown name, with the error set, so callers must check the pointer; the
// name is trimmed for the lookup but quoted untrimmed in the error.
const contacts::Reader* ReadInputOption(const CommandLine& line, QString& error)
{
    if (!line.IsSet(QStringLiteral("input")))
        return &contacts::Readers().first();
    const QString name = line.Value(QStringLiteral("input"));
    const contacts::Reader* reader = contacts::ReaderNamed(name.trimmed());
    if (!reader)
        error = QStringLiteral("unknown input format '%1' (use %2)")
                    .arg(name, contacts::ReaderNames().replace(u'|', QStringLiteral(", ")));
    return reader;
}

void DeclareFilterOptions(CommandLine& line)
{
    line.AddValue({QStringLiteral("select")}, QStringLiteral("LIST"),
                  QStringLiteral("only the contacts at these positions across the run: 1,4,7-9 (see inspect --list)"));
    line.AddValue({QStringLiteral("match")}, QStringLiteral("TEXT"),
                  QStringLiteral("only contacts whose name, organisation or e-mail holds TEXT, ignoring case and "
                                 "accents; repeatable (any matches)"));
}

std::optional<batch::ContactFilter> ReadContactFilter(const CommandLine& line, QString& error)
{
    // Every --select list and every --match term is added in the order given; the first one
    // refused ends the read, and only a --select error gets the option name put in front.
    batch::ContactFilter filter;
    for (const QString& list : line.Values(QStringLiteral("select"))) {
        if (!filter.AddPositions(list, &error)) {
            error = QStringLiteral("--select ") + error;
            return std::nullopt;
        }
    }
    for (const QString& term : line.Values(QStringLiteral("match"))) {
        if (!filter.AddTerm(term, &error))
            return std::nullopt;
    }
    return filter;
}

// Reports positions past the end of the run, and, for a filter that is not empty, that nothing was
// chosen: 1 read gives "1 contact", 3 give "3 contacts", and with both options set the message
// names "--select and --match".
QStringList FilterProblems(const batch::ContactFilter& filter, qsizetype read, qsizetype selected)
{
    QStringList problems;
    const QString contacts = QStringLiteral("%1 contact%2").arg(QString::number(read), QLatin1String(read == 1 ? "" : "s"));
    const QString beyond = filter.PositionsBeyond(read);
    if (!beyond.isEmpty())
        problems.append(QStringLiteral("--select %1: no such contact, the run has %2").arg(beyond, contacts));
    if (!filter.IsEmpty() && selected == 0) {
        QStringList asked;
        if (filter.HasPositions())
            asked.append(QStringLiteral("--select"));
        if (filter.HasTerms())
            asked.append(QStringLiteral("--match"));
        problems.append(QStringLiteral("nothing matched %1: none of the %2 was chosen")
                            .arg(asked.join(QStringLiteral(" and ")), contacts));
    }
    return problems;
}

void DeclareAddressBookOptions(CommandLine& line)
{
    line.AddValue({QStringLiteral("user")}, QStringLiteral("USER"),
                  QStringLiteral("user name for address book URLs that name none (https://USER@host/...), the bind DN for LDAP URLs"));
    line.AddValue({QStringLiteral("ca-file")}, QStringLiteral("FILE"),
                  QStringLiteral("trust the certificate authorities in FILE (PEM) for address book and LDAP servers"));
}

// Checks --user and --ca-file first, then gives each CardDAV or LDAP URL in `paths` a password:
// one written in the URL (taken out of the path, with a warning), else the environment variable,
// else one asked for once per user, host and port. Paths are rewritten in place, so the caller
// must use the returned map with the updated list.
std::optional<carddav::Access> ReadAddressBookAccess(const CommandLine& line, QStringList& paths, CliStreams& io,
                                                     QString& error)
{
    carddav::Access access;
    access.user = line.Value(QStringLiteral("user"));
    // --user given as only spaces is refused; when the option is unset, the empty value simply
    // means no default user.
    if (line.IsSet(QStringLiteral("user")) && access.user.trimmed().isEmpty()) {
        error = QStringLiteral("--user needs a user name");
        return std::nullopt;
    }
    if (line.IsSet(QStringLiteral("ca-file"))) {
        access.caFile = line.Value(QStringLiteral("ca-file"));
        const QFileInfo info(access.caFile);
        // The CA file must exist and be a readable regular file; the message says whether it is
        // missing or unreadable.
        if (!info.isFile() || !info.isReadable()) {
            error = QStringLiteral("--ca-file %1: %2").arg(access.caFile,
                                                          info.exists() ? QStringLiteral("not a readable file")
                                                                        : QStringLiteral("no such file"));
            return std::nullopt;
        }
    }
    const QString variable = qEnvironmentVariable(kPasswordVariable);
    QHash<QString, QString> asked;  // by "user@host:port"
    for (QString& path : paths) {
        // An LDAP URL names no user: --user gives it (a DN, or user@domain).
        const bool isDirectory = directory::IsDirectoryUrl(path);
        if (!carddav::IsAddressBookUrl(path) && !isDirectory)
            continue;
        QUrl url(path);
        // An invalid URL is left untouched in the list.
        if (!url.isValid())
            continue;  // the reader refuses it, saying why; written again, it would lose its port
        if (!url.password().isEmpty()) {
            const QString password = url.password();
            url.setPassword(QString());
            // The password is removed from the path before it is used as the key, so the map and
            // the path the reader gets match and the password is not shown again later.
            path = url.toString();
            access.passwords.insert(path, password);
            io.err << "quorlin-cli: warning: the password in " << report::EscapeControls(carddav::ShownUrl(url))
                   << " can be seen by other users of this machine; give it in " << kPasswordVariable
                   << " or when asked instead\n";
            io.err.flush();
            continue;
        }
        const QString user = url.userName().isEmpty() ? access.user : url.userName();
        // The URL problem check applies to CardDAV URLs only; LDAP URLs go on with just a user.
        if (user.isEmpty() || (!isDirectory && !carddav::ProblemWithUrl(url).isEmpty()))
            continue;  // no password to send, or an entry the reader refuses, saying why
        // The environment variable, when set, is used for every URL that needs a password,
        // whatever its user or host.
        if (!variable.isEmpty()) {
            access.passwords.insert(path, variable);
            continue;
        }
        // The host is lowercased so that the same server written with different case is asked only
        // once; QUrl::port() is -1 when the URL names no port.
        const QString key = QStringLiteral("%1@%2:%3").arg(user, url.host().toLower(), QString::number(url.port()));
        if (!asked.contains(key)) {
            const QString prompt = QStringLiteral("Password for %1 at %2: ").arg(user, url.host());
            const std::optional<QString> password = io.askPassword ? io.askPassword(prompt) : std::nullopt;
            // Without a way to ask (no function set, or it returns none), the whole read fails
            // instead of connecting without a password.
            if (!password) {
                error = QStringLiteral("%1 needs the password of %2: set %3, or run on a terminal to be asked for it")
                            .arg(carddav::ShownUrl(url), user, QLatin1String(kPasswordVariable));
                return std::nullopt;
            }
            asked.insert(key, *password);
        }
        access.passwords.insert(path, asked.value(key));
    }
    return access;
}

}  // namespace cli
