#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Reading the end of a PDF document as Qt's PDF engine writes it, and
// appending an incremental update to it: what TextPdfWriter needs to give
// the document's fonts new ToUnicode maps without rewriting the file.
namespace output::pdf {

// One font of the document: a Type0 font over an embedded CIDFontType2
// subset (Qt writes every font so) and its ToUnicode stream.
struct EmbeddedFont {
    QByteArray baseFont;          // the font's /BaseFont name, without the slash
    int toUnicodeObject = 0;      // the object number of its ToUnicode stream
    int glyphCount = 0;           // glyphs in the embedded subset (its CIDSet or maxp table)
    QHash<int, QString> toUnicode;  // the ToUnicode map as written: CID -> text
    // The Type0 font and its CIDFont: object numbers and dictionaries as
    // written, and the subset's name as its descriptor gives it
    // ("ABCDEF+Name", without the slash; empty when none is given).
    int fontObject = 0;
    int descendantObject = 0;
    QByteArray fontDictionary;
    QByteArray descendantDictionary;
    QByteArray subsetName;
};

// What an update needs to know of the document it extends.
struct DocumentEnd {
    qint64 xrefOffset = 0;  // where the last cross-reference section starts
    int size = 0;           // the trailer's /Size
    QByteArray root;        // the trailer's /Root, /Info and /ID values as written
    QByteArray info;        //   (/Info and /ID may be empty)
    QByteArray id;
    QList<EmbeddedFont> fonts;  // every Type0 font whose objects lie in the tail
    // For an outline: the catalog's entries as written (empty when the
    // catalog does not lie in the head given) and the page objects in page
    // order (empty unless the page tree is one /Kids list lying in the tail).
    int catalogObject = 0;
    QList<std::pair<QByteArray, QByteArray>> catalog;
    QList<int> pages;
};

// Reads the document's end from `tail`: the document's last bytes, starting
// at offset `tailStart` of the file and running to its end. The cross-
// reference table, the trailer and each font's objects must lie in the
// tail; a font some of whose objects do not, or that is not embedded, is
// left out. Nothing when the end is not a classic cross-reference table and
// trailer followed by startxref and %%EOF.
// With `head`, the document's first bytes, the catalog is read from it when
// it lies there (Qt writes it before the first page).
std::optional<DocumentEnd> ReadDocumentEnd(QByteArrayView tail, qint64 tailStart, QByteArrayView head = {});

// The objects that give the document an outline (bookmarks) of one entry
// per page, titled `titles[i]` for page i (pages without a title, or
// beyond the titles, get none), each showing its whole page (/Fit): a new
// version of the catalog pointing at the outline and opening the document
// with it shown, the outline's root and its entries, numbered from
// end.size on. `size` receives the trailer's new /Size. Nothing when the
// end lacks the catalog or the pages, or no page has a title.
QList<std::pair<int, QByteArray>> OutlineObjects(const DocumentEnd& end, const QStringList& titles, int* size);

// The page objects (/Type /Page) that lie whole in `text`, a stretch of the
// document as written: object number -> the page's dictionary as written.
QList<std::pair<int, QByteArray>> PageObjectsIn(QByteArrayView text);

// The boxes a page is given (PageWithBoxes), in points, measured from the
// page's top-left corner downwards as the page is painted. A box left empty
// is not written.
struct PageBoxes {
    QSizeF page;   // the page's exact size, written as its MediaBox
    QRectF trim;   // the finished piece, after cutting (TrimBox)
    QRectF bleed;  // what is printed before cutting (BleedBox)
};

// The size of the page dictionary `page` as its MediaBox [0 0 W H] gives
// it; nothing for a MediaBox of another form, or none.
std::optional<QSizeF> WrittenPageSize(QByteArrayView page);

// A new version of the page dictionary `page` (as PageObjectsIn gives it)
// with the boxes of `boxes`. Qt's PDF engine writes the MediaBox in whole
// points, [0 0 W H] with W and H rounded, and draws each page from the top
// edge at H: the new MediaBox keeps that top edge and has the page's exact
// size ([0 H-h w H]), the other boxes are placed in the same frame. Nothing
// when the page's MediaBox is not of that form, or lies further than a point
// from the exact size (the page is of another size than `boxes` says).
std::optional<QByteArray> PageWithBoxes(QByteArrayView page, const PageBoxes& boxes);

// New versions of the Type0 fonts and CIDFonts of `end` whose /BaseFont
// lacks the subset's tag that their descriptor's /FontName carries (Qt's
// engine writes "Name" there and "ABCDEF+Name" in the descriptor): their
// /BaseFont becomes the tagged name, so that checkers see embedded subsets.
QList<std::pair<int, QByteArray>> SubsetNameObjects(const DocumentEnd& end);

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
// The same with `objects` (object number, body written as it is) added or
// replaced too, and the trailer's /Size set to `size`.
QByteArray IncrementalUpdate(const DocumentEnd& end, qint64 documentSize,
                             const QList<std::pair<int, QByteArray>>& streams,
                             const QList<std::pair<int, QByteArray>>& objects, int size);

}  // namespace output::pdf
