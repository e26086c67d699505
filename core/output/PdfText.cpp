#include "output/PdfText.h"

#include "output/PdfUpdate.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPageLayout>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace output {

// Passes everything written on to the target and keeps what was written
// since the last StartTail(): the end of the document, which Qt's PDF
// engine writes when the painter ends (the last page, the fonts, the
// cross-reference table and the trailer).
class PdfTap final : public QIODevice {
public:
    explicit PdfTap(QIODevice* target) : m_target(target) { open(QIODevice::WriteOnly); }

    bool isSequential() const override { return true; }

    void StartTail()
    {
        m_tail.clear();
        m_tailStart = m_written;
    }
    QByteArrayView Tail() const { return m_tail; }
    // The document's first bytes (up to kHeadBytes), where Qt writes the
    // catalog.
    QByteArrayView Head() const { return m_head; }
    qint64 TailStart() const { return m_tailStart; }
    qint64 Written() const { return m_written; }
    void DropTail() { m_tail = QByteArray(); }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 written = m_target->write(data, size);
        if (written > 0) {
            if (m_head.size() < kHeadBytes)
                m_head.append(data, std::min<qint64>(written, kHeadBytes - m_head.size()));
            m_tail.append(data, written);
            m_written += written;
        }
        return written;
    }

private:
    static constexpr qsizetype kHeadBytes = 64 * 1024;

    QIODevice* m_target;
    QByteArray m_head;
    QByteArray m_tail;
    qint64 m_tailStart = 0;
    qint64 m_written = 0;
};

namespace {

// Colour glyphs are drawn into pictures no finer than this many pixels per
// em: Noto Color Emoji's bitmaps are 136 pixels wide at 109 pixels per em,
// so more would only enlarge the document.
constexpr qreal kColourPixelsPerEm = 128;

// One glyph run of a laid-out line, with the characters each glyph stands
// for (empty for the further glyphs of a cluster whose first glyph stands
// for it all).
struct ShapedRun {
    QGlyphRun glyphs;
    QList<QString> texts;
    QList<int> starts;      // where in the line each glyph's characters start
    bool colour = false;    // a colour bitmap font: its glyphs are drawn as pictures too
    bool recorded = false;  // in the document's record: drawing it again adds no glyph
};

struct ShapedLine {
    qreal ascent = 0;
    std::vector<ShapedRun> runs;
};

// A code point of a line: where it starts and how many code units it takes.
struct CodePoint {
    qsizetype at;
    qsizetype size;
};

QList<CodePoint> CodePoints(const QString& text)
{
    QList<CodePoint> points;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype size = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        points.append({i, size});
        i += size;
    }
    return points;
}

// The text one glyph stands for when it stands for several characters.
// Readers put right-to-left text into logical order by reversing it
// character by character, those of one glyph included (poppler does), so a
// right-to-left cluster (the lam-alef ligature) is kept reversed.
QString ClusterText(const QString& logical)
{
    const QList<uint> points = logical.toUcs4();
    if (points.size() < 2)
        return logical;
    const QChar::Direction first = QChar::direction(char32_t(points.front()));
    if (first != QChar::DirR && first != QChar::DirAL)
        return logical;
    QList<uint> reversed(points.rbegin(), points.rend());
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(reversed.constData()), reversed.size());
}

quint32 NominalGlyph(const QRawFont& font, const QString& character)
{
    const QList<quint32> glyphs = font.glyphIndexesForString(character);
    return glyphs.size() == 1 ? glyphs[0] : 0;
}

// What each glyph of a line's runs stands for (by run, then glyph): the
// characters, and where in the line the first of them is.
struct GlyphSources {
    std::vector<QList<QString>> texts;
    std::vector<QList<int>> starts;
};

