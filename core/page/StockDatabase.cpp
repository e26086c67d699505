#include "page/StockDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <optional>

// The template form is the one glabels 3 reads and writes (its template
// files are MIT/X licensed; the stock geometries they hold are facts about
// the products). This reader is written from the files' form alone and
// links nothing of glabels.
namespace page {
namespace {

constexpr const char* kTemplatesFolder = "libglabels-3.0/templates";
constexpr const char* kUserFolder = "quorlin/stocks";
// More cards than this on one sheet is taken for a mistake in the file.
constexpr int kMostCards = 2000;
// The largest template file read (the largest of the database is 180 KB).
constexpr qint64 kMostFileBytes = 16 * 1024 * 1024;
// Positions closer than this are the same (two layouts that repeat a card).
constexpr double kSamePosition = 0.01;
// Neighbouring cards may overlap this much: makers' figures are rounded
// (Zweckform 32010: 153.07 pt cards every 153 pt).
constexpr double kOverlapAllowed = 0.5;
// A fold line lies this close to the label's middle and reaches this close
// to its edges (makers' figures are rounded to 0.1 mm, or to 1/100 in).
constexpr double kFoldTolerance = 0.5;
// The markup lines of one label looked at for a fold.
constexpr size_t kMostMarkupLines = 100;
// The categories whose labels fold along a line through their middle; on
// other labels such a line is a slit in the backing (Online Labels OL175)
// or where two labels part (Hisago GB3201).
constexpr const char* kFoldingCategories[] = {"foldable", kBusinessCardCategory};

struct Paper {
    QString name;
    QSizeF mm;
};

// The papers named when no paper-sizes.xml is found (a user stock without
// the database), as that file gives them. Papers are keyed by their id in
// lower case: `size` is matched in any case.
QHash<QString, Paper> FallbackPapers()
{
    return {
        {QStringLiteral("a4"), {QStringLiteral("A4"), {210, 297}}},
        {QStringLiteral("a5"), {QStringLiteral("A5"), {148, 210}}},
        {QStringLiteral("a3"), {QStringLiteral("A3"), {297, 420}}},
        {QStringLiteral("us-letter"), {QStringLiteral("US Letter"), {Inches(8.5), Inches(11)}}},
        {QStringLiteral("us-legal"), {QStringLiteral("US Legal"), {Inches(8.5), Inches(14)}}},
    };
}

// A length: a number with pt, in, mm, cm or pc after it, points without.
// (Read by hand rather than by a regular expression: the database holds
// some 10,000 lengths.)
std::optional<double> ReadLength(QStringView text)
{
    text = text.trimmed();
    double perUnit = kMmPerInch / 72;  // points
    const auto unit = [&](QStringView suffix, double mm) {
        if (!text.endsWith(suffix))
            return false;
        perUnit = mm;
        text.chop(suffix.size());
        text = text.trimmed();
        return true;
    };
    unit(u"pt", kMmPerInch / 72) || unit(u"in", kMmPerInch) || unit(u"mm", 1) || unit(u"cm", 10)
        || unit(u"pc", 12 * kMmPerInch / 72);
    // toDouble takes forms a ruler does not ("inf", "nan", "0x1p3"): only
    // digits, one point, a sign and an exponent pass.
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        if (!c.isDigit() && c != u'.' && c != u'-' && c != u'+' && c != u'e' && c != u'E')
            return std::nullopt;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value * perUnit;
}

struct RawLayout {
    QXmlStreamAttributes attributes;
    qint64 line = 0;
};

// A template as its file states it, before its values are checked.
struct RawTemplate {
    QXmlStreamAttributes attributes;
    qint64 line = 0;
    QStringList categories;
    bool otherShape = false;  // a round, elliptical or CD label
    std::optional<QXmlStreamAttributes> rectangle;
    qint64 rectangleLine = 0;
    bool inRectangle = false;  // between the first <Label-rectangle>'s tags
    std::vector<QXmlStreamAttributes> markupLines;  // the first rectangle's <Markup-line>s
    std::vector<RawLayout> layouts;
    StockOrigin origin = StockOrigin::Database;
    QString file;

