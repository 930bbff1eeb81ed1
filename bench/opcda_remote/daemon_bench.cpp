// Value changes per second carried from a simulation server in the daemon to
// the client's data callback over loopback TCP: every item changes at every
// update, the group runs at the fastest rate, and the figure is items
// delivered per second (the in-process figure is bench_opcda's).

#include "daemonprocess.h"
#include "opcinterfaces.h"
#include "remoteproxy.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace scopix::opcda;

namespace {

const QUuid kBenchClsid{"{C3000000-0000-4000-8000-0000000000BE}"};

class CountingSink : public IOPCDataCallback
{
public:
    qint64 items = 0;
    qint64 calls = 0;
    HRESULT OnDataChange(DWORD, OPCHANDLE, HRESULT, HRESULT, const QList<OPCHANDLE> &h,
                         const QList<OpcVariant> &, const QList<OPCQUALITY> &,
                         const QList<FILETIME> &, const QList<HRESULT> &) override
    {
        items += h.size();
        ++calls;
        return S_OK;
    }
    HRESULT OnReadComplete(DWORD, OPCHANDLE, HRESULT, HRESULT, const QList<OPCHANDLE> &,
                           const QList<OpcVariant> &, const QList<OPCQUALITY> &,
                           const QList<FILETIME> &, const QList<HRESULT> &) override
    {
        return S_OK;
    }
    HRESULT OnWriteComplete(DWORD, OPCHANDLE, HRESULT, const QList<OPCHANDLE> &,
                            const QList<HRESULT> &) override
    {
        return S_OK;
    }
    HRESULT OnCancelComplete(DWORD, OPCHANDLE) override { return S_OK; }
};

void BM_DaemonValueChanges(benchmark::State &state)
{
    const int n = int(state.range(0));
    QJsonArray items;
    for (int i = 0; i < n; ++i)
        items.append(QJsonObject{
            {"name", QStringLiteral("I%1").arg(i)},
            {"type", "VT_R4"},
            {"generator", QJsonObject{{"kind", "steps"},
                                      {"repeat", true},
                                      {"steps", QJsonArray{QJsonObject{{"value", i}},
                                                           QJsonObject{{"value", i + 0.5}}}}}}});
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("bench.json"));
    {
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly)) {
            state.SkipWithError("config not written");
            return;
        }
        f.write(QJsonDocument(QJsonObject{{"minUpdateRate", 1}, {"items", items}}).toJson());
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
    OPCHANDLE hGroup = 0;
    DWORD rate = 0;
    std::shared_ptr<IUnknown> group;
    server->AddGroup("G", true, 1, 0, nullptr, nullptr, 0, &hGroup, &rate, IID_IOPCItemMgt, &group);
    QList<OPCITEMDEF> defs;
    for (int i = 0; i < n; ++i) {
        OPCITEMDEF d;
        d.szItemID = QStringLiteral("I%1").arg(i);
        d.hClient = OPCHANDLE(i);
        defs.append(d);
    }
    QList<OPCITEMRESULT> results;
    QList<HRESULT> errors;
    Query<IOPCItemMgt>(group)->AddItems(defs, &results, &errors);
    auto sink = std::make_shared<CountingSink>();
    std::shared_ptr<IConnectionPoint> point;
    Query<IConnectionPointContainer>(group)->FindConnectionPoint(IID_IOPCDataCallback, &point);
    DWORD cookie = 0;
    point->Advise(sink, &cookie);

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
    state.counters["changes/s"] =
        benchmark::Counter(double(sink->items), benchmark::Counter::kIsRate);
    state.counters["items/update"] = double(sink->items) / double(std::max<qint64>(1, sink->calls));
    server->RemoveGroup(hGroup, true);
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
