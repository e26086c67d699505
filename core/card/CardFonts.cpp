#include "card/CardFonts.h"

#include "display/Units.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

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

bool Resolves(const QString& family)
{
    return QFontInfo(QFont(family)).family().compare(family, Qt::CaseInsensitive) == 0;
}

void RegisterFonts()
{
    if (!Resolves(QStringLiteral("Tahoma"))) {
        for (const char* file : kTahomaFiles)
            QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Impact"),
                               {QStringLiteral("DejaVu Sans Condensed"),
                                QStringLiteral("Liberation Sans Narrow"),
                                QStringLiteral("DejaVu Sans")});
}

}  // namespace

void EnsureCardFonts()
{
    static std::once_flag once;
    std::call_once(once, RegisterFonts);
}

QFont CardFont(const FontSpec& design, int dpi)
{
    EnsureCardFonts();
    QFont font(QString::fromLatin1(design.family));
    font.setPixelSize(display::CentipointsToPixels(design.centipoints, dpi));
    font.setBold(design.bold);
    return font;
}

}  // namespace card