// The characters each glyph of `runs` (the glyph runs of `layout`'s one
// line showing `text`) stands for.
//
// Qt 6.4 tells which characters made which glyphs only through
// QTextLayout::glyphRuns(from, length): the glyphs of the clusters the
// range touches. A glyph that equals, in order, the cmap glyphs of the
// characters (no shaping beyond kerning) stands for its character; so do the
// glyphs of a cluster of as many glyphs as characters, each the cmap glyph
// of its character (a letter and a combining mark). The first glyph of any
// other cluster (a ligature, a joining form, an emoji sequence) stands for
// all of the cluster's characters (ClusterText), its further glyphs for
// none.
GlyphSources GlyphTexts(const QTextLayout& layout, const QList<QGlyphRun>& runs, const QString& text)
{
    GlyphSources sources;
    std::vector<QList<QString>>& texts = sources.texts;
    texts.resize(runs.size());
    sources.starts.resize(runs.size());
    for (qsizetype r = 0; r < runs.size(); ++r) {
        texts[r].resize(runs[r].glyphIndexes().size());
        sources.starts[r].fill(int(text.size()), runs[r].glyphIndexes().size());
    }

    if (runs.size() == 1 && !runs[0].isRightToLeft()) {
        const QList<quint32> glyphs = runs[0].glyphIndexes();
        if (glyphs.size() == text.size() && glyphs == runs[0].rawFont().glyphIndexesForString(text)) {
            for (qsizetype i = 0; i < text.size(); ++i) {
                texts[0][i] = text.mid(i, 1);
                sources.starts[0][i] = int(i);
            }
            return sources;
        }
    }

    // Each glyph of the line, numbered in run order; found again by its
    // index, font and place.
    struct Occurrence {
        qsizetype run;
        qsizetype glyph;
    };
    std::vector<Occurrence> occurrences;
    QMultiHash<quint32, int> byGlyph;
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const QList<quint32> glyphs = runs[r].glyphIndexes();
        for (qsizetype g = 0; g < glyphs.size(); ++g) {
            byGlyph.insert(glyphs[g], static_cast<int>(occurrences.size()));
            occurrences.push_back({r, g});
        }
    }
    const auto find = [&](const QGlyphRun& part, qsizetype k) {
        const quint32 glyph = part.glyphIndexes()[k];
        const QPointF at = part.positions().value(k);
        for (auto it = byGlyph.constFind(glyph); it != byGlyph.constEnd() && it.key() == glyph; ++it) {
            const Occurrence& o = occurrences[*it];
            const QPointF place = runs[o.run].positions().value(o.glyph);
            if (runs[o.run].rawFont() == part.rawFont() && std::abs(place.x() - at.x()) < 1e-3
                && std::abs(place.y() - at.y()) < 1e-3)
                return *it;
        }
        return -1;
    };

    struct Cluster {
        qsizetype from = 0;
        qsizetype to = 0;
        QList<int> glyphs;  // occurrences, ascending
        QList<CodePoint> points;
    };
    std::vector<Cluster> clusters;
    for (const CodePoint& point : CodePoints(text)) {
        QList<int> found;
        for (const QGlyphRun& part : layout.glyphRuns(static_cast<int>(point.at), static_cast<int>(point.size))) {
            for (qsizetype k = 0; k < part.glyphIndexes().size(); ++k) {
                const int o = find(part, k);
                if (o >= 0 && !found.contains(o))
                    found.append(o);
            }
        }
        const bool joins = !clusters.empty()
                           && (found.isEmpty() || clusters.back().glyphs.isEmpty()
                               || std::any_of(found.begin(), found.end(),
                                              [&](int o) { return clusters.back().glyphs.contains(o); }));
        if (!joins)
            clusters.push_back({point.at, point.at, {}, {}});
        Cluster& cluster = clusters.back();
        cluster.to = point.at + point.size;
        cluster.points.append(point);
        for (const int o : found) {
            if (!cluster.glyphs.contains(o))
                cluster.glyphs.append(o);
        }
    }

    for (Cluster& cluster : clusters) {
        if (cluster.glyphs.isEmpty())
            continue;
        std::sort(cluster.glyphs.begin(), cluster.glyphs.end());
        bool oneToOne = cluster.glyphs.size() == cluster.points.size();
        for (qsizetype k = 0; oneToOne && k < cluster.glyphs.size(); ++k) {
            const Occurrence& o = occurrences[cluster.glyphs[k]];
            const QString character = text.mid(cluster.points[k].at, cluster.points[k].size);
            oneToOne = NominalGlyph(runs[o.run].rawFont(), character) == runs[o.run].glyphIndexes()[o.glyph];
        }
        for (qsizetype k = 0; k < cluster.glyphs.size(); ++k) {
            const Occurrence& o = occurrences[cluster.glyphs[k]];
            sources.starts[o.run][o.glyph] = int(oneToOne ? cluster.points[k].at : cluster.from);
            if (oneToOne)
                texts[o.run][o.glyph] = text.mid(cluster.points[k].at, cluster.points[k].size);
            else if (k == 0)
                texts[o.run][o.glyph] = ClusterText(text.mid(cluster.from, cluster.to - cluster.from));
        }
    }
    return sources;
}

