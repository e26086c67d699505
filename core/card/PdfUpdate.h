#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Reading the end of a PDF document as Qt's PDF engine writes it, and
// appending an incremental update to it: what TextPdfWriter needs to give
// the document's fonts new ToUnicode maps without rewriting the file.
namespace card::pdf {

// One font of the document: a Type0 font over an embedded CIDFontType2
// subset (Qt writes every font so) and its ToUnicode stream.
struct EmbeddedFont {
    QByteArray baseFont;          // the font's /BaseFont name, without the slash
    int toUnicodeObject = 0;      // the object number of its ToUnicode stream
    int glyphCount = 0;           // glyphs in the embedded subset (its CIDSet or maxp table)
    QHash<int, QString> toUnicode;  // the ToUnicode map as written: CID -> text
};

// What an update needs to know of the document it extends.
struct DocumentEnd {
    qint64 xrefOffset = 0;  // where the last cross-reference section starts
    int size = 0;           // the trailer's /Size
    QByteArray root;        // the trailer's /Root, /Info and /ID values as written
    QByteArray info;        //   (/Info and /ID may be empty)
    QByteArray id;
    QList<EmbeddedFont> fonts;  // every Type0 font whose objects lie in the tail
};

// Reads the document's end from `tail`: the document's last bytes, starting
// at offset `tailStart` of the file and running to its end. The cross-
// reference table, the trailer and each font's objects must lie in the
// tail; a font some of whose objects do not, or that is not embedded, is
// left out. Nothing when the end is not a classic cross-reference table and
// trailer followed by startxref and %%EOF.
std::optional<DocumentEnd> ReadDocumentEnd(QByteArrayView tail, qint64 tailStart);

// The entries of a ToUnicode CMap (bfchar and bfrange, in either form):
// CID -> text. Nothing when the stream cannot be read.
std::optional<QHash<int, QString>> ParseToUnicode(QByteArrayView cmap);

// A ToUnicode CMap for two-byte CIDs mapping CID `i` to `texts[i]`; CIDs
// with an empty text are left out (they copy as nothing).
QByteArray ToUnicodeCMap(const QList<QString>& texts);

// The bytes to append to a document of `documentSize` bytes whose end is
// `end`: a new version of each object of `streams` (object number, stream
// data, written deflated), a cross-reference section for them and a trailer
// pointing back to the document's own.
QByteArray IncrementalUpdate(const DocumentEnd& end, qint64 documentSize,
                             const QList<std::pair<int, QByteArray>>& streams);

}  // namespace card::pdf
