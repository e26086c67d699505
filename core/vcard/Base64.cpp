#include "vcard/Base64.h"

#include "report/Error.h"

#include <array>

namespace vcard {

namespace {

constexpr int kBadLength = 1;
constexpr int kBadCharacter = 2;
constexpr signed char kNotInAlphabet = -1;
constexpr signed char kPadding = -2;

constexpr std::array<signed char, 128> MakeValueTable()
{
    std::array<signed char, 128> table{};
    for (auto& entry : table)
        entry = kNotInAlphabet;
    constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    table['='] = kPadding;
    return table;
}

constexpr std::array<signed char, 128> kValues = MakeValueTable();

[[noreturn]] void Fail(int number, const char* description)
{
    throw report::Error(number, QStringLiteral("Base64Decode"), QString::fromLatin1(description));
}

}  // namespace

QByteArray Base64Decode(QStringView text)
{
    // Clean first: the length check applies to the cleaned text. Pairs are
    // recognised in the text as given, so "\r \n" leaves "\r\n" behind, which
    // then fails as two bad characters.
    QByteArray cleaned(text.size(), Qt::Uninitialized);
    char* kept = cleaned.data();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
            ++i;
            continue;
        }
        if (c == u'\t' || c == u' ')
            continue;
        if (c >= 128) {
            // DEL is outside the alphabet too: any non-ASCII character fails
            // as a bad character unless the length check fails first.
            *kept++ = '\x7f';
            continue;
        }
        *kept++ = static_cast<char>(c);
    }
    cleaned.truncate(kept - cleaned.constData());

    if (cleaned.size() % 4 != 0)
        Fail(kBadLength, "Bad Base64 string.");

    // Three bytes of room per group; each group keeps `count` of them.
    QByteArray result(cleaned.size() / 4 * 3, Qt::Uninitialized);
    char* out = result.data();
    const char* data = cleaned.constData();
    for (qsizetype group = 0; group < cleaned.size(); group += 4) {
        int count = 3;
        quint32 value = 0;
        for (int k = 0; k < 4; ++k) {
            const signed char digit = kValues[static_cast<unsigned char>(data[group + k])];
            if (digit == kPadding) {
                --count;
                value <<= 6;
            } else if (digit == kNotInAlphabet) {
                Fail(kBadCharacter, "Bad character In Base64 string.");
            } else {
                value = (value << 6) | static_cast<quint32>(digit);
            }
        }
        if (count < 0)
            Fail(report::kInvalidArgument, "Invalid procedure call or argument");
        out[0] = static_cast<char>(value >> 16);
        out[1] = static_cast<char>(value >> 8);
        out[2] = static_cast<char>(value);
        out += count;
    }
    result.truncate(out - result.constData());
    return result;
}

}  // namespace vcard
