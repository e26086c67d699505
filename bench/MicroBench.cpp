// Micro benchmarks of the steps one sheet goes through: parse the vCard,
// place it and decode its photo, render the sheet, encode the BMP.
#include "VCardGenerator.h"

#include "batch/Placement.h"
#include "output/BmpWriter.h"
#include "card/SheetRenderer.h"
#include "vcard/VCardReader.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray SampleCard(bool withPhoto)
{
    bench::VCardGenerator generator;
    return generator.Next(withPhoto);
}

card::SheetContent SampleContent(bool withPhoto)
{
    const contacts::FileReading reading = vcard::ReadVCardBytes(SampleCard(withPhoto), QStringLiteral("bench.vcf"));
    // A vCard that yields no contact falls back to the design content, so the render and encode
    // benchmarks still have a sheet to time.
    if (reading.contacts.isEmpty())
        return card::SheetContent::Design();
    const contacts::Contact& contact = reading.contacts.first().contact;
    card::SheetContent content = batch::PlaceContact(contact);
    // The same 96 is given to the renderers below.
    content.photo = batch::DecodePhoto(contact.Photo(), contact.PhotoExtension(), batch::LogoBoxPixels(96), nullptr);
    return content;
}

void BM_ParseVCard(benchmark::State& state)
{
    // The photo argument 0 or 1 times a card without and with its inline JPEG, so the cost of
    // decoding the base64 photo shows as the difference.
    const QByteArray bytes = SampleCard(state.range(0) != 0);
    for (auto _ : state) {
        contacts::FileReading reading = vcard::ReadVCardBytes(bytes, QStringLiteral("bench.vcf"));
        benchmark::DoNotOptimize(reading);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ParseVCard)->ArgName("photo")->Arg(0)->Arg(1);

// One file of many contacts (one in three with a photo), read whole.
void BM_ParseVCardFile(benchmark::State& state)
{
    bench::VCardGenerator generator;
    QByteArray bytes;
    // With the generator's default every third card carries a photo, so 1000 contacts hold about
    // 333 photos.
    for (int64_t i = 0; i < state.range(0); ++i)
        bytes += generator.Next();
    for (auto _ : state) {
        contacts::FileReading reading = vcard::ReadVCardBytes(bytes, QStringLiteral("bench.vcf"));
        benchmark::DoNotOptimize(reading);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseVCardFile)->ArgName("contacts")->Arg(1000);

void BM_PlaceAndDecodePhoto(benchmark::State& state)
{
    const contacts::FileReading reading = vcard::ReadVCardBytes(SampleCard(true), QStringLiteral("bench.vcf"));
    if (reading.contacts.isEmpty()) {
        // Reports the run as failed instead of timing an empty loop.
        state.SkipWithError("the sample vCard was not read");
        return;
    }
    const contacts::Contact& contact = reading.contacts.first().contact;
    const QSize box = batch::LogoBoxPixels(96);
    for (auto _ : state) {
        // Placing is timed together with the photo decoding, as one sheet goes through both.
        card::SheetContent content = batch::PlaceContact(contact);
        content.photo = batch::DecodePhoto(contact.Photo(), contact.PhotoExtension(), box, nullptr);
        benchmark::DoNotOptimize(content);
    }
}
BENCHMARK(BM_PlaceAndDecodePhoto);

void BM_RenderSheet(benchmark::State& state)
{
    const card::SheetContent content = SampleContent(state.range(0) != 0);
    card::SheetRenderer renderer(96);
    for (auto _ : state) {
        // The loop only renders; the reference is bound without copying the image.
        const QImage& image = renderer.RenderImage(content);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_RenderSheet)->ArgName("photo")->Arg(0)->Arg(1);

void BM_EncodeBmp(benchmark::State& state)
{
    card::SheetRenderer renderer(96);
    const QImage image = renderer.RenderImage(SampleContent(true));
    QByteArray out;
    for (auto _ : state) {
        // The same buffer is reused each iteration, so the timing covers encoding rather than
        // allocation, and its last size gives the bytes processed.
        output::EncodeBmp(image, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * out.size());
}
BENCHMARK(BM_EncodeBmp);

}  // namespace
