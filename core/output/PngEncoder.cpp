/*
 * Encodes a QImage as a 24-bit RGB PNG, dropping alpha, with its own deflate encoder that compares
 * pixels rather than bytes. EncodePng Sub-filters every row and emits tokens directly. A row equal
 * to the one above becomes one copy, and a run of one colour becomes zeros copied at distance 1.
 * Stretches equal to the row above, or to an earlier spot found through a hashed three-pixel key,
 * become matches. Tokens gather until about 65536, then WriteBlock builds codes with CodeLengths
 * and Codes and writes a dynamic block through BitWriter. The Adler-32 is kept per row and joined
 * with zlib's adler32_combine.
 */
#include "output/PngEncoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <queue>
#include <vector>

namespace output {
namespace {

// ---------------------------------------------------------------- output --

void PutBig32(uchar* at, quint32 v)
{
    // PNG stores lengths, sizes and CRCs most significant byte first.
    at[0] = static_cast<uchar>(v >> 24);
    at[1] = static_cast<uchar>(v >> 16);
    at[2] = static_cast<uchar>(v >> 8);
    at[3] = static_cast<uchar>(v);
}

// A chunk is its length, four-letter type, data, then a CRC-32 over type and data but not the
// length. An empty IEND comes out as 12 bytes.
void AppendChunk(QByteArray& out, const char* type, const uchar* data, quint32 size)
{
    uchar head[8];
    PutBig32(head, size);
    std::memcpy(head + 4, type, 4);
    out.append(reinterpret_cast<const char*>(head), 8);
    if (size)
        out.append(reinterpret_cast<const char*>(data), size);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (size)
        crc = crc32(crc, data, size);
    uchar tail[4];
    PutBig32(tail, static_cast<quint32>(crc));
    out.append(reinterpret_cast<const char*>(tail), 4);
}

// Bits are packed from the least significant end, as deflate wants. Whole
// 32-bit words go into `out`, grown in large steps rather than per word.
class BitWriter {
public:
    // Bits go after whatever `out` already holds. Until Flush, `out` may be longer than the
    // written data, so nothing else may append to it before then.
    explicit BitWriter(QByteArray& out) : m_out(out), m_size(out.size()) {}

    void Put(quint32 bits, int count)
    {
        // Pending bits stay below 32 between calls, so a count of up to 32 always fits in 64 bits.
        // `bits` must have nothing set above `count`, or the next field is corrupted.
        m_bits |= quint64(bits) << m_count;
        m_count += count;
        if (m_count >= 32) {
            // The array doubles, to at least 64 KiB, so resizing is rare.
            if (m_size + 4 > m_out.size())
                m_out.resize(std::max<qsizetype>(2 * m_out.size(), 64 * 1024));
            const quint32 word = static_cast<quint32>(m_bits);
            uchar* at = reinterpret_cast<uchar*>(m_out.data()) + m_size;
            at[0] = uchar(word);
            at[1] = uchar(word >> 8);
            at[2] = uchar(word >> 16);
            at[3] = uchar(word >> 24);
            m_size += 4;
            m_bits >>= 32;
            m_count -= 32;
        }
    }

    // Writes the last partial byte; `out` then ends with the stream. Must be
    // called once all bits are put.
    void Flush()
    {
        m_out.resize(m_size);
        // Twelve pending bits give two bytes, the last padded with zero bits; none give nothing.
        while (m_count > 0) {
            m_out.append(char(m_bits & 0xFF));
            m_bits >>= 8;
            m_count -= 8;
        }
        m_count = 0;
        m_bits = 0;
        m_size = m_out.size();
    }

private:
    QByteArray& m_out;
    qsizetype m_size;  // bytes of `out` in use
    // Pending bits, the oldest in the lowest place; m_count says how many are valid.
    quint64 m_bits = 0;
    int m_count = 0;
};

// ----------------------------------------------------------- deflate tables --

constexpr int kMaxMatch = 258;
constexpr int kMinMatch = 3;
constexpr int kWindow = 32768;
constexpr int kEndOfBlock = 256;

// One match length's deflate symbol (257 to 285), its count of extra bits and the value sent in
// them.
struct LengthCode {
    quint16 symbol;
    quint8 extraBits;
    quint16 extra;
};

struct Tables {
    // Indexed by match length, 3 to 258. Length 20 falls in the code based at 19 with 2 extra
    // bits, so its symbol is 269 with extra value 1.
    std::array<LengthCode, kMaxMatch + 1> lengths{};
    std::array<quint8, 512> distanceLow{};   // code of distance - 1 < 256 ...
    std::array<quint8, 256> distanceHigh{};  // ... and of (distance - 1) >> 7 otherwise
    std::array<quint16, 30> distanceBase{};
    std::array<quint8, 30> distanceExtra{};

