#pragma once

#include <QString>
#include <QStringView>

namespace report {

// True for a UTF-16 code unit that must not reach a terminal or a message box
// as it is, because it is no text but an instruction to whatever shows it:
// the C0 controls (U+0000 to U+001F), DEL and the C1 controls (U+007F to
// U+009F), which terminals take as escape sequences (a window title, a
// cleared screen); the bidirectional embeddings, overrides and isolates
// (U+202A to U+202E, U+2066 to U+2069), which reorder the rest of a line so
// that it reads as something else; and the line and paragraph separators
// (U+2028, U+2029). (The functions below over text also treat a surrogate
// without its pair so: it is no character at all.)
// The left-to-right and right-to-left marks (U+200E, U+200F, U+061C) are
// text: they move no more than the neutral characters beside them, cannot
// hide anything, and phone books in right-to-left languages put them around
// numbers.
bool IsControlCharacter(QChar c);

// Whether a line break (U+000A) is kept as it is by EscapeControls: a
// message box shows several lines; a terminal line is one line.
enum class LineBreaks { Escape, Keep };

// `text` with every IsControlCharacter code unit written as a visible
// escape: "\x1B" below U+0100, "\u202E" above (upper-case hex). Every other
// character, a backslash included, stays as it is; a valid surrogate pair
// stays whole. The text as data files, the vCard reader and file names
// hand it on; shown by the command-line tool on its streams and by the
// desktop program in its boxes.
QString EscapeControls(QStringView text, LineBreaks breaks = LineBreaks::Escape);

// True when `text` holds any IsControlCharacter code unit.
bool HoldsControlCharacters(QStringView text);

// `text` for a place that shows one plain line and cannot show an escape
// (a PDF document's title): each IsControlCharacter code unit becomes a
// space, then every run of white space one space, none at the ends.
QString WithoutControls(QStringView text);

}  // namespace report
