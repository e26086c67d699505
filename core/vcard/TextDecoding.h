#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <map>
#include <memory>
#include <string>

namespace vcard {

// Each byte one Windows-1252 character. The five bytes that code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep their own code points, as
// Windows itself decodes them, so no byte is ever lost.
QString DecodeWindows1252(QByteArrayView bytes);

// True when `bytes` is well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF, no truncated sequence.
bool IsValidUtf8(QByteArrayView bytes);

// Decodes the byte values that vCard CHARSET parameters label (SHIFT_JIS,
// WINDOWS-1251, ISO-8859-2, KOI8-R, ...). Converters are opened on first use
// and kept for the life of the object, so one object serves one file.
// Not thread-safe; not copyable.
class CharsetDecoder {
public:
    CharsetDecoder();
    ~CharsetDecoder();
    CharsetDecoder(const CharsetDecoder&) = delete;
    CharsetDecoder& operator=(const CharsetDecoder&) = delete;

    // Decodes `bytes` as text in `label`. UTF-8 is used when the label is
    // empty, unknown or names UTF-8 and the bytes are valid UTF-8; otherwise
    // a known label's converter decodes them, and Windows-1252 is the last
    // resort. Bytes the converter cannot map become U+FFFD.
    QString Decode(QByteArrayView bytes, QStringView label);

    // Decodes bytes that carry no label of their own in a file that is not
    // UTF-8: the label's converter when it is known, else Windows-1252.
    QString DecodeLegacy(QByteArrayView bytes, QStringView label);

    // Decodes `bytes` in the charset `label` names when it names one other
    // than UTF-8; otherwise (no label, an unknown one, or UTF-8) as UTF-8
    // when the bytes are valid UTF-8, else in the charset `fallback` names,
    // else Windows-1252. For values whose own label says nothing useful in a
    // card or file that names its charset elsewhere.
    QString Decode(QByteArrayView bytes, QStringView label, QStringView fallback);

    // True when `label` names a charset other than UTF-8 and Windows-1252 (or
    // the labels read as Windows-1252) that can be decoded.
    bool NamesOtherCharset(QStringView label);

private:
    struct Converter;
    enum class Kind { Unknown, Utf8, Windows1252, Iconv };
    // What the label names; `*converter` is set for Kind::Iconv.
    Kind Find(QStringView label, Converter** converter);
    // Decode and DecodeLegacy: they differ only in whether bytes with an
    // empty or unknown label may be read as UTF-8.
    QString DecodeLabelled(QByteArrayView bytes, QStringView label, bool unknownMayBeUtf8);

    std::map<std::string, std::unique_ptr<Converter>> m_converters;
};

}  // namespace vcard
