#include "vcard/TextDecoding.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace vcard {

namespace {

// Code points of bytes 0x80 to 0x9F in Windows-1252.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

enum class LabelKind { None, Utf8, Windows1252, Other };

// Reduces a CHARSET value to the canonical name handed to iconv, or says
// which built-in decoding it names. Only plain charset names are passed on:
// anything else (quotes aside) is unknown, so a hostile label can never
// select iconv options such as "//TRANSLIT".
LabelKind ClassifyLabel(QStringView label, std::string* name)
{
    QStringView trimmed = label.trimmed();
    if (trimmed.size() >= 2 && trimmed.startsWith(u'"') && trimmed.endsWith(u'"'))
        trimmed = trimmed.mid(1, trimmed.size() - 2).trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 40)
        return LabelKind::None;
    std::string upper;
    upper.reserve(trimmed.size());
    for (QChar c : trimmed) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            upper.push_back(static_cast<char>(u - u'a' + 'A'));
        else if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_' || u == u'.' || u == u':')
            upper.push_back(static_cast<char>(u));
        else
            return LabelKind::None;
    }
    if (upper == "UTF-8" || upper == "UTF8")
        return LabelKind::Utf8;
    if (upper == "ISO-8859-1" || upper == "ISO8859-1" || upper == "ISO_8859-1" || upper == "LATIN1"
        || upper == "US-ASCII" || upper == "ASCII" || upper == "WINDOWS-1252" || upper == "CP1252")
        return LabelKind::Windows1252;
    // Wide encodings cannot describe one line of an 8-bit file.
    if (upper.starts_with("UTF") || upper.starts_with("UCS") || upper.starts_with("UNICODE"))
        return LabelKind::None;
    // Phones and Windows write Shift_JIS but mean Microsoft's code page 932,
    // where 0x5C is the backslash rather than the yen sign; with strict
    // Shift_JIS every escaped separator would turn into a yen sign.
    if (upper == "SHIFT_JIS" || upper == "SHIFT-JIS" || upper == "SJIS" || upper == "X-SJIS" || upper == "MS_KANJI"
        || upper == "CSSHIFTJIS" || upper == "WINDOWS-31J")
        upper = "CP932";
    *name = std::move(upper);
    return LabelKind::Other;
}

}  // namespace

struct CharsetDecoder::Converter {
    iconv_t handle;
    ~Converter() { iconv_close(handle); }
};

QString DecodeWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = QChar((b >= 0x80 && b < 0xA0) ? kWindows1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

bool IsValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        int trail;
        unsigned char low = 0x80, high = 0xBF;   // range of the first trail byte
        if (b >= 0xC2 && b <= 0xDF) {
            trail = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            trail = 2;
            if (b == 0xE0)
                low = 0xA0;        // overlong
            else if (b == 0xED)
                high = 0x9F;       // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            trail = 3;
            if (b == 0xF0)
                low = 0x90;        // overlong
            else if (b == 0xF4)
                high = 0x8F;       // above U+10FFFF
        } else {
            return false;
        }
        if (end - p <= trail)
            return false;
        if (p[1] < low || p[1] > high)
            return false;
        for (int k = 2; k <= trail; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
        }
        p += trail + 1;
    }
    return true;
}

CharsetDecoder::CharsetDecoder() = default;
CharsetDecoder::~CharsetDecoder() = default;

CharsetDecoder::Kind CharsetDecoder::Find(QStringView label, Converter** converter)
{
    std::string name;
    switch (ClassifyLabel(label, &name)) {
    case LabelKind::None:
        return Kind::Unknown;
    case LabelKind::Windows1252:
        return Kind::Windows1252;
    case LabelKind::Utf8:
        return Kind::Utf8;
    case LabelKind::Other:
        break;
    }
    auto found = m_converters.find(name);
    if (found == m_converters.end()) {
        std::unique_ptr<Converter> opened;
        const iconv_t handle = iconv_open("UTF-8", name.c_str());
        if (handle != reinterpret_cast<iconv_t>(-1))
            opened.reset(new Converter{handle});
        // Unknown labels are remembered too, so iconv is asked only once.
        found = m_converters.emplace(std::move(name), std::move(opened)).first;
    }
    *converter = found->second.get();
    return *converter ? Kind::Iconv : Kind::Unknown;
}

namespace {

QString Convert(iconv_t handle, QByteArrayView bytes)
{
    iconv(handle, nullptr, nullptr, nullptr, nullptr);   // back to the initial shift state
    QByteArray utf8;
    utf8.resize(bytes.size() * 3 + 16);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* out = utf8.data();
    size_t outLeft = static_cast<size_t>(utf8.size());
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    while (inLeft > 0) {
        if (iconv(handle, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG || outLeft < 3) {
            const qsizetype used = out - utf8.data();
            utf8.resize(utf8.size() * 2);
            out = utf8.data() + used;
            outLeft = static_cast<size_t>(utf8.size() - used);
            continue;
        }
        // An unmappable or truncated sequence: one replacement character per
        // byte skipped, then carry on from the initial state.
        memcpy(out, kReplacement, 3);
        out += 3;
        outLeft -= 3;
        ++in;
        --inLeft;
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
    }
    // Flush whatever a stateful encoding still holds.
    if (outLeft < 16) {
        const qsizetype used = out - utf8.data();
        utf8.resize(utf8.size() + 16);
        out = utf8.data() + used;
        outLeft = static_cast<size_t>(utf8.size() - used);
    }
    iconv(handle, nullptr, nullptr, &out, &outLeft);
    utf8.truncate(out - utf8.data());
    return QString::fromUtf8(utf8);
}

}  // namespace

QString CharsetDecoder::Decode(QByteArrayView bytes, QStringView label)
{
    return DecodeLabelled(bytes, label, true);
}

QString CharsetDecoder::DecodeLegacy(QByteArrayView bytes, QStringView label)
{
    return DecodeLabelled(bytes, label, false);
}

QString CharsetDecoder::Decode(QByteArrayView bytes, QStringView label, QStringView fallback)
{
    Converter* converter = nullptr;
    const Kind kind = Find(label, &converter);
    if (kind == Kind::Iconv)
        return Convert(converter->handle, bytes);
    if (kind == Kind::Windows1252)
        return DecodeWindows1252(bytes);
    if (IsValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return DecodeLegacy(bytes, fallback);
}

bool CharsetDecoder::NamesOtherCharset(QStringView label)
{
    Converter* converter = nullptr;
    return Find(label, &converter) == Kind::Iconv;
}

QString CharsetDecoder::DecodeLabelled(QByteArrayView bytes, QStringView label, bool unknownMayBeUtf8)
{
    Converter* converter = nullptr;
    const Kind kind = Find(label, &converter);
    if (kind == Kind::Iconv)
        return Convert(converter->handle, bytes);
    const bool utf8 = kind == Kind::Utf8 || (kind == Kind::Unknown && unknownMayBeUtf8);
    return utf8 && IsValidUtf8(bytes) ? QString::fromUtf8(bytes) : DecodeWindows1252(bytes);
}

}  // namespace vcard
