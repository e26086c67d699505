// Takes arbitrary bytes through the design loader: a design file either
// loads or gives one error naming the file and a line, and nothing may
// crash, hang or read out of bounds. A design that loads is measured on a
// card of another size, as drawing it will.
//
//   design_fuzzer -dict=fuzz/design.dict CORPUS_DIR core/design/designs

#include "design/CardDesign.h"
#include "design/DesignLoader.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The font check asks the font database; no display is needed.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    const std::optional<design::CardDesign> design =
        design::LoadDesignFromBytes(bytes, QStringLiteral("fuzz.xml"), &error);
    if (!design) {
        if (!error.startsWith(QStringLiteral("fuzz.xml:")))
            __builtin_trap();  // every refusal names the file
        return 0;
    }
    design::ElementsOutsideSafeArea(*design, QSizeF(88.9, 50.8));
    return 0;
}
