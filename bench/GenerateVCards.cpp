// Benchmark helper:
//   quorlin_bench_gen vcards DIR COUNT [SEED]  writes COUNT generated vCards
//   quorlin_bench_gen floor DIR COUNT BYTES    writes COUNT files of BYTES
//                                              bytes with no other work
#include "VCardGenerator.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace {

int Usage()
{
    // Every argument error ends here with status 2, while a failed write returns 1.
    std::fprintf(stderr,
                 "usage: quorlin_bench_gen vcards DIR COUNT [SEED]\n"
                 "       quorlin_bench_gen floor DIR COUNT BYTES\n");
    return 2;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    // A file counts as written only when it opened, every byte was written and the flush
    // succeeded; a short write fails the whole run.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
        && file.flush();
}

}  // namespace

int main(int argc, char** argv)
{
    // Lets the vcards mode start its QGuiApplication where no display is open; a platform the
    // caller already chose is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc < 4)
        return Usage();
    const QByteArray mode = argv[1];
    const QString folder = QString::fromLocal8Bit(argv[2]);
    // A count that is not a number reads as 0, so nothing is written; a negative one is a usage
    // error.
    const long count = std::strtol(argv[3], nullptr, 10);
    if (count < 0 || !QDir().mkpath(folder))
        return Usage();

    if (mode == "floor") {
        if (argc < 5)
            return Usage();
        const QByteArray bytes(std::strtol(argv[4], nullptr, 10), 'x');
        for (long i = 0; i < count; ++i) {
            if (!WriteFile(folder + QStringLiteral("/floor-%1.bmp").arg(i), bytes))
                return 1;
        }
        return 0;
    }
    if (mode != "vcards")
        return Usage();

    QGuiApplication app(argc, argv);  // painting the photos
    // Without a seed the default 2021 is used, the generator's own, so repeated runs write the
    // same files.
    bench::VCardGenerator generator(argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 2021);
    for (long i = 0; i < count; ++i) {
        QByteArray stem;
        // The stem ends in the card's running number, so names that repeat still give distinct
        // files, e.g. Mary-Smith-2.vcf.
        const QByteArray card = generator.Next(&stem);
        if (!WriteFile(folder + QLatin1Char('/') + QString::fromUtf8(stem) + QStringLiteral(".vcf"), card))
            return 1;
    }
    return 0;
}
