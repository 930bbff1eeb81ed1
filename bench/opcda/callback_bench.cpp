// Value changes per second carried from the simulation server to the client's
// data callback in this process: every item changes at every update, the
// group runs at the fastest rate, and the figure is items delivered per second.

#include "opcbench.h"
#include "opcinterfaces.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

using namespace scopix;

using namespace scopix::opcda;

namespace {

void BM_InProcessValueChanges(benchmark::State &state)
{
    const int n = int(state.range(0));
    const auto server = bench::InProcessServer(state, bench::SteppingItemsConfig(n));
    if (!server)
        return;
    auto sink = std::make_shared<bench::CountingSink>();
    const bench::AdvisedGroup g = bench::AdviseItems(*server, n, sink);

    for (auto _ : state) {
        const qint64 before = sink->calls;
        while (sink->calls == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    bench::SetDeliveryCounters(state, *sink);
    server->RemoveGroup(g.hGroup, true);
}

BENCHMARK(BM_InProcessValueChanges)->Arg(10)->Arg(1000)->Arg(10000)->UseRealTime();

// The first update of n random-walk items (added, then advised): each item's
// walk starts there.
void BM_RandomWalkFirstUpdate(benchmark::State &state)
{
    const int n = int(state.range(0));
    QJsonArray items;
    for (int i = 0; i < n; ++i)
        items.append(QJsonObject{{"name", QStringLiteral("I%1").arg(i)},
                                 {"type", "VT_R4"},
                                 {"generator", QJsonObject{{"kind", "randomWalk"},
                                                           {"min", 0},
                                                           {"max", 100},
                                                           {"step", 1},
                                                           {"intervalMs", 100000},
                                                           {"seed", i}}}});
    const QJsonObject config{{"minUpdateRate", 1}, {"items", items}};
    for (auto _ : state) {
        state.PauseTiming();
        const auto server = bench::InProcessServer(state, config);
        if (!server)
            break;
        auto sink = std::make_shared<bench::CountingSink>();
        state.ResumeTiming();
        const bench::AdvisedGroup g = bench::AdviseItems(*server, n, sink);
        while (sink->items < n)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.PauseTiming();
        server->RemoveGroup(g.hGroup, true);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_RandomWalkFirstUpdate)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