    Tables()
    {
        // Base lengths and extra-bit counts of the 29 length codes; each code covers 2^extra
        // lengths from its base.
        static constexpr quint16 lengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr quint8 lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        for (int code = 0; code < 29; ++code) {
            const int span = code == 28 ? 1 : (1 << lengthExtra[code]);
            for (int i = 0; i < span; ++i) {
                const int length = lengthBase[code] + i;
                if (length <= kMaxMatch)
                    lengths[length] = {quint16(257 + code), lengthExtra[code], quint16(i)};
            }
        }
        // The last code of the ramp (284 with 5 bits) never stands for 258.
        lengths[kMaxMatch] = {285, 0, 0};
        static constexpr quint16 base[30] = {1,   2,   3,   4,    5,    7,    9,    13,   17,    25,
                                             33,  49,  65,  97,   129,  193,  257,  385,  513,   769,
                                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        // Codes 0 to 3 have no extra bits, and each later pair adds one: code 10 has 4 and covers
        // distances 33 to 48.
        for (int code = 0; code < 30; ++code) {
            distanceBase[code] = base[code];
            distanceExtra[code] = static_cast<quint8>(code < 4 ? 0 : code / 2 - 1);
        }
        for (int d = 0; d < kWindow; ++d) {
            int code = 0;
            while (code + 1 < 30 && distanceBase[code + 1] <= d + 1)
                ++code;
            if (d < 256)
                distanceLow[d] = static_cast<quint8>(code);
            // From distance 257 on, each code's base minus 1 is a multiple of 128. So all d
            // sharing d >> 7 have one code, and one entry per 128 suffices.
            if ((d >> 7) < 256 && (d & 0x7F) == 0)
                distanceHigh[d >> 7] = static_cast<quint8>(code);
        }
    }

    // Distances run from 1 to 32768. Distance 1000 gives d = 999, and 999 >> 7 = 7, whose entry
    // holds code 19 (769 to 1024).
    int DistanceCode(int distance) const
    {
        const int d = distance - 1;
        return d < 256 ? distanceLow[d] : distanceHigh[d >> 7];
    }
};

const Tables& DeflateTables()
{
    // Built once on first use; C++ makes a function-local static's initialisation thread-safe.
    static const Tables tables;
    return tables;
}

// A token is a literal byte (< 256) or a match: bit 31 set, length in bits
// 16 to 24, distance - 1 in bits 0 to 14.
using Token = quint32;
constexpr Token kMatchFlag = 0x80000000u;

Token Match(int length, int distance)
{
    // Match(3, 1) is 0x80030000; a length up to 258 needs 9 bits and distance - 1 up to 32767
    // needs 15.
    return kMatchFlag | (quint32(length) << 16) | quint32(distance - 1);
}

// Code lengths for `freq`, none longer than `limit` bits: Huffman's
// construction, with frequencies flattened until the longest code fits.
std::vector<quint8> CodeLengths(std::vector<quint32> freq, int limit)
{
    const int n = static_cast<int>(freq.size());
    std::vector<quint8> lengths(n, 0);
    for (;;) {
        struct Node {
            quint64 weight;
            int left;
            int right;
        };
        std::vector<Node> nodes;
        nodes.reserve(2 * n);
        using Entry = std::pair<quint64, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
        // Only used symbols become leaves, with left -1 and the symbol in right. The queue orders
        // by weight, then node index, so ties break the same way every time.
        for (int s = 0; s < n; ++s) {
            if (freq[s] > 0) {
                nodes.push_back({freq[s], -1, s});
                queue.push({freq[s], static_cast<int>(nodes.size()) - 1});
            }
        }
        std::fill(lengths.begin(), lengths.end(), 0);
        if (nodes.empty())
            return lengths;
        // A lone symbol still gets a one-bit code, since length 0 would leave it with no code at
        // all.
        if (nodes.size() == 1) {
            lengths[nodes[0].right] = 1;
            return lengths;
        }
        while (queue.size() > 1) {
            const Entry a = queue.top();
            queue.pop();
            const Entry b = queue.top();
            queue.pop();
            nodes.push_back({a.first + b.first, a.second, b.second});
            queue.push({a.first + b.first, static_cast<int>(nodes.size()) - 1});
        }
        // Depth of every leaf, walking down from the root.
        int longest = 0;
        std::vector<std::pair<int, int>> stack{{queue.top().second, 0}};
        while (!stack.empty()) {
            const auto [index, depth] = stack.back();
            stack.pop_back();
            const Node& node = nodes[index];
            if (node.left < 0) {
                lengths[node.right] = static_cast<quint8>(depth);
                longest = std::max(longest, depth);
            } else {
                stack.push_back({node.left, depth + 1});
                stack.push_back({node.right, depth + 1});
            }
        }
        if (longest <= limit)
            return lengths;
        // Each nonzero frequency is halved but kept at least 1: 8 becomes 5 and 2 becomes 1.
        // Repeated, all weights reach 1, giving a balanced tree of depth 9 for 286 symbols or 5
        // for 19. That is within both limits used here, so the loop ends.
        for (quint32& f : freq) {
            if (f > 0)
                f = (f >> 1) | 1;
        }
    }
}

// Canonical codes for `lengths`, bit-reversed for LSB-first writing.
std::vector<quint16> Codes(const std::vector<quint8>& lengths)
{
    std::array<int, 16> count{};
    for (quint8 l : lengths)
        ++count[l];
    // Zero lengths are dropped from the counts, so unused symbols do not shift the first codes.
    count[0] = 0;
    std::array<int, 16> next{};
    int code = 0;
    for (int bits = 1; bits < 16; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    std::vector<quint16> codes(lengths.size(), 0);
    for (size_t s = 0; s < lengths.size(); ++s) {
        const int l = lengths[s];
        if (l == 0)
            continue;
        // Codes of one length are handed out in symbol order. Lengths {2, 1, 3, 3} give 10, 0, 110
        // and 111, stored reversed as 01, 0, 011 and 111.
        int c = next[l]++;
        int reversed = 0;
        for (int i = 0; i < l; ++i) {
            // Reversed because deflate sends Huffman codes from their most significant bit, while
            // BitWriter sends from the least.
            reversed = (reversed << 1) | (c & 1);
            c >>= 1;
        }
        codes[s] = static_cast<quint16>(reversed);
    }
    return codes;
}

// Writes `tokens` as one dynamic-Huffman block.
void WriteBlock(BitWriter& bits, const std::vector<Token>& tokens, bool final)
{
    const Tables& t = DeflateTables();
    std::vector<quint32> litFreq(286, 0);
    std::vector<quint32> distFreq(30, 0);
    // A match counts once among the 286 literal/length symbols and once among the 30 distance
    // symbols.
    for (Token token : tokens) {
        if (token & kMatchFlag) {
            ++litFreq[t.lengths[(token >> 16) & 0x1FF].symbol];
            ++distFreq[t.DistanceCode(int(token & 0x7FFF) + 1)];
        } else {
            ++litFreq[token];
        }
    }
    litFreq[kEndOfBlock] = 1;
    // A block without matches still names one distance code.
    if (std::all_of(distFreq.begin(), distFreq.end(), [](quint32 f) { return f == 0; }))
        distFreq[0] = 1;
    const std::vector<quint8> litLengths = CodeLengths(litFreq, 15);
    const std::vector<quint8> distLengths = CodeLengths(distFreq, 15);
    const std::vector<quint16> litCodes = Codes(litLengths);
    const std::vector<quint16> distCodes = Codes(distLengths);

    // Trailing unused symbols are left out of the header, down to the minimum of 257 literal and 1
    // distance length.
    int hlit = 286;
    while (hlit > 257 && litLengths[hlit - 1] == 0)
        --hlit;
    int hdist = 30;
    while (hdist > 1 && distLengths[hdist - 1] == 0)
        --hdist;

    // The code lengths, run-length coded with symbols 16 (repeat previous),
    // 17 and 18 (runs of zeros).
    std::vector<quint8> all(litLengths.begin(), litLengths.begin() + hlit);
    all.insert(all.end(), distLengths.begin(), distLengths.begin() + hdist);
    struct Rle {
        quint8 symbol;
        quint8 extra;
    };
    std::vector<Rle> rle;
    // Literal and distance lengths form one sequence, so runs may cross from one into the other. A
    // zero run of 150 becomes an 18 with extra 127 (138 zeros) and an 18 with extra 1 (12 zeros);
    // a leftover one or two zeros go as plain zeros.
    for (size_t i = 0; i < all.size();) {
        const quint8 l = all[i];
        size_t run = 1;
        while (i + run < all.size() && all[i + run] == l)
            ++run;
        if (l == 0 && run >= 3) {
            size_t left = run;
            while (left >= 3) {
                const size_t take = std::min<size_t>(left, left >= 11 ? 138 : 10);
                if (take >= 11)
                    rle.push_back({18, quint8(take - 11)});
                else
                    rle.push_back({17, quint8(take - 3)});
                left -= take;
            }
            for (; left > 0; --left)
                rle.push_back({0, 0});
        } else if (l != 0 && run >= 4) {
            // A nonzero run sends the length once, then 16 repeats it 3 to 6 times. Nine 8s become
            // 8, a 16 with extra 3 (six more), then two plain 8s.
            rle.push_back({l, 0});
            size_t left = run - 1;
            while (left >= 3) {
                const size_t take = std::min<size_t>(left, 6);
                rle.push_back({16, quint8(take - 3)});
                left -= take;
            }
            for (; left > 0; --left)
                rle.push_back({l, 0});
        } else {
            for (size_t k = 0; k < run; ++k)
                rle.push_back({l, 0});
        }
        i += run;
    }
    std::vector<quint32> clFreq(19, 0);
    for (const Rle& r : rle)
        ++clFreq[r.symbol];
    // The code-length code must be complete: give it a second symbol.
    if (std::count_if(clFreq.begin(), clFreq.end(), [](quint32 f) { return f > 0; }) < 2)
        ++clFreq[clFreq[0] > 0 ? 1 : 0];
    // A limit of 7, because each code-length code's length is sent in 3 bits.
    const std::vector<quint8> clLengths = CodeLengths(clFreq, 7);
    const std::vector<quint16> clCodes = Codes(clLengths);
    static constexpr quint8 kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    // kOrder is deflate's order for sending the code-length code lengths. Trailing zeros in that
    // order are dropped, keeping at least 4.
    int hclen = 19;
    while (hclen > 4 && clLengths[kOrder[hclen - 1]] == 0)
        --hclen;

    // The header fields follow in deflate's order: final flag, block type, then the three counts,
    // each less its minimum.
    bits.Put(final ? 1 : 0, 1);
    bits.Put(2, 2);  // dynamic Huffman codes
    bits.Put(quint32(hlit - 257), 5);
    bits.Put(quint32(hdist - 1), 5);
    bits.Put(quint32(hclen - 4), 4);
    for (int i = 0; i < hclen; ++i)
        bits.Put(clLengths[kOrder[i]], 3);
    for (const Rle& r : rle) {
        bits.Put(clCodes[r.symbol], clLengths[r.symbol]);
        if (r.symbol == 16)
            bits.Put(r.extra, 2);
        else if (r.symbol == 17)
            bits.Put(r.extra, 3);
        else if (r.symbol == 18)
            bits.Put(r.extra, 7);
    }

    for (Token token : tokens) {
        if (token & kMatchFlag) {
            const int length = (token >> 16) & 0x1FF;
            const int distance = int(token & 0x7FFF) + 1;
            // A match sends its length symbol and extra bits, then its distance code and distance
            // minus that code's base. Distance 1000 is code 19, with 8 extra bits holding 231.
            const LengthCode& lc = t.lengths[length];
            bits.Put(litCodes[lc.symbol], litLengths[lc.symbol]);
            if (lc.extraBits)
                bits.Put(lc.extra, lc.extraBits);
            const int dc = t.DistanceCode(distance);
            bits.Put(distCodes[dc], distLengths[dc]);
            if (t.distanceExtra[dc])
                bits.Put(quint32(distance - t.distanceBase[dc]), t.distanceExtra[dc]);
        } else {
            bits.Put(litCodes[token], litLengths[token]);
        }
    }
    // Every block ends with symbol 256, whose count was set to 1 above so it always has a code.
    bits.Put(litCodes[kEndOfBlock], litLengths[kEndOfBlock]);
}

// ------------------------------------------------------------------ parse --

constexpr quint32 kAdlerBase = 65521;

// Alpha is masked out of every comparison, since the PNG holds only RGB.
constexpr quint32 kRgbMask = 0x00FFFFFF;

// The filtered ("Sub") bytes of pixel `px` after `left`.
void SubBytes(quint32 px, quint32 left, quint32 out[3])
{
    // Sub takes each channel minus the left pixel's, mod 256; with left 0, the first pixel gives
    // its raw values.
    out[0] = (qRed(px) - qRed(left)) & 0xFF;
    out[1] = (qGreen(px) - qGreen(left)) & 0xFF;
    out[2] = (qBlue(px) - qBlue(left)) & 0xFF;
}

// Adler-32 of one filtered row, with runs of zeros added in one step.
class Adler {
public:
    // The 64-bit sums are reduced every 4096 bytes, long before they could overflow.
    void Byte(quint32 v)
    {
        m_a += v;
        m_b += m_a;
        if (++m_pending == 4096)
            Reduce();
    }
    // A zero byte leaves a unchanged and adds a to b, so n zeros add n·a to b. n is reduced mod
    // 65521 first, since multiples of it change nothing: six zeros with a = 10 add 60.
    void Zeros(quint64 n)
    {
        if (m_pending)
            Reduce();
        if (n >= kAdlerBase)
            n %= kAdlerBase;
        m_b = (m_b + n * m_a) % kAdlerBase;
    }
    // Adds the filtered bytes of the pixels of `row` from `from` on for as
    // long as they equal those of `other` `shift` pixels further (and stay
    // before `limit`), which the caller has checked for the first pixel;
    // returns how many pixels that is.
    int PixelsMatching(const quint32* row, int from, int limit, const quint32* other, int shift)
    {
        // Starts from the left neighbour, or 0 at the row start, as Sub does.
        quint32 previous = from > 0 ? row[from - 1] & kRgbMask : 0;
        int run = 0;
        int x = from;
        for (; x < limit; ++x) {
            const quint32 p = row[x] & kRgbMask;
            if (p != (other[x + shift] & kRgbMask))
                break;
            // Each pixel equal to its left neighbour gives three zero bytes; a run of them is
            // added in one Zeros call.
            if (p == previous) {
                ++run;
                continue;
            }
            if (run) {
                Zeros(3 * quint64(run));
                run = 0;
            }
            quint32 b[3];
            SubBytes(p, previous, b);
            Byte(b[0]);
            Byte(b[1]);
            Byte(b[2]);
            previous = p;
        }
        if (run)
            Zeros(3 * quint64(run));
        return x - from;
    }
    quint32 Value()
    {
        // Packs b in the high half and a in the low half, the layout of zlib's Adler-32.
        Reduce();
        return static_cast<quint32>((m_b << 16) | m_a);
    }

private:
    void Reduce()
    {
        m_a %= kAdlerBase;
        m_b %= kAdlerBase;
        m_pending = 0;
    }
    quint64 m_a = 1;
    quint64 m_b = 0;
    int m_pending = 0;
};

// True when the last filtered byte of the pixels before `end` is zero: the
// blue of pixel end - 1 equals that of its left neighbour.
bool LastByteIsZero(const quint32* row, int end)
{
    // In a 32-bit Qt pixel the low byte is blue, the last of its three Sub bytes; `end` must be at
    // least 1.
    const quint32 left = end >= 2 ? row[end - 2] : 0;
    return ((row[end - 1] ^ left) & 0xFF) == 0;
}

// Appends matches copying `length` bytes from `distance` back, in pieces
// deflate allows (3 to 258 bytes, the last never shorter than 3).
void AppendCopy(std::vector<Token>& tokens, qint64 length, int distance)
{
    // If taking 258 would leave 1 or 2 bytes, this piece is shortened so that 3 remain: 260
    // becomes 257 + 3, and 520 becomes 258 + 258 + 4.
    while (length > 0) {
        qint64 take = std::min<qint64>(length, kMaxMatch);
        if (length - take > 0 && length - take < kMinMatch)
            take = length - kMinMatch;
        tokens.push_back(Match(static_cast<int>(take), distance));
        length -= take;
    }
}

// 16384 slots, chosen by the top 14 bits of the key's hash.
constexpr int kHashBits = 14;
// A block closes at the first row end where this many tokens have gathered, so it holds whole
// rows.
constexpr int kBlockTokens = 1 << 16;

}  // namespace

void EncodePng(const QImage& image, QByteArray& out)
{
    QImage converted;
    const QImage* source = &image;
    // ARGB32 is kept as it is, since alpha is masked out anyway.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32) {
        // Premultiplied pixels are brought back to their colours first.
        converted = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32)
                                            : image.convertToFormat(QImage::Format_RGB32);
        source = &converted;
    }
    const int w = source->width();
    const int h = source->height();
    // Each PNG row is a filter byte plus three bytes per pixel: width 100 gives 301.
    const qint64 rowLen = 1 + 3 * qint64(w);

