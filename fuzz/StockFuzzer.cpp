// Takes arbitrary bytes through the stock template reader as a user's stock
// file: every template either becomes a stock or a problem naming the file
// and a line, and nothing may crash, hang or read out of bounds; equivalents
// in chains and loops are resolved in one walk.
//
//   stock_fuzzer CORPUS_DIR tests/data/stocks

#include "page/StockDatabase.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader takes folders: one of the fuzzer's own, with the input as
    // its only file.
    static QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("fuzz.xml")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    const page::StockCatalogue catalogue = page::ReadStockCatalogue({{}, dir.path()});
    for (const page::StockProblem& problem : catalogue.problems) {
        if (!problem.Text().startsWith(file.fileName()))
            __builtin_trap();  // every problem names the file
    }
    for (const page::Stock& stock : catalogue.stocks) {
        if (!(stock.pageWidth > 0 && stock.pageWidth <= 1500 && stock.pageHeight > 0 && stock.pageHeight <= 1500))
            __builtin_trap();  // a sheet of paper
        stock.equivalents.Others();
    }
    return 0;
}
