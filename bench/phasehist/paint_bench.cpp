// One paint of a histogram in the error look against one in the bar look, and
// the font fit that the error look keeps per control size.

#include "phasehist.h"
#include "widgetbench.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace scopix;

namespace {

// A histogram in run mode over its own records, all four passports used.
struct Shown
{
    TPhaseHist hist;
    std::vector<std::unique_ptr<TPassp>> records;
    QImage image{40, 105, QImage::Format_ARGB32_Premultiplied};

    explicit Shown(std::uint8_t state)
    {
        hist.resize(40, 105);
        hist.setPasspQuan(phasehist::MaxPassps);
        for (int i = 0; i < phasehist::MaxPassps; ++i)
            hist.passpHeadObj(i)->SetHead(
                TPasspHead::make(0, PasspTypeAnalog, 1, std::uint16_t(i + 1)));
        hist.AddAllPasspsToGroups([this](const TPasspHead &h, TPasGroup) {
            auto r = std::make_unique<TPassp>(TPassp{});
            r->Head = h;
            records.push_back(std::move(r));
            return records.back().get();
        });
        hist.SetWorkMode();
        for (auto &r : records) {
            r->State = state;
            r->ValueKind = PasspTypeAnalog;
            r->setAnalogValue(100.0f);
        }
        hist.PasspsChanged(0, nullptr, nullptr);
    }
    void paint(benchmark::State &state)
    {
        for (auto _ : state) {
            hist.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
            benchmark::DoNotOptimize(image.constBits());
        }
    }
};

void BM_PaintBar(benchmark::State &state)
{
    Shown shown(PasspStateNormal);
    if (shown.hist.hasError())
        state.SkipWithError("not in the bar look");
    shown.paint(state);
}
BENCHMARK(BM_PaintBar)->Unit(benchmark::kMicrosecond);

void BM_PaintErrorLook(benchmark::State &state)
{
    Shown shown(PasspStateNoConnection);
    if (!shown.hist.hasError())
        state.SkipWithError("not in the error look");
    shown.paint(state);
}
BENCHMARK(BM_PaintErrorLook)->Unit(benchmark::kMicrosecond);

// What every error paint cost before the fit was kept.
void BM_FitErrorFont(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            phasehist::FitFontSize(QStringLiteral("Arial"), QStringLiteral("Ош"), 40, 105));
}
BENCHMARK(BM_FitErrorFont)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return scopix::bench::WidgetBenchmarks(argc, argv).Run();
}
