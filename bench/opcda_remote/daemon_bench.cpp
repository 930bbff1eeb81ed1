// Value changes per second carried from a simulation server in the daemon to
// the client's data callback over loopback TCP: every item changes at every
// update, the group runs at the fastest rate, and the figure is items
// delivered per second (the in-process figure is bench_opcda's).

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

using namespace scopix::opcda;

namespace {

const QUuid kBenchClsid{"{C3000000-0000-4000-8000-0000000000BE}"};

void BM_DaemonValueChanges(benchmark::State &state)
{
    const int n = int(state.range(0));
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("bench.json"));
    {
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly)) {
            state.SkipWithError("config not written");
            return;
        }
        f.write(QJsonDocument(bench::SteppingItemsConfig(n)).toJson());
        QFile reg(dir.filePath(QStringLiteral("servers.json")));
        if (!reg.open(QIODevice::WriteOnly)) {
            state.SkipWithError("registration not written");
            return;
        }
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
    auto sink = std::make_shared<bench::CountingSink>();
    const bench::AdvisedGroup g = bench::AdviseItems(*server, n, sink);

    for (auto _ : state) {
        const qint64 before = sink->calls;
        QDeadlineTimer deadline(5000);
        while (sink->calls == before && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (sink->calls == before) {
            state.SkipWithError("no callback within 5 s");
            break;
        }
    }
    bench::SetDeliveryCounters(state, *sink);
    server->RemoveGroup(g.hGroup, true);
}

BENCHMARK(BM_DaemonValueChanges)->Arg(10)->Arg(1000)->Arg(10000)->UseRealTime();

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
