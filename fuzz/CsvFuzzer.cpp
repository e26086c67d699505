// Takes arbitrary bytes through the CSV reader: rows become contacts, or
// one error naming the file, and nothing may crash, hang or read out of
// bounds; the error stays short however many rows are bad.
//
//   csv_fuzzer CORPUS_DIR

#include "contacts/CsvReader.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    qsizetype read = 0;
    const std::optional<report::Error> error =
        contacts::ReadCsvBytes(bytes, QStringLiteral("fuzz.csv"), [&](contacts::ContactReading&&, qsizetype, qsizetype) {
            ++read;
            return true;
        });
    if (error && (!error->Description().contains(QStringLiteral("fuzz.csv")) || error->Description().size() > 4096 + 3 * static_cast<qsizetype>(size)))
        __builtin_trap();
    return 0;
}
