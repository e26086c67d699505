#pragma once

#include <QByteArray>
#include <QImage>

namespace output {

// Encodes `image` as a 24-bit PNG into `out` (reusing its storage), with the
// image's resolution recorded (pHYs) when it has one.
//
// General encoders spend their time searching for matches in every byte; a
// card sheet at print resolution is 13 MB of raw pixels, almost all of them
// runs of white, rows repeated from the row above and cards repeated from
// the card beside them. This encoder looks for exactly those: runs of one
// colour, stretches equal to the row above, and stretches found before
// through a small table of three-pixel keys; everything else is a literal.
// The result is an ordinary zlib stream with one Huffman table fitted per
// block, several times faster than zlib's fastest level and about as small.
//
// Every row uses the "Sub" filter, so a row equal to the one above is one
// long copy of it. Alpha is dropped (premultiplied pixels are converted
// first). Safe to call from several threads at once.
void EncodePng(const QImage& image, QByteArray& out);

}  // namespace output