    out.resize(0);  // keeps the storage of an earlier picture
    static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    out.append(kSignature, 8);
    uchar ihdr[13];
    PutBig32(ihdr, static_cast<quint32>(w));
    PutBig32(ihdr + 4, static_cast<quint32>(h));
    ihdr[8] = 8;   // bits per channel
    ihdr[9] = 2;   // truecolour: 24-bit RGB
    ihdr[10] = 0;  // deflate
    ihdr[11] = 0;  // adaptive filtering
    ihdr[12] = 0;  // not interlaced
    AppendChunk(out, "IHDR", ihdr, sizeof ihdr);
    if (source->dotsPerMeterX() > 0 && source->dotsPerMeterY() > 0) {
        uchar phys[9];
        PutBig32(phys, static_cast<quint32>(source->dotsPerMeterX()));
        PutBig32(phys + 4, static_cast<quint32>(source->dotsPerMeterY()));
        phys[8] = 1;  // unit: metre
        AppendChunk(out, "pHYs", phys, sizeof phys);
    }

    // The chunk length is a placeholder until the compressed size is known.
    const qsizetype idatStart = out.size();
    out.append("\0\0\0\0IDAT", 8);
    out.append("\x78\x01", 2);  // zlib header: deflate, 32 KB window, fastest
    BitWriter bits(out);

