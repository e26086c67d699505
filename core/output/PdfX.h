#pragma once

#include <QString>

// PDF/X for print shops that ask for it: a finished PDF converted to CMYK
// PDF/X-3 with an output intent by Ghostscript, run as a program.
namespace output {

// The CMYK output profile Ghostscript's packages install, taken when no
// profile is given.
inline constexpr const char* kDefaultCmykProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// The Ghostscript program ("gs") on the PATH; empty when there is none.
QString FindGhostscript();

// Why the file at `path` cannot be a PDF/X output intent: unreadable, not an
// ICC profile, or not an output profile (device class 'prtr') of CMYK
// colour; empty when it can. The reason names the file.
QString ProblemWithCmykProfile(const QString& path);

struct PdfXResult {
    bool ok = false;
    QString error;          // why not, naming the file, when not ok
    qint64 milliseconds = 0;  // Ghostscript's own time
};

// Converts the PDF at `path` in place into CMYK PDF/X-3 with the output
// intent of `iccProfile` (which ProblemWithCmykProfile accepts), running
// `ghostscript` (FindGhostscript) with an argument list in a temporary
// folder. The page boxes (TrimBox, BleedBox) are kept: restored from the
// original where Ghostscript leaves them out. Text stays text and fonts
// stay embedded. `path` is replaced only by a complete conversion; on
// failure it is left as it was.
PdfXResult ConvertToPdfX(const QString& path, const QString& iccProfile, const QString& ghostscript,
                         const QString& title);

}  // namespace output
