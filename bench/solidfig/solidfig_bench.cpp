// One primitive's picture through the shared renderer, at the reference side
// and a large one: the figure and its material are rebuilt on every call.

#include "glrenderclass.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

void BM_RenderPrimitive(benchmark::State &state)
{
    const int side = int(state.range(0));
    solidfig::TGLRenderClass renderer{QString()};
    solidfig::TFigureProps figure;
    figure.FigureType = std::uint8_t(state.range(1));
    const solidfig::TAdditionalOptions options;
    QImage picture;
    for (auto _ : state) {
        renderer.render_primitive(side, side, figure, options, picture, QRect(0, 0, side, side));
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.SetLabel(figure.FigureType == solidfig::tfTeapot ? "teapot" : "vessel");
}

} // namespace

BENCHMARK(BM_RenderPrimitive)
    ->Args({100, solidfig::tfBallon})
    ->Args({400, solidfig::tfBallon})
    ->Args({100, solidfig::tfTeapot})
    ->Args({400, solidfig::tfTeapot})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