// What tells a font's face (a font file, or a face of a collection) from
// others: a digest of its glyph tables. Worked out once per family, style
// and weight in the process; fonts of one face at other sizes, or
// emboldened, get the same key.
QByteArray FaceKey(const QRawFont& font)
{
    static std::mutex mutex;
    static QHash<QString, QByteArray> keys;
    const QString name = font.familyName() + QLatin1Char('\n') + font.styleName() + QLatin1Char('\n')
                         + QString::number(font.weight()) + QLatin1Char('\n') + QString::number(int(font.style()));
    {
        std::lock_guard lock(mutex);
        const auto it = keys.constFind(name);
        if (it != keys.constEnd())
            return *it;
    }
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (font.fontTable("head").isEmpty()) {
        // Not an sfnt font: its names are all there is to go by.
        hash.addData(name.toUtf8());
    } else {
        for (const char* table : {"head", "name", "maxp", "cmap"})
            hash.addData(font.fontTable(table));
    }
    const QByteArray key = hash.result();
    std::lock_guard lock(mutex);
    keys.insert(name, key);
    return key;
}

bool IsColourFont(const QRawFont& font)
{
    return !font.fontTable("CBLC").isEmpty() || !font.fontTable("sbix").isEmpty();
}

// `runs` cut where a glyph of another run lies between two of a run's
// glyphs, and the pieces put in order from left to right (pieces that start
// at one place in the order of their characters): the order in which
// QPainter::drawText hands a line's glyphs to the engine, script item by
// script item. QTextLayout gives one run per font for the whole line; drawn
// so, a mark from a fallback font (placed where the next letter starts,
// drawn leftwards over its own) would follow the whole line in the document
// instead of its letter, and readers that attach marks to the character
// before them in the document would put it on the wrong one.
std::vector<ShapedRun> InVisualOrder(std::vector<ShapedRun> runs)
{
    std::vector<std::pair<qreal, size_t>> all;  // every glyph's x and run
    for (size_t r = 0; r < runs.size(); ++r) {
        for (const QPointF& at : runs[r].glyphs.positions())
            all.push_back({at.x(), r});
    }
    const auto anotherBetween = [&](size_t run, qreal a, qreal b) {
        const qreal low = std::min(a, b);
        const qreal high = std::max(a, b);
        return std::any_of(all.begin(), all.end(), [&](const std::pair<qreal, size_t>& g) {
            return g.second != run && g.first >= low && g.first <= high;
        });
    };
    struct Piece {
        qreal left;
        int start;
        ShapedRun run;
    };
    std::vector<Piece> pieces;
    for (size_t r = 0; r < runs.size(); ++r) {
        const QList<quint32> glyphs = runs[r].glyphs.glyphIndexes();
        const QList<QPointF> positions = runs[r].glyphs.positions();
        qsizetype start = 0;
        for (qsizetype i = 1; i <= glyphs.size(); ++i) {
            if (i < glyphs.size() && !anotherBetween(r, positions[i - 1].x(), positions[i].x()))
                continue;
            ShapedRun piece;
            piece.glyphs = runs[r].glyphs;
            piece.glyphs.setGlyphIndexes(glyphs.mid(start, i - start));
            piece.glyphs.setPositions(positions.mid(start, i - start));
            piece.texts = runs[r].texts.mid(start, i - start);
            piece.starts = runs[r].starts.mid(start, i - start);
            piece.colour = runs[r].colour;
            qreal left = positions[start].x();
            for (qsizetype k = start; k < i; ++k)
                left = std::min(left, positions[k].x());
            const int first = *std::min_element(piece.starts.begin(), piece.starts.end());
            pieces.push_back({left, first, std::move(piece)});
            start = i;
        }
    }
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        return a.left < b.left || (a.left == b.left && a.start < b.start);
    });
    std::vector<ShapedRun> ordered;
    for (Piece& piece : pieces)
        ordered.push_back(std::move(piece.run));
    return ordered;
}

// The largest pixel size Qt opens a font at; past it, its fonts are boxes.
constexpr qreal kLargestPixelSize = 0xffff;

