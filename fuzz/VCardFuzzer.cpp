// Feeds arbitrary bytes to the vCard reader and to the Base64 decoder. Either
// may report errors; neither may crash, hang or read out of bounds.
//
//   vcard_fuzzer -dict=fuzz/vcard.dict CORPUS_DIR tests/data ../shared/corpus/...

#include "report/Error.h"
#include "vcard/Base64.h"
#include "vcard/VCardReader.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const contacts::FileReading reading = vcard::ReadVCardBytes(bytes, QStringLiteral("fuzz.vcf"));
    if (reading.contacts.isEmpty() && !reading.fileError)
        __builtin_trap();   // a file without contacts must say why

    try {
        const QByteArray decoded = vcard::Base64Decode(QString::fromLatin1(bytes));
        if (decoded.size() > bytes.size())
            __builtin_trap();
    } catch (const report::Error& error) {
        if (error.Source() != QLatin1String("Base64Decode"))
            __builtin_trap();
    }
    return 0;
}
