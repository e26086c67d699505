// Takes arbitrary bytes through the CardDAV multistatus parser, fed in
// pieces of sizes the input's first byte chooses, as a reply arrives: the
// document is read or refused, and nothing may crash, hang or read out of
// bounds.
//
//   multistatus_fuzzer CORPUS_DIR

#include "carddav/Multistatus.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = 1 + data[0] % 64;
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    // A small token limit, so that the fuzzer meets it.
    carddav::MultistatusParser parser(
        [](carddav::DavResponse&& response) { return !response.href.isEmpty() || response.status >= 0; }, 4096);
    bool going = true;
    for (qsizetype at = 0; at < bytes.size() && going; at += piece)
        going = parser.AddData(bytes.mid(at, piece));
    if (going)
        going = parser.Finish();
    if (!going && !parser.Stopped() && parser.ErrorString().isEmpty())
        __builtin_trap();  // a refusal says why
    return 0;
}