// Lays `text` out as QPainter::drawText does on `painter`: its font
// resolved for its device, its layout direction, one line. Nothing when the
// text does not fit one line (a line separator); throws std::runtime_error
// when its font is too large to be opened.
std::optional<ShapedLine> Shape(const QPainter& painter, const QString& text,
                                const std::function<bool(const QRawFont&)>& isColour)
{
    QTextLayout layout(text, painter.font(), painter.device());
    QTextOption option;
    option.setTextDirection(painter.layoutDirection());
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return std::nullopt;
    }
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    if (layout.lineCount() != 1 || line.textLength() != text.size())
        return std::nullopt;

    ShapedLine shaped;
    shaped.ascent = line.ascent();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // Past the largest size Qt opens a font at, it draws boxes in a font
    // of no name, size, glyphs or tables: nothing to draw or record.
    for (const QGlyphRun& run : runs) {
        const qreal size = run.rawFont().isValid() ? run.rawFont().pixelSize() : 0;
        if (size <= 0 || size > kLargestPixelSize) {
            const QFont& font = painter.font();
            const int dpi = painter.device()->logicalDpiY();
            const qreal pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * dpi / 72;
            throw std::runtime_error(
                QStringLiteral("the text \"%1\" is too large to draw (%2 pixels high at %3 dpi, where Qt draws "
                               "at most %4)")
                    .arg(text.left(40), QString::number(std::lround(pixels)), QString::number(dpi),
                         QString::number(kLargestPixelSize))
                    .toStdString());
        }
    }

    GlyphSources sources = GlyphTexts(layout, runs, text);
    for (qsizetype r = 0; r < runs.size(); ++r) {
        ShapedRun run;
        run.glyphs = runs[r];
        run.texts = std::move(sources.texts[r]);
        run.starts = std::move(sources.starts[r]);
        run.colour = isColour(runs[r].rawFont());
        shaped.runs.push_back(std::move(run));
    }
    if (shaped.runs.size() > 1)
        shaped.runs = InVisualOrder(std::move(shaped.runs));
    return shaped;
}

// A colour glyph drawn as a picture, and where the picture goes relative to
// the glyph's origin.
struct ColourGlyph {
    QImage picture;
    QRectF rect;
};

// Draws a colour glyph as a picture at `scale` pixels per unit: the raster
// engine draws colour bitmap glyphs, which Qt's PDF engine embeds as empty
// outlines.
ColourGlyph DrawColourGlyph(const QRawFont& font, quint32 glyph, qreal scale)
{
    QRectF bounds = font.boundingRect(glyph);
    const QList<QPointF> advance = font.advancesForGlyphIndexes(QList<quint32>{glyph});
    bounds |= QRectF(0, -font.ascent(), advance.value(0).x(), font.ascent() + font.descent());
    const QRect pixels = QRectF(bounds.topLeft() * scale, bounds.size() * scale).toAlignedRect();
    ColourGlyph drawn;
    if (pixels.isEmpty())
        return drawn;
    drawn.picture = QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.picture.fill(Qt::transparent);
    QGlyphRun single;
    single.setRawFont(font);
    single.setGlyphIndexes({glyph});
    single.setPositions({QPointF(0, 0)});
    QPainter p(&drawn.picture);
    p.translate(-pixels.topLeft());
    p.scale(scale, scale);
    p.drawGlyphRun(QPointF(0, 0), single);
    p.end();
    drawn.rect = QRectF(QPointF(pixels.topLeft()) / scale, QSizeF(pixels.size()) / scale);
    return drawn;
}

}  // namespace

namespace {

// What tells one font (a face at a size) from others in any thread: each
// thread has fonts of its own for the same face.
QString FontId(const QRawFont& font)
{
    return font.familyName() + QLatin1Char('\n') + font.styleName() + QLatin1Char('\n')
           + QString::number(font.weight()) + QLatin1Char('\n') + QString::number(int(font.style()))
           + QLatin1Char('\n') + QString::number(font.pixelSize()) + QLatin1Char('\n')
           + QString::number(int(font.hintingPreference()));
}

}  // namespace

// A line laid out on another thread: what ShapedLine holds, without the
// fonts, which belong to that thread: each run names its font by FontId.
struct ShapedAhead {
    QString text;
    QString fontKey;  // the painter's font, as resolved for its device
    int dpi = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    qreal ascent = 0;
    struct Run {
        QString font;  // FontId
        QList<quint32> glyphs;
        QList<QPointF> positions;
        QGlyphRun::GlyphRunFlags flags;
        QRectF bounds;
        QList<QString> texts;
        QList<int> starts;
        bool colour = false;
    };
    std::vector<Run> runs;

    // The line in the painting thread's fonts, made there from the above
    // when first drawn (LineCache::Line) for the document whose line cache
    // has the number `drawnFor`, and drawn from then on by every copy of
    // the card: the line is that card's alone, so no cache of lines need
    // hold it. Touched by the painting thread only, once the thread that
    // laid the line out has handed it over.
    mutable std::optional<ShapedLine> drawn;
    mutable quint64 drawnFor = 0;
};

namespace {

// A painter on a PDF page of one resolution that is never drawn on: it lays
// lines out as the painter of a real page does. One per thread.
class LayoutPainter {
public:
    explicit LayoutPainter(int dpi) : m_writer(&m_buffer), m_dpi(dpi)
    {
        m_buffer.open(QIODevice::WriteOnly);
        m_writer.setResolution(dpi);
        m_painter.begin(&m_writer);
    }
    int Dpi() const { return m_dpi; }
    QPainter& Painter() { return m_painter; }

private:
    QBuffer m_buffer;
    QPdfWriter m_writer;
    int m_dpi;
    QPainter m_painter;
};

}  // namespace

