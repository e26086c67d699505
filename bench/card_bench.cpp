// Micro benchmarks of the card sheet beyond the basic render and encode:
// a new photo on every sheet (as in a batch), copy 0 painted apart, the
// preview's painter path, writing the file, texts in every script, and the
// checks for characters no font can draw.
#include "batch/Preflight.h"
#include "output/BmpWriter.h"
#include "card/SheetRenderer.h"

#include "SampleSheets.h"

#include <benchmark/benchmark.h>

#include <QPainter>
#include <QTemporaryDir>

#include <vector>

namespace {

card::SheetContent BenchContent()
{
    return samples::Contact();
}

// A photo of the size a phone's contact export holds, with some detail.
QImage BenchPhoto(int seed)
{
    QImage photo(240, 320, QImage::Format_RGB32);
    QPainter p(&photo);
    p.fillRect(photo.rect(), QColor::fromHsv(seed * 40 % 360, 120, 200));
    p.setBrush(QColor::fromHsv((seed * 40 + 180) % 360, 160, 220));
    p.drawEllipse(40, 60, 160, 200);
    return photo;
}

void BM_RenderSheetNewPhotoEachSheet(benchmark::State& state)
{
    std::vector<QImage> photos;
    for (int i = 0; i < 8; ++i)
        photos.push_back(BenchPhoto(i));
    card::SheetContent content = BenchContent();
    card::SheetRenderer renderer(96);
    size_t n = 0;
    for (auto _ : state) {
        content.photo = photos[n++ % photos.size()];
        benchmark::DoNotOptimize(renderer.RenderImage(content).constBits());
    }
}
BENCHMARK(BM_RenderSheetNewPhotoEachSheet);

void BM_RenderSheetCopyZeroApart(benchmark::State& state)
{
    card::SheetContent content = BenchContent();
    content.photo = BenchPhoto(0);
    content.address1 = QStringLiteral("An address line long enough to cross the whole logo box");
    card::SheetRenderer renderer(96);
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.RenderImage(content).constBits());
}
BENCHMARK(BM_RenderSheetCopyZeroApart);

void BM_RenderSheetThroughPainter(benchmark::State& state)
{
    const card::SheetContent content = BenchContent();
    card::SheetRenderer renderer(96);
    QImage target(renderer.Size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        renderer.Render(painter, content);
    }
}
BENCHMARK(BM_RenderSheetThroughPainter);

void BM_WriteBmpFile(benchmark::State& state)
{
    QTemporaryDir dir;
    card::SheetRenderer renderer(96);
    const QImage& image = renderer.RenderImage(BenchContent());
    const QString path = dir.filePath(QStringLiteral("sheet.bmp"));
    for (auto _ : state) {
        QString error;
        if (!output::WriteBmp(image, path, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
    }
}
BENCHMARK(BM_WriteBmpFile);

// Texts in other scripts than Latin: their letters come from the fallback
// fonts, and lines that are too long are shrunk to fit.
card::SheetContent EveryScriptContent()
{
    card::SheetContent c = BenchContent();
    c.name = QStringLiteral("田中由紀");
    c.organisation = QStringLiteral("สมชาย ใจดี · 上海星河科技有限公司");
    c.address1 = QStringLiteral("서울특별시 강남구 테헤란로 152");
    c.address2 = QStringLiteral("שלום · مرحبا · नमस्ते");
    c.email = QStringLiteral("a.very.long.address.for.the.accounts.department@northwind-traders.example");
    return c;
}

void BM_RenderSheetEveryScript(benchmark::State& state)
{
    const card::SheetContent content = EveryScriptContent();
    card::SheetRenderer renderer(96);
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.RenderImage(content).constBits());
}
BENCHMARK(BM_RenderSheetEveryScript);

// What the batch adds per sheet to find characters no font can draw, and
// what inspect --card adds per contact.
void BM_MissingCharacterWarnings(benchmark::State& state)
{
    const card::SheetContent content = state.range(0) != 0 ? EveryScriptContent() : BenchContent();
    for (auto _ : state)
        benchmark::DoNotOptimize(batch::MissingCharacterWarnings(content));
}
BENCHMARK(BM_MissingCharacterWarnings)->ArgName("scripts")->Arg(0)->Arg(1);

void BM_CardCheck(benchmark::State& state)
{
    const card::SheetContent content = EveryScriptContent();
    card::SheetRenderer renderer(96);
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.Check(content));
}
BENCHMARK(BM_CardCheck);

}  // namespace
