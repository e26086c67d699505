#pragma once

#include <QByteArray>

#include <cstdint>
#include <random>

namespace bench {

// Makes realistic single-contact vCard 3.0 files for the benchmarks: CRLF
// line ends, lines folded at 75 octets, about one in ten names with
// non-ASCII UTF-8 letters, two in three with a business address, one in
// three with an inline JPEG photo of a few kilobytes. The same seed always
// gives the same files.
class VCardGenerator {
public:
    explicit VCardGenerator(std::uint32_t seed = 2021);

    // The next vCard; `withPhoto` forces the photo on or off, otherwise
    // every third card has one. `name` receives a file-name stem.
    QByteArray Next(QByteArray* name = nullptr);
    QByteArray Next(bool withPhoto, QByteArray* name = nullptr);

private:
    QByteArray MakePhoto();

    std::mt19937 m_random;
    std::uint64_t m_count = 0;
};

}  // namespace bench