std::shared_ptr<const ShapedAhead> ShapeLineAhead(const QFont& font, const QString& text, int dpi)
{
    thread_local std::unique_ptr<LayoutPainter> layout;
    if (!layout || layout->Dpi() != dpi)
        layout = std::make_unique<LayoutPainter>(dpi);
    QPainter& painter = layout->Painter();
    if (!painter.isActive())
        return nullptr;
    painter.setFont(font);
    std::optional<ShapedLine> line;
    try {
        line = Shape(painter, text, [](const QRawFont& f) { return IsColourFont(f); });
    } catch (const std::runtime_error&) {
        return nullptr;  // the page's own thread meets it again and says so
    }
    if (!line)
        return nullptr;
    auto ahead = std::make_shared<ShapedAhead>();
    ahead->text = text;
    ahead->fontKey = painter.font().key();
    ahead->dpi = painter.device()->logicalDpiY();
    ahead->direction = painter.layoutDirection();
    ahead->ascent = line->ascent;
    for (const ShapedRun& run : line->runs) {
        ahead->runs.push_back({FontId(run.glyphs.rawFont()), run.glyphs.glyphIndexes(), run.glyphs.positions(),
                               run.glyphs.flags(), run.glyphs.boundingRect(), run.texts, run.starts, run.colour});
    }
    return ahead;
}

namespace {

quint64 NextCacheId()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

// Lines laid out for a document and the pictures of its colour glyphs, so
// that the copies of a card lay their lines out once, and a picture is
// drawn, and embedded, once for all the places it shows.
class LineCache {
public:
    // `text` laid out for `painter`; nothing when it is not one line.
    // `ahead`, when it was made for this line on this painter, spares
    // laying it out.
    std::optional<ShapedLine>& Line(const QPainter& painter, const QString& text, const ShapedAhead* ahead = nullptr)
    {
        const int dpi = painter.device()->logicalDpiY();
        // A line laid out ahead is kept with it, not among the lines here:
        // hashing its key and keeping it in turn cost the painting thread
        // more than the line's own drawing.
        if (ahead && ahead->text == text && ahead->dpi == dpi && ahead->direction == painter.layoutDirection()
            && ahead->fontKey == FontKey(painter.font())) {
            if (ahead->drawnFor != m_id) {
                ahead->drawn = FromAhead(*ahead);
                ahead->drawnFor = ahead->drawn ? m_id : 0;
            }
            if (ahead->drawn)
                return ahead->drawn;
        }
        Key key{text, painter.font(), painter.layoutDirection(), dpi};
        auto it = m_lines.find(key);
        if (it == m_lines.end()) {
            if (m_lines.size() >= kLinesKept)
                m_lines.clear();
            std::optional<ShapedLine> line =
                Shape(painter, text, [this](const QRawFont& f) { return IsColour(f); });
            if (line) {
                for (const ShapedRun& run : line->runs)
                    m_fonts.insert(FontId(run.glyphs.rawFont()), run.glyphs.rawFont());
            }
            it = m_lines.emplace(std::move(key), std::move(line)).first;
        }
        return it->second;
    }

    // Draws the glyphs of a colour run as pictures.
    void DrawColourRun(QPainter& painter, const QPointF& origin, const QGlyphRun& run)
    {
        const QRawFont font = run.rawFont();
        // Device pixels per unit, but no finer than the font's bitmaps.
        const qreal devicePixels = std::sqrt(std::abs(painter.deviceTransform().determinant()));
        const qreal em = std::max<qreal>(1, font.pixelSize());
        const qreal scale = std::max<qreal>(1, std::min(devicePixels, kColourPixelsPerEm / em));
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const GlyphKey key{font, glyphs[i], scale};
            auto it = m_glyphs.find(key);
            if (it == m_glyphs.end()) {
                if (m_glyphs.size() >= kGlyphsKept)
                    m_glyphs.clear();
                it = m_glyphs.emplace(key, DrawColourGlyph(font, glyphs[i], scale)).first;
            }
            if (!it->second.picture.isNull())
                painter.drawImage(it->second.rect.translated(origin + positions[i]), it->second.picture);
        }
        painter.restore();
    }

private:
    // QFont::key() of `font`, remembered for the font met last: the lines of
    // a card come in runs of one font, and the key is built afresh each time.
    const QString& FontKey(const QFont& font)
    {
        if (!m_keyed || !(m_keyFont == font)) {
            m_keyFont = font;
            m_fontKey = font.key();
            m_keyed = true;
        }
        return m_fontKey;
    }