    QString Get(const char* name) const { return attributes.value(QLatin1String(name)).toString().trimmed(); }
};

struct FileRead {
    std::vector<RawTemplate> templates;
    std::optional<StockProblem> problem;  // the whole file left out
};

StockProblem Problem(const QString& file, qint64 line, const QString& message, StockOrigin origin,
                     bool wholeFile = false)
{
    StockProblem problem;
    problem.file = file;
    problem.line = line;
    problem.message = message;
    problem.wholeFile = wholeFile;
    problem.origin = origin;
    return problem;
}

FileRead ReadTemplateFile(const QString& path, StockOrigin origin)
{
    FileRead read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.problem = Problem(path, 0, QStringLiteral("cannot be read: %1").arg(file.errorString()), origin, true);
        return read;
    }
    if (file.size() > kMostFileBytes) {
        read.problem = Problem(path, 0,
                               QStringLiteral("is %1 MB, more than a stock template file holds (%2 MB at most)")
                                   .arg(file.size() / (1024 * 1024))
                                   .arg(kMostFileBytes / (1024 * 1024)),
                               origin, true);
        return read;
    }
    QXmlStreamReader xml(&file);
    std::optional<RawTemplate> current;
    bool rootSeen = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();  // the local name: plain and namespaced files alike
            if (!rootSeen) {
                rootSeen = true;
                if (name != u"Glabels-templates") {
                    read.problem = Problem(path, xml.lineNumber(),
                                           QStringLiteral("not a stock template file: its root element is <%1>, "
                                                          "not <Glabels-templates>")
                                               .arg(name),
                                           origin, true);
                    return read;
                }
                continue;
            }
            if (name == u"Template") {
                current.emplace();
                current->attributes = xml.attributes();
                current->line = xml.lineNumber();
                current->origin = origin;
                current->file = path;
            } else if (!current) {
                continue;
            } else if (name == u"Meta") {
                const QString category = xml.attributes().value(QLatin1String("category")).toString().trimmed();
                if (!category.isEmpty() && !current->categories.contains(category))
                    current->categories.append(category);
            } else if (name == u"Label-rectangle") {
                if (!current->rectangle) {
                    current->rectangle = xml.attributes();
                    current->rectangleLine = xml.lineNumber();
                    current->inRectangle = true;
                }
            } else if (name == u"Markup-line") {
                if (current->inRectangle && current->markupLines.size() < kMostMarkupLines)
                    current->markupLines.push_back(xml.attributes());
            } else if (name.startsWith(u"Label-")) {
                current->otherShape = true;
            } else if (name == u"Layout" && current->rectangle && current->layouts.size() < 1000) {
                current->layouts.push_back({xml.attributes(), xml.lineNumber()});
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"Label-rectangle" && current) {
            current->inRectangle = false;
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"Template" && current) {
            read.templates.push_back(std::move(*current));
            current.reset();
        }
    }
    if (xml.hasError()) {
        read.templates.clear();
        read.problem = Problem(path, xml.lineNumber(), QStringLiteral("not well-formed XML: %1").arg(xml.errorString()),
                               origin, true);
    } else if (!rootSeen) {
        read.problem = Problem(path, 0, QStringLiteral("holds no XML element"), origin, true);
    }
    return read;
}

void ReadPaperSizes(const QString& path, QHash<QString, Paper>& papers)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Paper-size")
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        const QString id = a.value(QLatin1String("id")).toString();
        QString name = a.value(QLatin1String("_name")).toString();
        if (name.isEmpty())
            name = a.value(QLatin1String("name")).toString();
        const std::optional<double> width = ReadLength(a.value(QLatin1String("width")));
        const std::optional<double> height = ReadLength(a.value(QLatin1String("height")));
        if (!id.isEmpty() && width && height && *width > 0 && *height > 0 && !papers.contains(id.toLower()))
            papers.insert(id.toLower(), {name.isEmpty() ? id : name, {*width, *height}});
    }
}

