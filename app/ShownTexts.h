#pragma once

#include <QString>

namespace app {

// The engine speaks English: its messages ("Done.", "No files added.", the
// progress bar's "Processing: " and "Progress Bar", the frame of the error
// report) are the program's own texts, and are the same in files, logs and
// the command-line tool whatever the user's language. The desktop program
// translates them where it shows them, through this function: a text it
// knows comes back in the user's language, any other text (a file name, an
// error description from a reader) unchanged. Without a translation loaded
// every text comes back exactly as given.
QString ShownText(const QString& text);

}  // namespace app