    // Lines kept: all the lines of a card, many times over.
    static constexpr size_t kLinesKept = 512;
    static constexpr size_t kGlyphsKept = 256;

    struct Key {
        QString text;
        QFont font;
        Qt::LayoutDirection direction;
        int dpi;
        bool operator==(const Key& o) const
        {
            return text == o.text && font == o.font && direction == o.direction && dpi == o.dpi;
        }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return qHash(k.text, qHash(k.font, size_t(k.dpi))); }
    };
    struct GlyphKey {
        QRawFont font;
        quint32 glyph;
        qreal scale;
        bool operator==(const GlyphKey& o) const { return font == o.font && glyph == o.glyph && scale == o.scale; }
    };
    struct GlyphKeyHash {
        size_t operator()(const GlyphKey& k) const { return qHash(k.font, qHash(k.glyph, qHash(k.scale))); }
    };

    // A line laid out on another thread, in this thread's fonts; nothing
    // while one of them has not been met here yet (laying a line out here
    // meets the fonts it needs).
    std::optional<ShapedLine> FromAhead(const ShapedAhead& ahead) const
    {
        ShapedLine line;
        line.ascent = ahead.ascent;
        for (const ShapedAhead::Run& r : ahead.runs) {
            const auto font = m_fonts.constFind(r.font);
            if (font == m_fonts.constEnd())
                return std::nullopt;
            ShapedRun run;
            run.glyphs.setRawFont(*font);
            run.glyphs.setGlyphIndexes(r.glyphs);
            run.glyphs.setPositions(r.positions);
            run.glyphs.setFlags(r.flags);
            run.glyphs.setBoundingRect(r.bounds);
            run.texts = r.texts;
            run.starts = r.starts;
            run.colour = r.colour;
            line.runs.push_back(std::move(run));
        }
        return line;
    }

    bool IsColour(const QRawFont& font)
    {
        const auto it = m_colour.constFind(font);
        if (it != m_colour.constEnd())
            return *it;
        const bool colour = IsColourFont(font);
        m_colour.insert(font, colour);
        return colour;
    }

    std::unordered_map<Key, std::optional<ShapedLine>, KeyHash> m_lines;
    std::unordered_map<GlyphKey, ColourGlyph, GlyphKeyHash> m_glyphs;
    QHash<QRawFont, bool> m_colour;
    QHash<QString, QRawFont> m_fonts;  // by FontId, the fonts lines laid out here were drawn in
    QFont m_keyFont;  // see FontKey
    QString m_fontKey;
    bool m_keyed = false;
    // Tells this cache from every other of the process (ShapedAhead::drawnFor).
    const quint64 m_id = NextCacheId();
};

}  // namespace

// What a TextPdfWriter's text was drawn with: for each font face, its glyphs
// in the order the PDF engine first met them (which is the order of the
// CIDs of the face's subset: CID 0 is .notdef, then glyph by glyph as
// drawn) and the characters each glyph was drawn for. Also the lines laid
// out for the document, since every copy of a card draws the same ones.
class TextPdfWriter::Record {
public:
    // Records the glyphs of `run`, just drawn, each standing for `texts[i]`.
    void Add(const QGlyphRun& run, const QList<QString>& texts)
    {
        Face& face = FaceOf(run.rawFont());
        const QList<quint32> glyphs = run.glyphIndexes();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            auto it = face.cids.constFind(glyphs[i]);
            if (it == face.cids.constEnd()) {
                it = face.cids.insert(glyphs[i], static_cast<int>(face.glyphs.size()));
                face.glyphs.append(glyphs[i]);
                face.candidates.emplace_back();
            }
            const QString& text = texts.value(i);
            std::vector<Candidate>& candidates = face.candidates[*it];
            auto candidate = std::find_if(candidates.begin(), candidates.end(),
                                          [&](const Candidate& c) { return c.text == text; });
            if (candidate == candidates.end())
                candidates.push_back({text, 1});
            else
                ++candidate->count;
        }
    }

    // The text of each CID of `font`, when exactly one face drawn matches
    // it: as many glyphs, and every glyph Qt's map names reached from the
    // character it maps to. Each glyph stands for the characters it stands
    // for in most of the lines drawn; a glyph that stands for some
    // characters anywhere is never left standing for none. CID 0 (.notdef)
    // stands for nothing.
    std::optional<QList<QString>> TextsFor(const pdf::EmbeddedFont& font) const
    {
        QList<const Face*> matches;
        for (const auto& face : m_faces) {
            if (face->glyphs.size() == font.glyphCount && Agrees(*face, font))
                matches.append(face.get());
        }
        // Faces Qt's map cannot tell apart (a map that names no glyph, as
        // it is for colour emoji, agrees with any face of as many glyphs)
        // are told apart by name: the font's PostScript name begins with
        // its family's name without spaces ("NotoColorEmoji",
        // "DejaVuSans-Bold").
        if (matches.size() > 1) {
            matches.removeIf([&](const Face* face) {
                QString family = face->font.familyName();
                family.remove(QLatin1Char(' '));
                return family.isEmpty() || !QString::fromLatin1(font.baseFont).startsWith(family);
            });
        }
        if (matches.size() != 1)
            return std::nullopt;
        const Face* match = matches.first();
        QList<QString> texts(match->glyphs.size());
        for (qsizetype cid = 1; cid < texts.size(); ++cid) {
            const Candidate* best = nullptr;
            for (const Candidate& c : match->candidates[cid]) {
                if (!c.text.isEmpty() && (!best || c.count > best->count))
                    best = &c;
            }
            if (best)
                texts[cid] = best->text;
        }
        return texts;
    }

    LineCache& Lines() { return m_lines; }

