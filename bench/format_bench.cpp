// Micro benchmarks of the print outputs: a sheet at 300 dpi (painted once
// per card row and copied), its PNG encoding, a whole PDF sheet written to
// memory's page cache, and the 96-dpi standard path for comparison.
#include "output/BmpWriter.h"
#include "output/PngEncoder.h"
#include "card/SheetRenderer.h"
#include "page/ContactPage.h"
#include "page/PageComposer.h"
#include "output/SheetWriter.h"

#include "SampleSheets.h"

#include <benchmark/benchmark.h>

#include <QPainter>
#include <QTemporaryDir>

namespace {

card::SheetContent FormatContent()
{
    // The sample contact without its second and fifth address lines.
    card::SheetContent c = samples::Contact();
    c.address2.clear();
    c.address5.clear();
    // A photo of a few kilobytes' worth of detail, decoded at the size a
    // 300-dpi logo box asks for.
    QImage photo(340, 330, QImage::Format_RGB32);
    QPainter p(&photo);
    QLinearGradient background(0, 0, 0, 330);
    background.setColorAt(0, QColor(170, 210, 230));
    background.setColorAt(1, QColor(60, 100, 140));
    p.fillRect(photo.rect(), background);
    p.setBrush(QColor(240, 190, 120));
    p.drawEllipse(QPointF(170, 120), 60, 75);
    p.end();
    c.photo = photo;
    return c;
}

// The sample sheet at 300 dpi, as the encoders are given it.
QImage SheetImage300()
{
    page::PageComposer composer(page::DefaultStock(), {}, 96);
    page::ContactPage page(composer);
    const card::SheetContent content = FormatContent();  // the page keeps a pointer to it
    page.SetContent(content);
    // A copy: the page's own image is reused by its next call.
    return page.PageImage(0, 300).copy();
}

void BM_SheetImage300(benchmark::State& state)
{
    page::PageComposer composer(page::DefaultStock(), {}, 96);
    page::ContactPage page(composer);
    const card::SheetContent content = FormatContent();
    page.SetContent(content);
    for (auto _ : state)
        benchmark::DoNotOptimize(page.PageImage(0, 300).constBits());
}
BENCHMARK(BM_SheetImage300);

void BM_EncodePng300(benchmark::State& state)
{
    const QImage image = SheetImage300();
    QByteArray png;
    for (auto _ : state) {
        output::EncodePng(image, png);
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = double(png.size());
}
BENCHMARK(BM_EncodePng300);

void BM_EncodeBmp300(benchmark::State& state)
{
    const QImage image = SheetImage300();
    QByteArray bmp;
    for (auto _ : state) {
        output::EncodeBmp(image, bmp);
        benchmark::DoNotOptimize(bmp.data());
    }
}
BENCHMARK(BM_EncodeBmp300);

void BM_WritePdfSheet(benchmark::State& state)
{
    QTemporaryDir dir;
    page::PageComposer composer(page::DefaultStock(), {}, 96);
    page::ContactPage page(composer);
    const card::SheetContent content = FormatContent();
    page.SetContent(content);
    output::OutputSettings settings;
    settings.format = output::SheetFormat::Pdf;
    settings.title = content.name;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    for (auto _ : state) {
        QString error;
        if (!output::WritePages(page, path, settings, &error))
            state.SkipWithError(qPrintable(error));
    }
}
BENCHMARK(BM_WritePdfSheet);

}  // namespace
