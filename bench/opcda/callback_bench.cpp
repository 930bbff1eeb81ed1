// Value changes per second carried from the simulation server to the client's
// data callback in this process: every item changes at every update, the
// group runs at the fastest rate, and the figure is items delivered per second.

#include "opcbench.h"
#include "opcinterfaces.h"
#include "simserver.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace scopix::opcda;

namespace {

void BM_InProcessValueChanges(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::shared_ptr<IUnknown> object;
    if (CreateSimulationServer(bench::SteppingItemsConfig(n), "Bench", &object) != S_OK) {
        state.SkipWithError("server not created");
        return;
    }
    auto server = Query<IOPCServer>(object);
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
