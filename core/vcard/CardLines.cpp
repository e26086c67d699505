/*
 * Appends vCard 3.0 text to a caller's QString and never clears or returns it. AppendEscaped and
 * AppendParameter escape one value each. AppendProperty and AppendStructured write a whole line
 * ending in a line feed, escaping every value through AppendEscaped.
 */
#include "vcard/CardLines.h"

#include <algorithm>

namespace vcard {

void AppendEscaped(QString& out, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' || c == u',' || c == u';') {
            out += u'\\';
            out += c;
        } else if (c == u'\r') {
            out += QLatin1String("\\n");
            // CR LF counts as one break, so "a\r\nb" gives a\nb with a single escape, not two.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += QLatin1String("\\n");
        } else {
            out += c;
        }
    }
}

void AppendParameter(QString& out, QStringView text)
{
    out += u'"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'^') {
            out += QLatin1String("^^");
        } else if (c == u'"') {
            out += QLatin1String("^'");
        } else if (c == u'\r') {
            out += QLatin1String("^n");
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += QLatin1String("^n");
        } else {
            out += c;
        }
    }
    out += u'"';
}

void AppendProperty(QString& out, const char* name, const QString& kinds, QStringView value)
{
    out += QLatin1String(name);
    if (!kinds.isEmpty()) {
        // `kinds` is written as given, without escaping or quotes.
        out += QLatin1String(";TYPE=");
        out += kinds;
    }
    out += u':';
    AppendEscaped(out, value);
    out += u'\n';
}

void AppendStructured(QString& out, const char* name, const QString& kinds, std::initializer_list<QStringView> parts)
{
    // Only an all-empty list drops the line; empty parts among others keep their semicolons, so
    // {"Doe","","Jo"} gives Doe;;Jo.
    if (std::all_of(parts.begin(), parts.end(), [](QStringView part) { return part.isEmpty(); }))
        return;
    out += QLatin1String(name);
    if (!kinds.isEmpty()) {
        out += QLatin1String(";TYPE=");
        out += kinds;
    }
    out += u':';
    bool first = true;
    for (QStringView part : parts) {
        if (!first)
            out += u';';
        first = false;
        AppendEscaped(out, part);
    }
    out += u'\n';
}

}  // namespace vcard
