// Micro benchmarks for the gradient strip; run by hand, not by CTest.
#include "gradient/GradientEngine.h"
#include "gradient/GradientStrip.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

// Counts lines and draws nothing: the engine's own cost.
class NullSurface final : public gradient::DrawingSurface {
public:
    std::optional<QSize> ClientSize() override { return size; }
    void MoveTo(const gradient::PointL&) override {}
    void LineTo(const gradient::PointL&, qint32) override { ++lines; }
    QSize size;
    long lines = 0;
};

// One card strip painted into a sheet-sized image (the painter stays open,
// as it does while a sheet is rendered).
void PaintStrip(benchmark::State& state)
{
    const int width = int(state.range(0));
    QImage sheet(720, 633, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    gradient::GradientStrip strip;
    for (auto _ : state) {
        strip.Paint(painter, QRect(16, 36, width, 2));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PaintStrip)->Arg(221)->Arg(277);

void SweepOnly(benchmark::State& state)
{
    NullSurface surface;
    surface.size = QSize(int(state.range(0)), 2);
    gradient::GradientEngine engine;
    engine.SetColor1(0);
    engine.SetColor2(16777215);
    engine.SetAngle(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.Draw(surface));
}
BENCHMARK(SweepOnly)->Arg(277);

}  // namespace