    // Reused by every call on the same thread and cleared each time, so their storage is kept.
    thread_local std::vector<Token> tokens;
    tokens.clear();
    tokens.reserve(kBlockTokens + 4096);
    // Positions of three-pixel keys seen before.
    thread_local std::vector<quint32> table;
    // Zeroed each call, because positions from an earlier picture mean nothing here.
    table.assign(size_t(1) << kHashBits, 0);

    // The key table holds positions as 16-bit row and column.
    const bool useTable = w < 0xFFFF && h <= 0xFFFF;
    // `adler` covers the whole stream. `rowAdler` belongs to the last row encoded afresh and is
    // reused by identical rows, which hold the same bytes.
    quint32 adler = 1;
    quint32 rowAdler = 1;
    const quint32* above = nullptr;
    // The last byte written, for runs of zeros.
    bool lastWasZero = false;
    auto flushBlock = [&](bool final) {
        WriteBlock(bits, tokens, final);
        tokens.clear();
    };

    for (int y = 0; y < h; ++y) {
        const quint32* row = reinterpret_cast<const quint32*>(source->constScanLine(y));
        // Rows are compared whole, alpha included: a row that differs only
        // in alpha is encoded afresh, which costs size, never correctness.
        const bool aboveReachable = above != nullptr && rowLen <= kWindow;
        const bool same = aboveReachable && std::memcmp(row, above, sizeof(quint32) * size_t(w)) == 0;
        if (same) {
            // The whole filtered row again.
            AppendCopy(tokens, rowLen, static_cast<int>(rowLen));
            adler = static_cast<quint32>(adler32_combine(adler, rowAdler, rowLen));
            if (w > 0)
                lastWasZero = LastByteIsZero(row, w);
        } else {
            Adler rowSum;
            tokens.push_back(1);  // filter: Sub
            rowSum.Byte(1);
            lastWasZero = false;
            int x = 0;
            while (x < w) {
                const quint32 px = row[x] & kRgbMask;
                const quint32 left = x > 0 ? row[x - 1] & kRgbMask : 0;
                // A run of one colour: zero bytes.
                if (x > 0 && px == left) {
                    int k = 1;
                    while (x + k < w && (row[x + k] & kRgbMask) == left)
                        ++k;
                    qint64 zeros = 3 * qint64(k);
                    // A distance-1 match repeats the last byte, so when that byte was not zero a
                    // literal zero goes first. Two pixels after a nonzero byte give a literal 0
                    // and a 5-byte match; a single pixel gives three literal zeros.
                    if (!lastWasZero) {
                        tokens.push_back(0);
                        --zeros;
                    }
                    if (zeros >= kMinMatch) {
                        AppendCopy(tokens, zeros, 1);
                    } else {
                        for (; zeros > 0; --zeros)
                            tokens.push_back(0);
                    }
                    rowSum.Zeros(3 * quint64(k));
                    lastWasZero = true;
                    x += k;
                    continue;
                }
                // A stretch equal to the row above (and so is its left
                // neighbour): the same filtered bytes.
                if (aboveReachable && (above[x] & kRgbMask) == px
                    && (x == 0 || (above[x - 1] & kRgbMask) == left)) {
                    // The next pixel must match too, so the copy covers at least two pixels, six
                    // bytes, over the 3-byte minimum.
                    if (x + 1 < w && ((row[x + 1] ^ above[x + 1]) & kRgbMask) == 0) {
                        const int k = rowSum.PixelsMatching(row, x, w, above, 0);
                        AppendCopy(tokens, 3 * qint64(k), static_cast<int>(rowLen));
                        lastWasZero = LastByteIsZero(row, x + k);
                        x += k;
                        continue;
                    }
                }
                // A stretch seen before, found through its three-pixel key.
                if (useTable && x > 0 && x + 1 < w) {
                    const quint32 next = row[x + 1] & kRgbMask;
                    // Different keys can share a slot, so a stored position is only a candidate
                    // until its pixels are compared.
                    const quint32 key = (left * 0x9E3779B1u) ^ (px * 0x85EBCA77u) ^ (next * 0xC2B2AE3Du);
                    quint32& slot = table[key >> (32 - kHashBits)];
                    // Row in the high half, column + 1 in the low half: 0 is
                    // an empty slot.
                    const quint32 here = (static_cast<quint32>(y) << 16) | static_cast<quint32>(x + 1);
                    const quint32 then = slot;
                    // The slot always takes the newest position, so the nearest earlier occurrence
                    // is the one tried.
                    slot = here;
                    if (then != 0) {
                        const int ty = static_cast<int>(then >> 16);
                        const int tx = static_cast<int>(then & 0xFFFF) - 1;
                        // With rowLen 301, at (y 5, x 10) with a stored (4, 20), the distance is
                        // 301 + 3 · (10 − 20) = 271 bytes back.
                        const qint64 distance = (qint64(y) - ty) * rowLen + 3 * (qint64(x) - tx);
                        // tx must be above 0 because the earlier left neighbour has to exist and
                        // match: the first filtered bytes depend on it.
                        if (tx > 0 && distance > 0 && distance <= kWindow) {
                            const quint32* thenRow = reinterpret_cast<const quint32*>(source->constScanLine(ty));
                            if ((thenRow[tx - 1] & kRgbMask) == left) {
                                // Stops where the earlier position would run past its row's end.
                                // With tx 20 and x 10, it stops 10 pixels before w.
                                const int limit = std::min(w, w - (tx - x));
                                if (x + 1 < limit && ((row[x] ^ thenRow[tx]) & kRgbMask) == 0
                                    && ((row[x + 1] ^ thenRow[tx + 1]) & kRgbMask) == 0) {
                                    const int k = rowSum.PixelsMatching(row, x, limit, thenRow, tx - x);
                                    AppendCopy(tokens, 3 * qint64(k), static_cast<int>(distance));
                                    lastWasZero = LastByteIsZero(row, x + k);
                                    x += k;
                                    continue;
                                }
                            }
                        }
                    }
                }
                // A literal pixel.
                quint32 b[3];
                SubBytes(px, left, b);
                tokens.push_back(b[0]);
                tokens.push_back(b[1]);
                tokens.push_back(b[2]);
                rowSum.Byte(b[0]);
                rowSum.Byte(b[1]);
                rowSum.Byte(b[2]);
                // Blue is the last byte written, so it alone decides whether the next run needs a
                // leading literal zero.
                lastWasZero = b[2] == 0;
                ++x;
            }
            rowAdler = rowSum.Value();
            // Joins the row's checksum to the stream's using only the row's length, so the bytes
            // are not summed twice.
            adler = static_cast<quint32>(adler32_combine(adler, rowAdler, rowLen));
        }
        above = row;
        if (tokens.size() >= size_t(kBlockTokens))
            flushBlock(false);
    }
    // The final block is written even when empty: height 0 gives a block holding only
    // end-of-block.
    flushBlock(true);
    bits.Flush();
    uchar trailer[4];
    // zlib ends with the Adler-32, big-endian, after the deflate data.
    PutBig32(trailer, adler);
    out.append(reinterpret_cast<const char*>(trailer), 4);

    // The data covers the zlib header, the deflate stream and the trailer, not the 8 bytes of
    // length and type.
    const qsizetype dataSize = out.size() - idatStart - 8;
    uchar* idat = reinterpret_cast<uchar*>(out.data() + idatStart);
    PutBig32(idat, static_cast<quint32>(dataSize));
    // The CRC covers the type and the data but not the length.
    const uLong crc = crc32(0, idat + 4, static_cast<uInt>(dataSize + 4));
    uchar tail[4];
    PutBig32(tail, static_cast<quint32>(crc));
    out.append(reinterpret_cast<const char*>(tail), 4);
    // IEND carries no data, so its CRC covers only its type.
    AppendChunk(out, "IEND", nullptr, 0);
}

}  // namespace output
