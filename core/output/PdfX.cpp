/*
 * Turns a finished PDF into CMYK PDF/X-3 by running Ghostscript as a separate program.
 * ProblemWithCmykProfile checks an ICC profile's header before it is used. ConvertToPdfX copies
 * the profile and the PDF into a temporary folder and writes there a PostScript prefix from
 * PdfXPrefix, whose pdfmarks add the PDF/X entries and the output intent. It then runs Ghostscript
 * on the prefix followed by the copy, and uses Occurrences to check that the trim and bleed boxes
 * survived. Only then does it write the result over the original path; every failure returns early
 * with a message naming the file.
 */
#include "output/PdfX.h"

#include "paths/AtomicFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QtEndian>

namespace output {
namespace {

// An ICC profile's header: 128 bytes, its signature "acsp" at 36, the
// device class at 12 and the data colour space at 16.
constexpr qsizetype kIccHeaderBytes = 128;
// Far beyond any real profile; a bound on what is read.
constexpr qint64 kMaxIccBytes = 64 * 1024 * 1024;
// Ghostscript is given this long before it is stopped: a run of a thousand
// cards takes seconds.
constexpr int kGhostscriptTimeoutMs = 10 * 60 * 1000;

// `text` as a PostScript string's contents.
QByteArray PostScriptString(const QString& text)
{
    // Each byte of the UTF-8 text is kept, except that parentheses and backslashes get a backslash
    // before them and control bytes below 0x20 become spaces. So "a(b)\n" becomes "a\(b\) ", which
    // cannot close the string early or break a line. Bytes of 0x80 and above pass through
    // unchanged.
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(c) < 0x20)
            out += ' ';
        else
            out += c;
    }
    return out;
}

// The PostScript run before the document: the output intent (the profile,
// 4 components) and the document's PDF/X entries, written as pdfmarks.
QByteArray PdfXPrefix(const QString& profilePath, const QString& title, const QString& condition)
{
    // The profile path is escaped like the title because the prefix opens it with PostScript's
    // file operator, reading the copied profile into the stream object. The condition, which is
    // the profile's base name, fills both OutputCondition and Info.
    const QByteArray icc = PostScriptString(profilePath);
    return "%!PS\n"
           "[ /GTS_PDFXVersion (PDF/X-3:2002) /Title (" + PostScriptString(title) + ") /Trapped /False\n"
           "  /DOCINFO pdfmark\n"
           "[ /_objdef {quorlin_icc} /type /stream /OBJ pdfmark\n"
           "[ {quorlin_icc} << /N 4 >> /PUT pdfmark\n"
           "[ {quorlin_icc} (" + icc + ") (r) file /PUT pdfmark\n"
           "[ /_objdef {quorlin_intent} /type /dict /OBJ pdfmark\n"
           "[ {quorlin_intent} << /Type /OutputIntent /S /GTS_PDFX\n"
           "  /OutputCondition (" + PostScriptString(condition) + ")\n"
           "  /OutputConditionIdentifier (Custom) /RegistryName (http://www.color.org)\n"
           "  /Info (" + PostScriptString(condition) + ")\n"
           "  /DestOutputProfile {quorlin_icc} >> /PUT pdfmark\n"
           "[ {Catalog} << /OutputIntents [ {quorlin_intent} ] >> /PUT pdfmark\n";
}

int Occurrences(const QByteArray& data, QByteArrayView what)
{
    // Counts non-overlapping matches, restarting the search just past each one: "/TrimBox" on
    // three pages counts 3.
    int n = 0;
    for (qsizetype at = data.indexOf(what); at >= 0; at = data.indexOf(what, at + what.size()))
        ++n;
    return n;
}

}  // namespace

QString FindGhostscript()
{
    return QStandardPaths::findExecutable(QStringLiteral("gs"));
}

QString ProblemWithCmykProfile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("the ICC profile %1 cannot be read: %2").arg(path, file.errorString());
    // The size bound is checked before anything is read, and at most the first 128 bytes are ever
    // read.
    if (file.size() > kMaxIccBytes)
        return QStringLiteral("%1 is not an ICC profile: it is larger than any (%2 bytes)")
            .arg(path, QString::number(file.size()));
    const QByteArray header = file.read(kIccHeaderBytes);
    // The file must hold a full header, carry "acsp" at byte 36, and give, big-endian in its first
    // four bytes, a size of at least 128. Any miss gives the same reason.
    if (header.size() < kIccHeaderBytes || header.mid(36, 4) != "acsp"
        || qFromBigEndian<quint32>(header.constData()) < kIccHeaderBytes)
        return QStringLiteral("%1 is not an ICC profile (no ICC header)").arg(path);
    const QByteArray deviceClass = header.mid(12, 4);
    const QByteArray space = header.mid(16, 4);
    // ICC signatures are four bytes padded with spaces, so trimming shows a space-padded 'RGB ' as
    // 'RGB'.
    if (deviceClass != "prtr" || space != "CMYK")
        return QStringLiteral("%1 is not a CMYK output profile: its class is '%2' and its colour space '%3' "
                              "(a printing profile has 'prtr' and 'CMYK')")
            .arg(path, QString::fromLatin1(deviceClass).trimmed(), QString::fromLatin1(space).trimmed());
    // An empty string means the profile is accepted.
    return QString();
}

