/*
 * Decides which UTF-16 code units count as controls and rewrites text around them. ControlAt
 * treats a lone surrogate as a control and leaves other units to IsControlCharacter. The three
 * text functions share it to escape, detect or replace such units.
 */
#include "report/VisibleText.h"

namespace report {
namespace {

// Whether the code unit at `i` is a surrogate without its pair.
bool LoneSurrogateAt(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text[i - 1].isHighSurrogate();
    return false;
}

bool ControlAt(QStringView text, qsizetype i)
{
    return text[i].isSurrogate() ? LoneSurrogateAt(text, i) : IsControlCharacter(text[i]);
}

// "\x1B", "\u202E".
QString Escape(char16_t u)
{
    const bool small = u < 0x100;
    return (small ? QStringLiteral("\\x") : QStringLiteral("\\u"))
        + QString::number(u, 16).toUpper().rightJustified(small ? 2 : 4, QLatin1Char('0'));
}

}  // namespace

bool IsControlCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)
        || u == 0x2028 || u == 0x2029;
}

QString EscapeControls(QStringView text, LineBreaks breaks)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A paired surrogate is no control, so both halves are copied and the pair stays whole.
        if (!ControlAt(text, i) || (c == u'\n' && breaks == LineBreaks::Keep)) {
            shown += c;
            continue;
        }
        shown += Escape(c.unicode());
    }
    return shown;
}

bool HoldsControlCharacters(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (ControlAt(text, i))
            return true;
    }
    return false;
}

QString WithoutControls(QStringView text)
{
    QString clean;
    clean.reserve(text.size());
    bool inRun = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (ControlAt(text, i)) {
            // Only the first control of a run adds a space, and simplified() then merges it with
            // neighbouring white space and trims the ends: "a\x1B\x1B b" becomes "a b".
            if (!inRun)
                clean += u' ';
            inRun = true;
        } else {
            clean += text[i];
            inRun = false;
        }
    }
    return clean.simplified();
}

}  // namespace report
