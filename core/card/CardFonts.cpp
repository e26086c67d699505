#include "card/CardFonts.h"

#include "display/Units.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QStringList>
#include <QTextLayout>

#include <cmath>
#include <cstring>
#include <mutex>

namespace card {
namespace {

// Debian's fonts-wine puts its faces outside fontconfig's folders. Only the
// regular face is registered: Wine's bold Tahoma draws one-pixel strokes at
// card sizes and looks lighter than the regular face emboldened, which is
// what a bold request gets when no bold face exists.
const char* const kTahomaFiles[] = {
    "/usr/share/wine/fonts/tahoma.ttf",
};

// Vertical metrics of the design fonts (OS/2 usWinAscent, usWinDescent, in
// units of an em of unitsPerEm). The stand-ins differ: Wine's Tahoma has an
// ascent of 9 px where Tahoma has 11 at 8.25 pt, which lifted every line.
struct DesignMetrics {
    const char* family;
    int winAscent;
    int winDescent;
    int unitsPerEm;
};
constexpr DesignMetrics kDesignMetrics[] = {
    {"Tahoma", 2049, 423, 2048},
    {"Impact", 2066, 432, 2048},
    {"Arial", 1854, 434, 2048},
};

const DesignMetrics* MetricsOf(const FontSpec& design)
{
    for (const DesignMetrics& m : kDesignMetrics) {
        if (std::strcmp(m.family, design.family) == 0)
            return &m;
    }
    return nullptr;
}

bool Resolves(const QString& family)
{
    return QFontInfo(QFont(family)).family().compare(family, Qt::CaseInsensitive) == 0;
}

QStringList FallbackFamilies()
{
    // Debian: fonts-noto-core, fonts-noto-cjk, fonts-noto-color-emoji. Han
    // goes to the Japanese cut, which is what fontconfig picks for it too.
    return {
        QStringLiteral("Noto Sans"),
        QStringLiteral("Noto Sans Thai"),
        QStringLiteral("Noto Sans Arabic"),
        QStringLiteral("Noto Sans Hebrew"),
        QStringLiteral("Noto Sans Devanagari"),
        QStringLiteral("Noto Sans Bengali"),
        QStringLiteral("Noto Sans Gurmukhi"),
        QStringLiteral("Noto Sans Gujarati"),
        QStringLiteral("Noto Sans Tamil"),
        QStringLiteral("Noto Sans Telugu"),
        QStringLiteral("Noto Sans Kannada"),
        QStringLiteral("Noto Sans Malayalam"),
        QStringLiteral("Noto Sans Sinhala"),
        QStringLiteral("Noto Sans Khmer"),
        QStringLiteral("Noto Sans Lao"),
        QStringLiteral("Noto Sans Myanmar"),
        QStringLiteral("Noto Sans Armenian"),
        QStringLiteral("Noto Sans Georgian"),
        QStringLiteral("Noto Sans Ethiopic"),
        QStringLiteral("Noto Sans CJK JP"),
        QStringLiteral("Noto Sans Symbols"),
        QStringLiteral("Noto Sans Symbols 2"),
        QStringLiteral("Noto Color Emoji"),
    };
}

void RegisterFonts()
{
    if (!Resolves(QStringLiteral("Tahoma"))) {
        for (const char* file : kTahomaFiles)
            QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
    const QStringList& scripts = ScriptFallbackFamilies();
    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")} + scripts);
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), QStringList{QStringLiteral("DejaVu Sans")} + scripts);
    QFont::insertSubstitutions(QStringLiteral("Impact"),
                               QStringList{QStringLiteral("DejaVu Sans Condensed"),
                                           QStringLiteral("Liberation Sans Narrow"),
                                           QStringLiteral("DejaVu Sans")}
                                   + scripts);
}

// Characters that draw nothing visible by design: never reported missing.
bool IsInvisible(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// Lays `c` out alone in `font`, fallbacks and all: a glyph index of 0 is
// the missing-glyph box.
bool DrawsNothingButABox(const QFont& font, char32_t c)
{
    QTextLayout layout(QString::fromUcs4(&c, 1), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    bool box = false;
    bool any = false;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (quint32 glyph : run.glyphIndexes()) {
            any = true;
            box = box || glyph == 0;
        }
    }
    return box || !any;
}

}  // namespace

void EnsureCardFonts()
{
    static std::once_flag once;
    std::call_once(once, RegisterFonts);
}

const QStringList& ScriptFallbackFamilies()
{
    static const QStringList families = FallbackFamilies();
    return families;
}

QFont CardFont(const FontSpec& design, int dpi)
{
    return CardFontAtPixels(design, display::CentipointsToPixels(design.centipoints, dpi));
}

QFont CardFontAtPixels(const FontSpec& design, int pixelSize)
{
    EnsureCardFonts();
    QFont font(QString::fromLatin1(design.family));
    font.setPixelSize(std::max(1, pixelSize));
    font.setBold(design.bold);
    return font;
}

namespace {

// `units` of the design font's em, in whole pixels for an em of `em` pixels.
int EmUnitsToPixels(const DesignMetrics& m, int units, int em)
{
    return static_cast<int>(std::lround(double(em) * units / m.unitsPerEm));
}

}  // namespace

int DesignAscent(const FontSpec& design, int dpi)
{
    return DesignAscentAtPixels(design, display::CentipointsToPixels(design.centipoints, dpi));
}

int DesignLineHeight(const FontSpec& design, int dpi)
{
    return DesignLineHeightAtPixels(design, display::CentipointsToPixels(design.centipoints, dpi));
}

int DesignAscentAtPixels(const FontSpec& design, int pixelSize)
{
    if (const DesignMetrics* m = MetricsOf(design))
        return EmUnitsToPixels(*m, m->winAscent, pixelSize);
    return QFontMetrics(CardFontAtPixels(design, pixelSize)).ascent();
}

int DesignLineHeightAtPixels(const FontSpec& design, int pixelSize)
{
    if (const DesignMetrics* m = MetricsOf(design))
        return DesignAscentAtPixels(design, pixelSize) + EmUnitsToPixels(*m, m->winDescent, pixelSize);
    return QFontMetrics(CardFontAtPixels(design, pixelSize)).height();
}

QList<char32_t> MissingCharacters(const FontSpec& design, QStringView text)
{
    QList<char32_t> missing;
    if (text.isEmpty())
        return missing;
    bool plain = true;
    for (QChar c : text)
        plain = plain && c.unicode() < 0x250;  // Latin, drawn by every design face and stand-in
    if (plain)
        return missing;

    // Which characters a font cannot draw does not change while the program
    // runs: each is worked out once.
    static std::mutex mutex;
    static QHash<QString, QHash<char32_t, bool>> known;
    const QFont font = CardFontAtPixels(design, 16);
    const QString key = QString::fromLatin1(design.family) + (design.bold ? QStringLiteral(":bold") : QString());
    const QFontMetrics metrics(font);
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x250 || IsInvisible(c) || missing.contains(c))
            continue;
        if (metrics.inFontUcs4(c))
            continue;
        bool isMissing;
        {
            std::lock_guard lock(mutex);
            auto& byCharacter = known[key];
            const auto it = byCharacter.constFind(c);
            if (it != byCharacter.constEnd()) {
                isMissing = *it;
            } else {
                isMissing = DrawsNothingButABox(font, c);
                byCharacter.insert(c, isMissing);
            }
        }
        if (isMissing)
            missing.append(c);
    }
    return missing;
}

}  // namespace card
