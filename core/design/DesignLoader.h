#pragma once

#include "design/CardDesign.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Reading a design file (quorlin-design(5)) into a CardDesign.
//
// A design file is UTF-8 XML: one <design> holding <text>, <image>, <line>,
// <rect>, <gradient> and <qr> elements, at most one <first-copy-order> and
// at most one <back> holding the back's elements. The pictures an <image
// src> names are read with the design, relative paths from the design
// file's folder; a picture that is missing, unreadable, too large
// (kMaxPicturePixels, kMaxPictureBytes) or an SVG drawing that refers to
// anything outside itself refuses the design.
// A file that breaks any rule gives no design and one error naming the file,
// the line and the first problem:
//   classic.xml:14: unknown field "titel"; known fields: name, ...
// Rejected: XML that is not well-formed (a truncated file, garbage), a
// DOCTYPE, an unknown element or attribute, a missing required attribute, a
// bad number, colour (anything but #RRGGBB) or keyword, an unknown field, a
// text whose fonts are none of them installed nor a generic family, an
// element reaching outside the card, a negative width or height, a box with
// other than two of left/width/right or of top/height/bottom, ids that
// repeat or that close-gap or <first-copy-order> name wrongly, and a file
// over kMaxDesignBytes. Any input is safe to read: nothing crashes, hangs or
// throws.
//
// The font check asks the font database, so it needs a QGuiApplication;
// without one fonts are not checked.
namespace design {

inline constexpr qint64 kMaxDesignBytes = 1024 * 1024;
// A design's pictures (<image src>) are held to the limits of a contact's
// photo: at most 40 megapixels declared, and a file of at most 32 MB.
inline constexpr qint64 kMaxPicturePixels = 40'000'000;
inline constexpr qint64 kMaxPictureBytes = 32 * 1024 * 1024;

// Reads the design file at `path`; messages name the file as `path` gives
// it. The design's name is the file's base name ("classic" for
// ".../classic.xml").
std::optional<CardDesign> LoadDesign(const QString& path, QString* error);

// Reads a design from `bytes`; `name` is the file name messages give and
// the design's name comes from ("classic.xml").
std::optional<CardDesign> LoadDesignFromBytes(const QByteArray& bytes, const QString& name, QString* error);

}  // namespace design