private:
    struct Candidate {
        QString text;
        int count = 0;
    };
    struct Face {
        QRawFont font;                      // a font of the face, for cmap look-ups
        QList<quint32> glyphs{0};           // by CID
        QHash<quint32, int> cids{{0, 0}};   // glyph -> CID
        std::vector<std::vector<Candidate>> candidates = std::vector<std::vector<Candidate>>(1);
    };
    // Every glyph that Qt's map names is the one its character reaches in
    // this face. (CID 0 is .notdef, which Qt maps to U+0000.)
    static bool Agrees(const Face& face, const pdf::EmbeddedFont& font)
    {
        for (auto it = font.toUnicode.constBegin(); it != font.toUnicode.constEnd(); ++it) {
            if (it.key() == 0)
                continue;
            if (it.key() >= face.glyphs.size() || it.value().size() != 1
                || NominalGlyph(face.font, it.value()) != face.glyphs[it.key()])
                return false;
        }
        return true;
    }

    // The PDF engine keeps one subset per font file and face; fonts of one
    // face at other sizes, or emboldened, share it.
    Face& FaceOf(const QRawFont& font)
    {
        if (Face* known = m_byFont.value(font))
            return *known;
        const QByteArray key = FaceKey(font);
        Face*& face = m_byKey[key];
        if (!face) {
            m_faces.push_back(std::make_unique<Face>());
            face = m_faces.back().get();
            face->font = font;
        }
        m_byFont.insert(font, face);
        return *face;
    }

    std::vector<std::unique_ptr<Face>> m_faces;
    QHash<QByteArray, Face*> m_byKey;
    QHash<QRawFont, Face*> m_byFont;
    LineCache m_lines;
};

namespace {
thread_local QString t_textFailure;  // see TakeTextFailure
}  // namespace

QString TakeTextFailure()
{
    return std::exchange(t_textFailure, QString());
}

void DrawTextLine(QPainter& painter, const QPoint& origin, const QString& text)
{
    DrawTextLine(painter, origin, text, nullptr);
}

void DrawTextLine(QPainter& painter, const QPoint& origin, const QString& text, const ShapedAhead* ahead)
{
    const QPaintEngine* engine = painter.paintEngine();
    if (text.isEmpty() || !engine || engine->type() != QPaintEngine::Pdf) {
        painter.drawText(origin, text);
        return;
    }
    // As drawText: no pen, no text.
    if (painter.pen().style() == Qt::NoPen)
        return;
    auto* writer = dynamic_cast<TextPdfWriter*>(painter.device());
    std::optional<LineCache> own;
    LineCache& cache = writer ? writer->TextRecord().Lines() : own.emplace();
    std::optional<ShapedLine>* shaped = nullptr;
    try {
        shaped = &cache.Line(painter, text, ahead);
    } catch (const std::runtime_error& e) {
        // Nothing drawn; the sink that painted the page says why.
        if (t_textFailure.isEmpty())
            t_textFailure = QString::fromStdString(e.what());
        return;
    }
    std::optional<ShapedLine>& line = *shaped;
    if (!line) {
        painter.drawText(origin, text);
        return;
    }
    const QPointF runOrigin(origin.x(), origin.y() - line->ascent);
    for (ShapedRun& run : line->runs) {
        if (run.colour)
            cache.DrawColourRun(painter, runOrigin, run.glyphs);
        // The engine adds the glyphs to its font subsets in this order; the
        // copies of a line drawn again add none.
        painter.drawGlyphRun(runOrigin, run.glyphs);
        if (writer && !run.recorded) {
            writer->TextRecord().Add(run.glyphs, run.texts);
            run.recorded = true;
        }
    }
}

