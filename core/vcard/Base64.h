#pragma once

#include <QByteArray>
#include <QStringView>

namespace vcard {

// Decodes standard-alphabet Base64 (RFC 4648) strictly.
//
// Carriage-return/line-feed pairs, tabs and spaces are ignored; a lone
// carriage return or line feed is a bad character. What remains must be whole
// groups of four characters. "=" counts as padding wherever it stands in a
// group (each one drops one byte of that group's three) and decoding goes on
// past it, so "QQ==QUJD" gives four bytes. The empty text gives no bytes.
//
// Throws report::Error with source "Base64Decode":
//   1 "Bad Base64 string."                when the length is not a multiple of 4,
//   2 "Bad character In Base64 string."   for a character outside the alphabet,
//   5 (invalid argument)                  for a group of four "=".
// Runs in time linear in the text.
QByteArray Base64Decode(QStringView text);

}  // namespace vcard
