#pragma once

#include <QPdfWriter>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <memory>
#include <utility>

class QFont;
class QIODevice;
class QPainter;
class QPoint;
class QString;

namespace output {

// Draws one line of card text (no line breaks) with the painter's font and
// pen, its baseline's left end at `origin`, as QPainter::drawText(origin,
// text) does.
//
// On a page of Qt's PDF engine (QPdfWriter, and printers, which print
// through it) the line is laid out once and drawn glyph run by glyph run,
// the same glyphs in the same places:
//  - a run in a colour bitmap font (Noto Color Emoji's CBDT glyphs), which
//    the engine embeds as empty outlines, is drawn as a picture as well,
//    under its invisible glyphs, so it shows as in raster output and still
//    copies as text;
//  - on a TextPdfWriter every glyph is recorded with the characters it
//    stands for (TextPdfWriter::Finish).
// Raster devices get QPainter::drawText itself: their pixels do not change.
// On a PDF page, a line whose font is too large for Qt to open (over 65,535
// pixels: it would draw boxes in a font of no name) is not drawn, and
// TakeTextFailure says why: the sinks (PageSink.h) make it an error of
// their output.
void DrawTextLine(QPainter& painter, const QPoint& origin, const QString& text);

// Why a line DrawTextLine was given on this thread since the last call was
// not drawn (the first such line); empty when every line was.
QString TakeTextFailure();

// A line laid out ahead for PDF pages (ShapeLineAhead): its glyphs as plain
// numbers, free of the thread that made it.
struct ShapedAhead;

// Lays `text` out in `font` as DrawTextLine does on a PDF page of `dpi`,
// on any thread, so that the page's own thread draws it without laying it
// out again. nullptr when the line needs more than the font's own glyphs
// (a fallback font), or is not one line: DrawTextLine then lays it out
// itself. Meant for worker threads: each thread that calls it keeps a
// painter of its own until the thread ends, which must be before the
// QGuiApplication goes.
std::shared_ptr<const ShapedAhead> ShapeLineAhead(const QFont& font, const QString& text, int dpi);

// DrawTextLine with the line laid out ahead; `ahead` is used only where it
// was made for this text, the painter's font and its device's resolution.
// Drawing keeps the line in the drawing thread's fonts with `ahead`, for the
// copies drawn after it: once drawn, `ahead` belongs to that thread, which
// must be the one to let it go.
void DrawTextLine(QPainter& painter, const QPoint& origin, const QString& text, const ShapedAhead* ahead);

class PdfTap;
// Holds the device a TextPdfWriter writes through; a base of it, so that the
// device exists before the QPdfWriter that writes into it.
struct PdfTapHolder {
    explicit PdfTapHolder(QIODevice* target);
    ~PdfTapHolder();
    std::unique_ptr<PdfTap> tap;
};

// A QPdfWriter whose text copies as it reads.
//
// Qt's PDF engine (6.4) gives each embedded font a ToUnicode map made
// backwards from the font's cmap: a glyph maps to the lowest code point
// below U+10000 that reaches it. Where several code points reach one glyph
// the lowest wins, which is often the wrong one: Noto Sans CJK draws the
// Kangxi radical U+2F4A and the ideograph U+6728 (木) with one glyph, so
// "木村" copies as radicals, and some fonts reach the space glyph from TAB.
// A glyph that shaping made (the "fi" ligature, an Arabic joining form) maps
// to its presentation form's code point (U+FB01, U+FExx) if it has one, and
// a glyph no code point below U+10000 reaches (emoji, ideographs beyond the
// BMP, most Indic conjuncts) to nothing.
//
// Text drawn on this writer through DrawTextLine is recorded glyph by glyph
// with the characters each glyph shows. Finish(), called once the painter
// has ended, appends to the document an update (PDF incremental update: new
// versions of the ToUnicode streams, an xref section and a trailer) that
// maps the glyphs of every font so drawn to those characters. A font whose
// subset does not match the record (text drawn some other way, an engine
// that works differently) keeps Qt's map; so does the whole document when
// its end cannot be read as expected.
//
// Written through to `target`, which must be open for writing; only the
// document's last page and its end are kept in memory. One writer belongs to
// one thread.
class TextPdfWriter : private PdfTapHolder, public QPdfWriter {
public:
    explicit TextPdfWriter(QIODevice* target);
    ~TextPdfWriter() override;

    bool newPage() override;

    // Appends the corrected maps; call once, after the painter has ended.
    // Returns the number of fonts whose maps were replaced. A failed write
    // shows on the target device as any other.
    int Finish();

    // The outline (bookmarks) Finish gives the document: one entry per page
    // titled titles[i] (PdfUpdate.h, OutlineObjects); none by default.
    void SetPageTitles(const QStringList& titles) { m_pageTitles = titles; }

    // The TrimBox and BleedBox Finish gives every page, in points from the
    // page's top-left corner; empty rectangles (the default) give none.
    void SetPageBoxes(const QRectF& trim, const QRectF& bleed)
    {
        m_trim = trim;
        m_bleed = bleed;
    }

    // Kept to know each page's exact size: Qt's engine writes every page's
    // MediaBox in whole points (A4 as 595 x 842 instead of 595.28 x
    // 841.89), and Finish gives each page its exact size again.
    bool setPageLayout(const QPageLayout& layout) override;
    bool setPageSize(const QPageSize& size) override;

    class Record;
    Record& TextRecord() { return *m_record; }

private:
    // Adds the page size set now to m_pageSizes.
    void KeepPageSize();
    // The page objects written so far, caught as they pass.
    void KeepPageObjects();
    // The new versions of the page objects that Finish writes: exact
    // MediaBoxes, and the boxes of SetPageBoxes.
    QList<std::pair<int, QByteArray>> PageObjectUpdates() const;

    std::unique_ptr<Record> m_record;
    QStringList m_pageTitles;
    QRectF m_trim;
    QRectF m_bleed;
    QList<QSizeF> m_pageSizes;  // every page size set, in points, exact
    QList<std::pair<int, QByteArray>> m_pageObjects;
};

}  // namespace output