PdfTapHolder::PdfTapHolder(QIODevice* target) : tap(std::make_unique<PdfTap>(target)) {}

PdfTapHolder::~PdfTapHolder() = default;

TextPdfWriter::TextPdfWriter(QIODevice* target)
    : PdfTapHolder(target), QPdfWriter(tap.get()), m_record(std::make_unique<Record>())
{
}

TextPdfWriter::~TextPdfWriter() = default;

bool TextPdfWriter::newPage()
{
    const bool ok = QPdfWriter::newPage();
    KeepPageObjects();
    // The pages before are written; only the document's end is wanted.
    tap->StartTail();
    return ok;
}

bool TextPdfWriter::setPageLayout(const QPageLayout& layout)
{
    const bool ok = QPdfWriter::setPageLayout(layout);
    KeepPageSize();
    return ok;
}

bool TextPdfWriter::setPageSize(const QPageSize& size)
{
    const bool ok = QPdfWriter::setPageSize(size);
    KeepPageSize();
    return ok;
}

void TextPdfWriter::KeepPageSize()
{
    // Qt's sizes in points are whole points too: the size is taken from the
    // page size's definition, in its own unit. To a ten-thousandth of a
    // point, so that 8.5 x 11 in is 612 x 792 whatever the arithmetic.
    const QPageLayout layout = pageLayout();
    const QPageSize page = layout.pageSize();
    QSizeF points;
    switch (page.definitionUnits()) {
    case QPageSize::Point:
        points = page.definitionSize();
        break;
    case QPageSize::Inch:
        points = page.definitionSize() * 72.0;
        break;
    default:
        points = page.size(QPageSize::Millimeter) * (72.0 / 25.4);
        break;
    }
    if (layout.orientation() == QPageLayout::Landscape)
        points.transpose();
    points = QSizeF(std::round(points.width() * 1e4) / 1e4, std::round(points.height() * 1e4) / 1e4);
    if (!m_pageSizes.contains(points))
        m_pageSizes.append(points);
}

void TextPdfWriter::KeepPageObjects()
{
    m_pageObjects.append(pdf::PageObjectsIn(tap->Tail()));
}

QList<std::pair<int, QByteArray>> TextPdfWriter::PageObjectUpdates() const
{
    const bool boxes = !m_trim.isEmpty() || !m_bleed.isEmpty();
    QList<std::pair<int, QByteArray>> updates;
    for (const auto& [number, page] : m_pageObjects) {
        // The page's exact size: the one size set that its whole points
        // round from. Two such sizes leave the page as written.
        const std::optional<QSizeF> written = pdf::WrittenPageSize(page);
        if (!written)
            continue;
        QList<QSizeF> candidates;
        for (const QSizeF& size : m_pageSizes) {
            if (qRound(size.width()) == written->width() && qRound(size.height()) == written->height())
                candidates.append(size);
        }
        if (candidates.size() != 1)
            continue;
        const QSizeF size = candidates.first();
        if (!boxes && size == *written)
            continue;
        pdf::PageBoxes wanted;
        wanted.page = size;
        wanted.trim = m_trim;
        wanted.bleed = m_bleed;
        if (const std::optional<QByteArray> body = pdf::PageWithBoxes(page, wanted))
            updates.append({number, *body});
    }
    return updates;
}

int TextPdfWriter::Finish()
{
    const std::optional<pdf::DocumentEnd> end = pdf::ReadDocumentEnd(tap->Tail(), tap->TailStart(), tap->Head());
    QList<std::pair<int, QByteArray>> streams;
    QList<std::pair<int, QByteArray>> objects;
    int size = 0;
    KeepPageObjects();
    if (end) {
        objects = pdf::OutlineObjects(*end, m_pageTitles, &size);
        objects.append(PageObjectUpdates());
        objects.append(pdf::SubsetNameObjects(*end));
    }
    if (end) {
        for (const pdf::EmbeddedFont& font : end->fonts) {
            if (const std::optional<QList<QString>> texts = m_record->TextsFor(font))
                streams.append({font.toUnicodeObject, pdf::ToUnicodeCMap(*texts)});
        }
    }
    if (!streams.isEmpty() || !objects.isEmpty()) {
        qint64 written = tap->Written();
        if (!tap->Tail().endsWith('\n')) {
            tap->write("\n", 1);
            ++written;
        }
        tap->write(pdf::IncrementalUpdate(*end, written, streams, objects, std::max(size, end->size)));
    }
    tap->DropTail();
    return static_cast<int>(streams.size());
}

}  // namespace output
