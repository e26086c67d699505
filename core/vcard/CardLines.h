#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>

// Writing vCard properties, for readers of other formats that hand what they
// read to the vCard reader as card lines (vcard::ReadCardLines), so that
// their contacts show on a card exactly as the same vCard would.
namespace vcard {

// A text value escaped as vCard 3.0 asks: backslash, comma, semicolon and
// line breaks (CR LF, LF or CR as one "\n").
void AppendEscaped(QString& out, QStringView text);

// A parameter value in double quotes with the circumflex escapes of RFC
// 6868 (^n a line break, ^' a double quote, ^^ a circumflex).
void AppendParameter(QString& out, QStringView text);

// "NAME;TYPE=kinds:value" and a line feed, the value escaped; no TYPE
// when `kinds` is empty.
void AppendProperty(QString& out, const char* name, const QString& kinds, QStringView value);

// "NAME;TYPE=kinds:part;part;..." and a line feed, each part escaped;
// nothing when every part is empty.
void AppendStructured(QString& out, const char* name, const QString& kinds, std::initializer_list<QStringView> parts);

}  // namespace vcard