// Orders "Avery 5160" before "Avery 15160": brand, then part with its
// numbers compared as numbers, without regard to case.
bool NaturalLess(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Leading zeros count for nothing; a longer number is larger.
            qsizetype si = i;
            qsizetype sj = j;
            while (si + 1 < ei && a[si] == u'0')
                ++si;
            while (sj + 1 < ej && b[sj] == u'0')
                ++sj;
            if (ei - si != ej - sj)
                return ei - si < ej - sj;
            const int c = QStringView(a).mid(si, ei - si).compare(QStringView(b).mid(sj, ej - sj));
            if (c != 0)
                return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        const QChar ca = a[i].toLower();
        const QChar cb = b[j].toLower();
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

// The fold of a label of `width` x `height`: one markup line, or several
// that agree, across the whole label through its middle, on a label of a
// folding category. A line that is no line (a length missing or wrong) is
// passed over: markup only guides the eye and loses the template nothing.
// Lines both ways (a card folded twice) make no fold this program folds.
Fold FoldOf(const RawTemplate& raw, double width, double height)
{
    const bool folding = std::any_of(std::begin(kFoldingCategories), std::end(kFoldingCategories),
                                     [&](const char* category) {
                                         return raw.categories.contains(QLatin1String(category), Qt::CaseInsensitive);
                                     });
    if (!folding)
        return Fold::None;
    bool vertical = false;
    bool horizontal = false;
    const auto near = [](double a, double b) { return std::abs(a - b) <= kFoldTolerance; };
    for (const QXmlStreamAttributes& line : raw.markupLines) {
        const auto at = [&](const char* name) { return ReadLength(line.value(QLatin1String(name))); };
        const std::optional<double> x1 = at("x1"), y1 = at("y1"), x2 = at("x2"), y2 = at("y2");
        if (!x1 || !y1 || !x2 || !y2)
            continue;
        const auto spans = [&](double a, double b, double length) {
            return near(std::min(a, b), 0) && near(std::max(a, b), length);
        };
        if (near(*x1, width / 2) && near(*x2, width / 2) && spans(*y1, *y2, height))
            vertical = true;
        else if (near(*y1, height / 2) && near(*y2, height / 2) && spans(*x1, *x2, width))
            horizontal = true;
    }
    if (vertical == horizontal)
        return Fold::None;
    return vertical ? Fold::Vertical : Fold::Horizontal;
}

// The longest side of a stock's page: 1.5 m, past the widest roll paper.
constexpr double kLargestPageMm = 1500;

// Builds the stock a (non-equivalent) template states; nothing, with
// `problem` set, when a value is missing or impossible. Templates of other
// shapes give nothing and no problem.
std::optional<Stock> BuildStock(const RawTemplate& raw, const QHash<QString, Paper>& papers,
                                std::optional<StockProblem>& problem)
{
    const auto fail = [&](qint64 line, const QString& message) {
        problem = Problem(raw.file, line, message, raw.origin);
        return std::nullopt;
    };
    if (!raw.rectangle) {
        if (raw.otherShape)
            return std::nullopt;
        return fail(raw.line, QStringLiteral("template %1 %2 has no <Label-rectangle>").arg(raw.Get("brand"), raw.Get("part")));
    }
    Stock stock;
    stock.brand = raw.Get("brand");
    stock.part = raw.Get("part");
    stock.description = raw.Get("_description");
    if (stock.description.isEmpty())
        stock.description = raw.Get("description");
    stock.categories = raw.categories;
    stock.origin = raw.origin;
    stock.file = raw.file;
    stock.line = static_cast<int>(raw.line);
    const QString title = stock.Title();

    // A length attribute: `fallback` when absent; a problem when it is
    // there but no length, or below `least`.
    bool bad = false;
    const auto length = [&](const QXmlStreamAttributes& attributes, qint64 line, const char* name,
                            std::optional<double> fallback, double least) -> double {
        if (bad)
            return 0;
        const QString text = attributes.value(QLatin1String(name)).toString();
        if (text.trimmed().isEmpty() && fallback)
            return *fallback;
        const std::optional<double> value = ReadLength(text);
        if (!value || *value < least) {
            bad = true;
            fail(line, text.trimmed().isEmpty()
                           ? QStringLiteral("%1: %2 is missing").arg(title, QLatin1String(name))
                           : QStringLiteral("%1: %2=\"%3\" is not a length of %4 or more (a number with pt, in, "
                                            "mm, cm or pc)")
                                 .arg(title, QLatin1String(name), text, QString::number(least)));
            return 0;
        }
        return *value;
    };
    const auto count = [&](const RawLayout& layout, const char* name) -> int {
        if (bad)
            return 0;
        const QString text = layout.attributes.value(QLatin1String(name)).toString().trimmed();
        bool ok = false;
        const int value = text.toInt(&ok);
        if (!ok || value < 1 || value > kMostCards) {
            bad = true;
            fail(layout.line, QStringLiteral("%1: %2=\"%3\" is not a number of cards from 1 to %4")
                                  .arg(title, QLatin1String(name), text, QString::number(kMostCards)));
            return 0;
        }
        return value;
    };

    const QString size = raw.Get("size");
    if (size.isEmpty() || size.compare(QLatin1String("Other"), Qt::CaseInsensitive) == 0) {
        stock.pageWidth = length(raw.attributes, raw.line, "width", std::nullopt, 1);
        stock.pageHeight = length(raw.attributes, raw.line, "height", std::nullopt, 1);
        if (bad)
            return std::nullopt;
    } else if (papers.contains(size.toLower())) {
        const Paper& paper = papers[size.toLower()];
        stock.paper = paper.name;
        stock.pageWidth = paper.mm.width();
        stock.pageHeight = paper.mm.height();
    } else {
        return fail(raw.line, QStringLiteral("%1: unknown paper size=\"%2\" (use A4, US-Letter, another name of "
                                             "paper-sizes.xml, or Other with width and height)")
                                  .arg(title, size));
    }
    // A sheet of paper: what is larger (1e300 mm, 2 x 2 m) is no stock to
    // print on, and its pictures would not fit in memory.
    if (!(stock.pageWidth <= kLargestPageMm && stock.pageHeight <= kLargestPageMm))
        return fail(raw.line, QStringLiteral("%1: a page of %2 x %3 mm is larger than a sheet of paper (at most %4 mm "
                                             "a side)")
                                  .arg(title, QString::number(stock.pageWidth, 'g', 4),
                                       QString::number(stock.pageHeight, 'g', 4), QString::number(kLargestPageMm)));
    const QXmlStreamAttributes& label = *raw.rectangle;
    stock.cardWidth = length(label, raw.rectangleLine, "width", std::nullopt, 1);
    stock.cardHeight = length(label, raw.rectangleLine, "height", std::nullopt, 1);
    stock.cornerRadius = std::min({length(label, raw.rectangleLine, "round", 0.0, 0), stock.cardWidth / 2,
                                   stock.cardHeight / 2});
    if (bad)
        return std::nullopt;
    stock.fold = FoldOf(raw, stock.cardWidth, stock.cardHeight);
    if (raw.layouts.empty())
        return fail(raw.rectangleLine, QStringLiteral("%1: the label has no <Layout>").arg(title));

    // The page in the unit the file measures the card in.
    const QString widthText = label.value(QLatin1String("width")).toString();
    if (widthText.contains(QLatin1String("in")))
        stock.unit = StockUnit::Inch;
    else if (widthText.contains(QLatin1String("mm")) || widthText.contains(QLatin1String("cm")))
        stock.unit = StockUnit::Millimetre;
    else
        stock.unit = size.startsWith(QLatin1String("US-"), Qt::CaseInsensitive) ? StockUnit::Inch : StockUnit::Millimetre;
    if (stock.paper.isEmpty()) {
        stock.paper = QStringLiteral("%1 x %2 %3")
                          .arg(QString::number(std::round((stock.unit == StockUnit::Inch ? stock.pageWidth / kMmPerInch
                                                                                          : stock.pageWidth) * 100) / 100),
                               QString::number(std::round((stock.unit == StockUnit::Inch ? stock.pageHeight / kMmPerInch
                                                                                         : stock.pageHeight) * 100) / 100),
                               stock.unit == StockUnit::Inch ? QStringLiteral("in") : QStringLiteral("mm"));
    }
    const QPageSize::PageSizeId id = QPageSize::id(stock.PageSizeMm(), QPageSize::Millimeter, QPageSize::FuzzyMatch);
    const QSizeF standard = QPageSize::size(id, QPageSize::Millimeter);
    if (id != QPageSize::Custom && std::abs(standard.width() - stock.pageWidth) < 0.5
        && std::abs(standard.height() - stock.pageHeight) < 0.5)
        stock.pageId = id;

    // Every card of every layout, each position once.
    QList<QPointF> corners;
    for (const RawLayout& layout : raw.layouts) {
        const int nx = count(layout, "nx");
        const int ny = count(layout, "ny");
        const double x0 = length(layout.attributes, layout.line, "x0", 0.0, -1e9);
        const double y0 = length(layout.attributes, layout.line, "y0", 0.0, -1e9);
        const double dx = length(layout.attributes, layout.line, "dx", 0.0, 0);
        const double dy = length(layout.attributes, layout.line, "dy", 0.0, 0);
        if (bad)
            return std::nullopt;
        if (static_cast<qint64>(corners.size()) + qint64(nx) * ny > kMostCards)
            return fail(layout.line, QStringLiteral("%1: more than %2 cards").arg(title).arg(kMostCards));
        if ((nx > 1 && dx < stock.cardWidth - kOverlapAllowed) || (ny > 1 && dy < stock.cardHeight - kOverlapAllowed))
            return fail(layout.line, QStringLiteral("%1: the cards of this layout overlap (dx or dy smaller than "
                                                    "the card)")
                                         .arg(title));
        // One layout's cards are apart (checked above): only a second
        // layout can repeat a position.
        const qsizetype earlier = corners.size();
        for (int y = 0; y < ny; ++y) {
            for (int x = 0; x < nx; ++x) {
                const QPointF corner(x0 + x * dx, y0 + y * dy);
                const bool seen = std::any_of(corners.begin(), corners.begin() + earlier, [&](const QPointF& other) {
                    return std::abs(other.x() - corner.x()) < kSamePosition
                        && std::abs(other.y() - corner.y()) < kSamePosition;
                });
                if (!seen)
                    corners.append(corner);
            }
        }
    }
    // Reading order: by rows (tops within a hair of each other are one
    // row), left to right.
    std::sort(corners.begin(), corners.end(), [](const QPointF& a, const QPointF& b) {
        if (std::abs(a.y() - b.y()) >= kSamePosition)
            return a.y() < b.y();
        return a.x() < b.x();
    });
    const QRectF page(QPointF(0, 0), stock.PageSizeMm());
    const double cardArea = stock.cardWidth * stock.cardHeight;
    for (qsizetype i = 0; i < corners.size(); ++i) {
        const QRectF card(corners[i], QSizeF(stock.cardWidth, stock.cardHeight));
        const QRectF onPage = card.intersected(page);
        if (onPage.width() * onPage.height() < cardArea / 2) {
            return fail(raw.layouts.front().line,
                        QStringLiteral("%1: card %2 lies off the %3 x %4 mm page (a layout's x0, y0, dx or dy is "
                                       "wrong)")
                            .arg(title)
                            .arg(i + 1)
                            .arg(QString::number(stock.pageWidth, 'f', 1), QString::number(stock.pageHeight, 'f', 1)));
        }
    }

    // One regular grid when the distinct lefts and tops are evenly spaced
    // and every crossing holds a card.
    const auto distinct = [](QList<double> values) {
        std::sort(values.begin(), values.end());
        QList<double> unique;
        for (double v : values) {
            if (unique.isEmpty() || v - unique.back() >= kSamePosition)
                unique.append(v);
        }
        return unique;
    };
    const auto even = [](const QList<double>& values) {
        for (qsizetype i = 2; i < values.size(); ++i) {
            if (std::abs((values[i] - values[i - 1]) - (values[1] - values[0])) >= kSamePosition)
                return false;
        }
        return true;
    };
    QList<double> xs;
    QList<double> ys;
    for (const QPointF& corner : corners) {
        xs.append(corner.x());
        ys.append(corner.y());
    }
    xs = distinct(xs);
    ys = distinct(ys);
    if (xs.size() * ys.size() == corners.size() && even(xs) && even(ys)) {
        stock.columns = static_cast<int>(xs.size());
        stock.rows = static_cast<int>(ys.size());
        stock.left = xs.front();
        stock.top = ys.front();
        stock.columnPitch = xs.size() > 1 ? xs[1] - xs[0] : stock.cardWidth;
        stock.rowPitch = ys.size() > 1 ? ys[1] - ys[0] : stock.cardHeight;
    } else {
        for (const QPointF& corner : corners)
            stock.cards.append(QRectF(corner, QSizeF(stock.cardWidth, stock.cardHeight)));
        stock.columns = static_cast<int>(corners.size());
        stock.rows = 1;
    }
    return stock;
}

QString Key(const QString& brand, const QString& part)
{
    return StockSlug(brand) + u'\n' + StockSlug(part);
}

}  // namespace