PdfXResult ConvertToPdfX(const QString& path, const QString& iccProfile, const QString& ghostscript,
                         const QString& title)
{
    PdfXResult result;
    // fail stores the message in result.error, leaving ok false, and returns a copy. Any failure
    // before Ghostscript finishes therefore carries milliseconds of 0.
    const auto fail = [&](const QString& why) {
        result.error = QStringLiteral("Cannot make \"%1\" PDF/X: %2").arg(path, why);
        return result;
    };
    // The folder and all that is copied into it is deleted when `work` goes out of scope, on every
    // return path.
    QTemporaryDir work;
    if (!work.isValid())
        return fail(QStringLiteral("no temporary folder: %1").arg(work.errorString()));
    // Ghostscript reads only from the work folder (-dSAFER): the profile
    // and the document are copied there under names of our own.
    const QString profile = work.filePath(QStringLiteral("output.icc"));
    const QString input = work.filePath(QStringLiteral("input.pdf"));
    const QString converted = work.filePath(QStringLiteral("output.pdf"));
    const QString prefix = work.filePath(QStringLiteral("pdfx.ps"));
    if (!QFile::copy(iccProfile, profile))
        return fail(QStringLiteral("the ICC profile %1 cannot be copied").arg(iccProfile));
    if (!QFile::copy(path, input))
        return fail(QStringLiteral("it cannot be read"));
    {
        // The inner scope closes the file, so the prefix is fully on disk before Ghostscript reads
        // it.
        QFile file(prefix);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(PdfXPrefix(profile, title, QFileInfo(iccProfile).completeBaseName())) < 0)
            return fail(QStringLiteral("the temporary folder cannot be written"));
    }
    // An absolute path with a trailing slash, so the read permission covers the files inside the
    // work folder.
    const QString folder = QDir(work.path()).absolutePath() + QLatin1Char('/');
    // Order matters: the prefix comes before the input so its pdfmarks are seen before the
    // document. The output profile is the copy in the work folder.
    const QStringList arguments = {
        QStringLiteral("-q"),
        QStringLiteral("-dBATCH"),
        QStringLiteral("-dNOPAUSE"),
        QStringLiteral("-dSAFER"),
        QStringLiteral("--permit-file-read=") + folder,
        QStringLiteral("-sDEVICE=pdfwrite"),
        QStringLiteral("-dPDFX=true"),
        QStringLiteral("-sColorConversionStrategy=CMYK"),
        QStringLiteral("-sProcessColorModel=DeviceCMYK"),
        QStringLiteral("-sOutputICCProfile=") + profile,
        QStringLiteral("-dEmbedAllFonts=true"),
        QStringLiteral("-dSubsetFonts=true"),
        // Pictures stay at their own resolution.
        QStringLiteral("-dDownsampleColorImages=false"),
        QStringLiteral("-dDownsampleGrayImages=false"),
        QStringLiteral("-dDownsampleMonoImages=false"),
        QStringLiteral("-dAutoFilterColorImages=false"),
        QStringLiteral("-sColorImageFilter=FlateEncode"),
        QStringLiteral("-sOutputFile=") + converted,
        prefix,
        input,
    };
    QProcess gs;
    gs.setWorkingDirectory(work.path());
    // Merging stdout and stderr lets readAll below collect Ghostscript's error messages for the
    // failure text.
    gs.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    gs.start(ghostscript, arguments, QIODevice::ReadOnly);
    if (!gs.waitForStarted())
        return fail(QStringLiteral("Ghostscript (%1) did not start: %2").arg(ghostscript, gs.errorString()));
    // On timeout the process is killed and waited for, so it does not outlive the folder it writes
    // into.
    if (!gs.waitForFinished(kGhostscriptTimeoutMs)) {
        gs.kill();
        gs.waitForFinished();
        return fail(QStringLiteral("Ghostscript did not finish"));
    }
    // Measured from just before launch to exit.
    result.milliseconds = clock.elapsed();
    const QString said = QString::fromLocal8Bit(gs.readAll()).trimmed();
    // A crash or a nonzero exit code fails, with Ghostscript's trimmed output appended when it
    // said anything.
    if (gs.exitStatus() != QProcess::NormalExit || gs.exitCode() != 0)
        return fail(QStringLiteral("Ghostscript failed (exit %1)%2")
                        .arg(QString::number(gs.exitCode()), said.isEmpty() ? QString() : QStringLiteral(": ") + said));
    QFile out(converted);
    if (!out.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Ghostscript wrote nothing"));
    const QByteArray bytes = out.readAll();
    // The boxes a print shop cuts by must come through.
    QFile original(input);
    // The input copy is the unconverted PDF; if it cannot be read, `before` is empty and both box
    // checks pass.
    const QByteArray before = original.open(QIODevice::ReadOnly) ? original.readAll() : QByteArray();
    for (const QByteArrayView box : {QByteArrayView("/TrimBox"), QByteArrayView("/BleedBox")}) {
        // A box fails the conversion when it appears fewer times in the output than in the input.
        // For example, 4 TrimBoxes before and 0 after gives the message naming "TrimBox".
        if (Occurrences(bytes, box) < Occurrences(before, box))
            return fail(QStringLiteral("Ghostscript left out the pages' %1").arg(QString::fromLatin1(box.sliced(1))));
    }
    paths::AtomicFile target(path);
    QString error;
    // The original path is touched only here, after every check. A failed Open, a short write or a
    // failed Commit returns AtomicFile's error, or a generic one when it gave none.
    if (!target.Open(&error) || target.write(bytes) != bytes.size() || !target.Commit(&error))
        return fail(error.isEmpty() ? QStringLiteral("it cannot be replaced") : error);
    result.ok = true;
    return result;
}

}  // namespace output
