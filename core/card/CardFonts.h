#pragma once

#include "card/CardTemplate.h"

#include <QFont>

namespace card {

// The card's fonts are requested by their design names (Arial, Tahoma,
// Impact). Where a machine lacks them, stand-ins are registered once per
// process: Liberation Sans for Arial, Wine's Tahoma (loaded from its file
// when fontconfig does not list it) or DejaVu Sans for Tahoma, and DejaVu
// Sans Condensed Bold for Impact. The Impact stand-in matters: left to
// fontconfig, "Impact" can resolve to a symbol font that draws pictographs.
// Needs a QGuiApplication; safe to call from any thread, any number of times.
void EnsureCardFonts();

// The font an element is drawn with at `dpi`. Calls EnsureCardFonts().
QFont CardFont(const FontSpec& design, int dpi);

}  // namespace card