QString StockProblem::Text() const
{
    return line > 0 ? QStringLiteral("%1:%2: %3").arg(file, QString::number(line), message)
                    : QStringLiteral("%1: %2").arg(file, message);
}

StockFolders StockFoldersFromEnvironment()
{
    StockFolders folders;
    const QStringList found = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                        QLatin1String(kTemplatesFolder), QStandardPaths::LocateDirectory);
    for (const QString& folder : found) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty() && !folders.templates.contains(canonical))
            folders.templates.append(canonical);
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty())
        folders.user = data + u'/' + QLatin1String(kUserFolder);
    return folders;
}

const Stock* StockCatalogue::Find(const QString& name) const
{
    const auto it = m_bySlug.constFind(StockSlug(name));
    return it == m_bySlug.constEnd() ? nullptr : &stocks[static_cast<size_t>(*it)];
}

QStringList StockCatalogue::Categories() const
{
    QSet<QString> seen;
    for (const Stock& stock : stocks) {
        for (const QString& category : stock.categories)
            seen.insert(category);
    }
    QStringList categories(seen.begin(), seen.end());
    categories.sort();
    return categories;
}

StockCatalogue ReadStockCatalogue(const StockFolders& folders)
{
    StockCatalogue catalogue;
    catalogue.folders = folders;
    QHash<QString, Paper> papers;
    std::vector<RawTemplate> raws;
    for (const QString& folder : folders.templates) {
        const QDir dir(folder);
        ReadPaperSizes(dir.filePath(QStringLiteral("paper-sizes.xml")), papers);
        for (const QString& name : dir.entryList({QStringLiteral("*-templates.xml")}, QDir::Files, QDir::Name)) {
            FileRead read = ReadTemplateFile(dir.filePath(name), StockOrigin::Database);
            ++catalogue.templateFiles;
            if (read.problem)
                catalogue.problems.append(*read.problem);
            std::move(read.templates.begin(), read.templates.end(), std::back_inserter(raws));
        }
    }
    const QHash<QString, Paper> fallback = FallbackPapers();
    for (auto it = fallback.begin(); it != fallback.end(); ++it) {
        if (!papers.contains(it.key()))
            papers.insert(it.key(), it.value());
    }
    if (!folders.user.isEmpty()) {
        const QDir dir(folders.user);
        for (const QString& name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
            FileRead read = ReadTemplateFile(dir.filePath(name), StockOrigin::User);
            if (read.problem)
                catalogue.problems.append(*read.problem);
            std::move(read.templates.begin(), read.templates.end(), std::back_inserter(raws));
        }
    }

    // The templates that state a geometry, by brand and part; then the
    // equivalents, which may name a template of a later file.
    std::vector<std::optional<Stock>> built(raws.size());
    QHash<QString, size_t> byKey;
    for (size_t i = 0; i < raws.size(); ++i) {
        const RawTemplate& raw = raws[i];
        if (raw.Get("brand").isEmpty() || raw.Get("part").isEmpty()) {
            catalogue.problems.append(Problem(raw.file, raw.line, QStringLiteral("a <Template> needs a brand and a part"),
                                              raw.origin));
            continue;
        }
        if (!raw.Get("equiv").isEmpty())
            continue;
        std::optional<StockProblem> problem;
        built[i] = BuildStock(raw, papers, problem);
        if (problem)
            catalogue.problems.append(*problem);
        if (built[i]) {
            const QString key = Key(raw.Get("brand"), raw.Get("part"));
            // A user's template of a brand and part is the one its
            // equivalents follow.
            if (!byKey.contains(key) || raw.origin == StockOrigin::User)
                byKey.insert(key, i);
        }
    }
    // Equivalents, each through the chain of equivalents it names, walked
    // once (a chain of any length costs its length). One that names a
    // template of another shape is passed over as that one is.
    QSet<QString> otherShapes;
    for (const RawTemplate& raw : raws) {
        if (!raw.rectangle && raw.otherShape)
            otherShapes.insert(Key(raw.Get("brand"), raw.Get("part")));
    }
    std::vector<size_t> root(raws.size(), raws.size());  // the template whose geometry a stock has
    std::vector<size_t> pending;
    QHash<QString, size_t> equivalentByKey;  // the first equivalent of each brand and part
    for (size_t i = 0; i < raws.size(); ++i) {
        if (built[i]) {
            root[i] = i;
        } else if (!raws[i].Get("equiv").isEmpty() && !raws[i].Get("brand").isEmpty()
                   && !raws[i].Get("part").isEmpty()) {
            pending.push_back(i);
            const QString key = Key(raws[i].Get("brand"), raws[i].Get("part"));
            if (!equivalentByKey.contains(key))
                equivalentByKey.insert(key, i);
        }
    }
    enum class Walk : unsigned char { NotYet, OnPath, Done };
    std::vector<Walk> walked(raws.size(), Walk::NotYet);
    std::vector<size_t> path;
    for (const size_t start : pending) {
        path.clear();
        std::optional<size_t> source;  // the stock whose geometry the chain ends in
        for (size_t i = start;;) {
            if (walked[i] != Walk::NotYet) {
                if (walked[i] == Walk::Done && built[i])
                    source = i;
                break;  // resolved (or not) already, or a loop
            }
            walked[i] = Walk::OnPath;
            path.push_back(i);
            const QString target = Key(raws[i].Get("brand"), raws[i].Get("equiv"));
            if (const auto found = byKey.constFind(target); found != byKey.constEnd()) {
                source = *found;
                break;
            }
            const auto next = equivalentByKey.constFind(target);
            if (next == equivalentByKey.constEnd())
                break;
            i = *next;
        }
        // From the chain's end back: each takes the geometry of the one it names.
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            const size_t i = *it;
            walked[i] = Walk::Done;
            if (!source)
                continue;
            const RawTemplate& raw = raws[i];
            Stock stock = *built[*source];
            stock.brand = raw.Get("brand");
            stock.part = raw.Get("part");
            const QString description =
                raw.Get("_description").isEmpty() ? raw.Get("description") : raw.Get("_description");
            if (!description.isEmpty())
                stock.description = description;
            if (!raw.categories.isEmpty())
                stock.categories = raw.categories;
            stock.origin = raw.origin;
            stock.file = raw.file;
            stock.line = static_cast<int>(raw.line);
            built[i] = std::move(stock);
            root[i] = root[*source];
            source = i;
        }
    }
    std::erase_if(pending, [&](size_t i) { return built[i].has_value(); });
    for (size_t i : pending) {
        const RawTemplate& raw = raws[i];
        if (otherShapes.contains(Key(raw.Get("brand"), raw.Get("equiv"))))
            continue;
        catalogue.problems.append(Problem(raw.file, raw.line,
                                          QStringLiteral("%1 %2: equiv=\"%3\" names no template of %1 that could "
                                                         "be read")
                                              .arg(raw.Get("brand"), raw.Get("part"), raw.Get("equiv")),
                                          raw.origin));
    }

    // Equivalents: the other stocks of the same geometry, whose titles all
    // of them share.
    QHash<size_t, QStringList> groups;
    for (size_t i = 0; i < raws.size(); ++i) {
        if (built[i])
            groups[root[i]].append(built[i]->Title());
    }
    for (size_t i = 0; i < raws.size(); ++i) {
        if (built[i])
            built[i]->equivalents = EquivalentTitles(groups.value(root[i]), built[i]->Title());
    }

    // User stocks first, each part sorted (by address: a Stock is large to
    // move); every name once.
    std::vector<Stock*> ordered;
    for (auto& stock : built) {
        if (stock)
            ordered.push_back(&*stock);
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const Stock* a, const Stock* b) {
        const bool userA = a->origin == StockOrigin::User;
        const bool userB = b->origin == StockOrigin::User;
        if (userA != userB)
            return userA;
        if (a->brand.compare(b->brand, Qt::CaseInsensitive) != 0)
            return NaturalLess(a->brand, b->brand);
        return NaturalLess(a->part, b->part);
    });
    QSet<QString> builtIn;
    for (const Stock& stock : Stocks())
        builtIn.insert(stock.name);
    catalogue.stocks.reserve(ordered.size());
    for (Stock* sorted : ordered) {
        Stock& stock = *sorted;
        stock.name = StockSlug(stock.Title());
        const auto taken = catalogue.m_bySlug.constFind(stock.name);
        if (builtIn.contains(stock.name)) {
            catalogue.problems.append(Problem(stock.file, stock.line,
                                              QStringLiteral("%1: the name %2 is a built-in stock's").arg(stock.Title(), stock.name),
                                              stock.origin));
            continue;
        }
        if (taken != catalogue.m_bySlug.constEnd()) {
            const Stock& first = catalogue.stocks[static_cast<size_t>(*taken)];
            // A user stock hides the database's stock of its name; two of
            // one place with one name are a mistake worth a word.
            if (first.origin == stock.origin)
                catalogue.problems.append(Problem(stock.file, stock.line,
                                                  QStringLiteral("%1: the name %2 is taken by %3:%4")
                                                      .arg(stock.Title(), stock.name, first.file)
                                                      .arg(first.line),
                                                  stock.origin));
            continue;
        }
        catalogue.m_bySlug.insert(stock.name, static_cast<int>(catalogue.stocks.size()));
        catalogue.stocks.push_back(std::move(stock));
    }
    return catalogue;
}

const StockCatalogue& InstalledStocks()
{
    static const StockCatalogue catalogue = ReadStockCatalogue(StockFoldersFromEnvironment());
    return catalogue;
}

}  // namespace page
