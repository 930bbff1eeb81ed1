// Value changes carried from a simulation server to the client's data
// callback, over the daemon (loopback TCP) and, as the baseline of the same
// run, in this process: every item changes at every update, the group runs at
// the fastest rate, and one iteration is one whole update of the group (all
// its items, in however many callbacks). ns/item reads the per-item cost of
// each; the daemon's should stay within twice the in-process one. A run in
// which any item missed a change, or the connection was lost, is an error.

#include "daemonprocess.h"
#include "opcbench.h"
#include "opcinterfaces.h"
#include "remoteproxy.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace scopix;

using namespace scopix::opcda;

namespace {

const QUuid kBenchClsid{"{C3000000-0000-4000-8000-0000000000BE}"};

// Counts the changes of every item, so that a missed one shows.
class EveryItemSink : public bench::CountingSink
{
public:
    explicit EveryItemSink(int n) : perItem(std::size_t(n), 0) {}
    HRESULT OnDataChange(DWORD tid, OPCHANDLE g, HRESULT mq, HRESULT me, const QList<OPCHANDLE> &h,
                         const QList<OpcVariant> &v, const QList<OPCQUALITY> &q,
                         const QList<FILETIME> &t, const QList<HRESULT> &e) override
    {
        for (OPCHANDLE handle : h)
            if (handle < perItem.size())
                ++perItem[handle];
        return CountingSink::OnDataChange(tid, g, mq, me, h, v, q, t, e);
    }
    std::vector<qint64> perItem;
};

// One whole update per iteration; false when none came within the deadline.
bool RunUpdates(benchmark::State &state, EveryItemSink &sink, int n)
{
    qint64 mark = sink.items;
    for (auto _ : state) {
        QDeadlineTimer deadline(10000);
        while (sink.items < mark + n && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (sink.items < mark + n) {
            state.SkipWithError("no whole update within 10 s");
            return false;
        }
        mark += n;
    }
    return true;
}

void Report(benchmark::State &state, const EveryItemSink &sink, int n)
{
    bench::SetDeliveryCounters(state, sink);
    state.counters["ns/item"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    const auto [lo, hi] = std::minmax_element(sink.perItem.begin(), sink.perItem.end());
    // Updates arrive whole or in parts of one update: counts differ by one at most.
    if (*hi - *lo > 1)
        state.SkipWithError("an item missed a change");
}

void BM_InProcessValueChanges(benchmark::State &state)
{
    const int n = int(state.range(0));
    const auto server = bench::InProcessServer(state, bench::SteppingItemsConfig(n));
    if (!server)
        return;
    auto sink = std::make_shared<EveryItemSink>(n);
    const bench::AdvisedGroup g = bench::AdviseItems(*server, n, sink);
    if (RunUpdates(state, *sink, n))
        Report(state, *sink, n);
    server->RemoveGroup(g.hGroup, true);
}

void BM_DaemonValueChanges(benchmark::State &state)
{
    const int n = int(state.range(0));
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("bench.json"));
    {
        QFile f(config);
        QFile reg(dir.filePath(QStringLiteral("servers.json")));
        if (!f.open(QIODevice::WriteOnly) || !reg.open(QIODevice::WriteOnly)) {
            state.SkipWithError("config not written");
            return;
        }
        f.write(QJsonDocument(bench::SteppingItemsConfig(n)).toJson());
        reg.write(R"({"servers": []})");
    }
    scopix::opcsimd::DaemonProcess daemon;
    if (!daemon.start(QStringLiteral("127.0.0.2"),
                      {"--registration", dir.filePath("servers.json"), "--simulation", config,
                       "--progid", "Bench.1", "--clsid", kBenchClsid.toString()})) {
        state.SkipWithError(qPrintable(daemon.error()));
        return;
    }
    QUrl url;
    url.setScheme("tcp");
    url.setHost(daemon.address());
    url.setPort(daemon.port());
    std::shared_ptr<IUnknown> object;
    if (remote::CreateRemoteInstance(url, kBenchClsid, &object) != S_OK) {
        state.SkipWithError("server not created");
        return;
    }
    auto server = Query<IOPCServer>(object);
    auto sink = std::make_shared<EveryItemSink>(n);
    const bench::AdvisedGroup g = bench::AdviseItems(*server, n, sink);
    const bool ran = RunUpdates(state, *sink, n);
    if (Query<remote::IRemoteConnection>(object)->isConnectionLost())
        state.SkipWithError(qPrintable(
            QStringLiteral("connection lost after %1 of %2 items").arg(sink->items).arg(n)));
    else if (ran)
        Report(state, *sink, n);
    server->RemoveGroup(g.hGroup, true);
}

// The in-process baseline first, at the same sizes.
BENCHMARK(BM_InProcessValueChanges)->Arg(10)->Arg(10000)->Arg(50000)->Arg(100000)->UseRealTime();
BENCHMARK(BM_DaemonValueChanges)->Arg(10)->Arg(10000)->Arg(50000)->Arg(100000)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("SCOPIX_BIN_DIR"))
        qputenv("SCOPIX_BIN_DIR", SCOPIX_BIN_DIR_DEFAULT);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
