#pragma once

#include "card/CardTemplate.h"

#include <QFont>
#include <QList>
#include <QStringView>

namespace card {

// The card's fonts are requested by their design names (Arial, Tahoma,
// Impact). Where a machine lacks them, stand-ins are registered once per
// process: Liberation Sans for Arial, Wine's Tahoma (loaded from its file
// when fontconfig does not list it) or DejaVu Sans for Tahoma, and DejaVu
// Sans Condensed Bold for Impact. The Impact stand-in matters: left to
// fontconfig, "Impact" can resolve to a symbol font that draws pictographs.
//
// Behind the design fonts and their stand-ins come the fonts for other
// scripts (Noto: Thai, Arabic, Hebrew, Indic scripts, Chinese, Japanese and
// Korean, colour emoji, ...), so a letter the design font lacks is drawn
// from one of them; Latin text never reaches them and looks as designed.
// Needs a QGuiApplication; safe to call from any thread, any number of times.
void EnsureCardFonts();

// The families tried, in order, for characters the design fonts lack.
const QStringList& ScriptFallbackFamilies();

// The font an element is drawn with at `dpi`. Calls EnsureCardFonts().
QFont CardFont(const FontSpec& design, int dpi);
// The same font at `pixelSize` pixels (a label shrunk to fit).
QFont CardFontAtPixels(const FontSpec& design, int pixelSize);

// Where the design font puts its baseline and how tall its line is, in
// pixels at `dpi`, from the design font's own vertical metrics (its OS/2
// usWinAscent and usWinDescent), whatever face stands in for it: a label's
// first baseline lies DesignAscent below its top, and each further line
// DesignLineHeight lower. 8.25 pt Tahoma: 11 and 13 px at 96 dpi.
int DesignAscent(const FontSpec& design, int dpi);
int DesignLineHeight(const FontSpec& design, int dpi);
// The same for the font drawn at `pixelSize` pixels (a label set smaller
// than designed): DesignAscent(design, dpi) is
// DesignAscentAtPixels(design, CardFont(design, dpi).pixelSize()).
int DesignAscentAtPixels(const FontSpec& design, int pixelSize);
int DesignLineHeightAtPixels(const FontSpec& design, int pixelSize);

// The characters of `text` that no font of the element's font can draw
// (they would show as an empty box), each once, in order of appearance.
// Spaces, controls and invisible format characters are never reported.
// Thread-safe; the answer for a character is worked out once per font.
QList<char32_t> MissingCharacters(const FontSpec& design, QStringView text);

}  // namespace card
