// Time from a value change in the simulation server to the repainted
// histogram, as a ratio to the polling period: the value is written into the
// server's item, the server reports it at its next group update (callback into
// the passport store), the polling group copies it into the object's record at
// its next tick, the mnemo's 10 ms refresh hands it to the object, which
// repaints. Each change is made at a random moment of the cycles.
//
// The figure reported is "ratio" (mean latency / polling period) with the
// mean and the worst latency in milliseconds. Arguments: polling period and
// server group period, both in ms.

#include "opcclient.h"
#include "passpstore.h"
#include "phasehist.h"
#include "pollinggroups.h"
#include "serverregistry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

using namespace scopix;

namespace {

const QString ProgID = QStringLiteral("Bench.Simulation.1");

void RegisterServer()
{
    const QString path = QDir::temp().filePath(QStringLiteral("scopix-e2e-bench-servers.json"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write(R"({ "servers": [ { "progId": "Bench.Simulation.1",
        "clsid": "{6F1D2C3A-4B5E-4A70-9C21-5D3E8A4B1F77}", "categories": ["DA20"],
        "simulation": { "minUpdateRate": 10, "items": [
          { "name": "Value", "type": "VT_R4", "access": "rw", "euLow": 0, "euHigh": 100,
            "value": 0 } ] } } ] })");
    f.close();
    qputenv("SCOPIX_OPC_SERVERS", path.toUtf8());
    opcda::ServerRegistry::reload();
}

// Notes the first repaint that shows the awaited value.
class PaintWatch : public QObject
{
public:
    TPhaseHist *hist = nullptr;
    float awaited = 0;
    QElapsedTimer *clock = nullptr;
    qint64 paintedAt = -1;
    QEventLoop *loop = nullptr;

    bool eventFilter(QObject *obj, QEvent *e) override
    {
        if (obj == hist && e->type() == QEvent::Paint && paintedAt < 0 &&
            hist->cachedValue(0) == awaited) {
            paintedAt = clock->nsecsElapsed();
            if (loop)
                QTimer::singleShot(0, loop, &QEventLoop::quit);
        }
        return false;
    }
};

void BM_ValueChangeToRepaint(benchmark::State &state)
{
    const int pollMs = int(state.range(0));
    const int groupMs = int(state.range(1));
    RegisterServer();

    TPasspStore store;
    store.InitPasspStore();
    auto group = std::make_unique<TConnectInfo>();
    group->Id = 1;
    group->Name = QStringLiteral("Bench  [%1 ms]").arg(groupMs);
    group->Period = groupMs;
    group->OPCServer = ProgID;
    auto passp = std::make_unique<TAnalogParamInfo>();
    passp->ID = 1;
    passp->TagName = QStringLiteral("Value");
    passp->UpBorder = 100;
    passp->RequestServer.TagUpBorder = 100;
    TAnalogParamInfo *p = passp.get();
    group->AnalogPassportsList.push_back(std::move(passp));
    store.AddConnectInfo(std::move(group));

    opcclient::TOPCClient client(store);
    QStringList log;
    client.StartMonitoring(&log);
    if (!store.GetConnectInfo(0)->Connected) {
        state.SkipWithError(qPrintable("not connected: " + log.join(" | ")));
        return;
    }

    // The mnemo's part: a record in a polling group, a new-data flag set after
    // each poll and a 10 ms refresh that hands the records to the object.
    TPollingGroupList polling(store);
    polling.create();
    TPassp record;
    bool newData = false;
    TPhaseHist hist;
    hist.setMaxValue(100);
    hist.resize(40, 402);
    const TPasspHead head = TPasspHead::make(0, PasspTypeAnalog, 1, 1);
    hist.passpHeadObj(0)->SetHead(head);
    const int handle =
        polling.CreatePollingGroup(pollMs, 0, nullptr, [&](quintptr) { newData = true; });
    hist.AddAllPasspsToGroups([&](const TPasspHead &h, TPasGroup) -> TPassp * {
        if (!(h == head))
            return nullptr;
        record.Head = h;
        polling.AddParamToPollingGroup(handle, &record);
        return &record;
    });
    hist.SetWorkMode();
    hist.show();
    polling.StartPollingGroup(handle);
    QTimer refresh;
    refresh.setInterval(10);
    QObject::connect(&refresh, &QTimer::timeout, [&] {
        if (!newData)
            return;
        newData = false;
        hist.PasspsChanged(0, nullptr, nullptr);
    });
    refresh.start();

    QElapsedTimer clock;
    clock.start();
    PaintWatch watch;
    watch.hist = &hist;
    watch.clock = &clock;
    hist.installEventFilter(&watch);

    std::mt19937 rng(11);
    std::uniform_int_distribution<int> phase(0, std::max(pollMs, groupMs));
    double sumMs = 0, worstMs = 0;
    int changes = 0, lost = 0;
    float value = 10;
    for (auto _ : state) {
        // A random moment of the server's and the polling group's cycles.
        QEventLoop wait;
        QTimer::singleShot(phase(rng), &wait, &QEventLoop::quit);
        wait.exec();

        value = value == 10 ? 60 : 10;
        watch.awaited = value;
        watch.paintedAt = -1;
        QEventLoop loop;
        watch.loop = &loop;
        const qint64 start = clock.nsecsElapsed();
        if (client.WriteItemValue(0, opcda::OpcVariant::fromR4(value), p->ServerHandle) != 0) {
            state.SkipWithError("write failed");
            break;
        }
        QTimer::singleShot(10 * (pollMs + groupMs) + 1000, &loop, &QEventLoop::quit);
        if (watch.paintedAt < 0)
            loop.exec();
        watch.loop = nullptr;
        if (watch.paintedAt < 0) {
            ++lost;
            continue;
        }
        const double ms = double(watch.paintedAt - start) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        sumMs += ms;
        worstMs = std::max(worstMs, ms);
        ++changes;
    }
    hist.removeEventFilter(&watch);
    client.StopMonitoring(&log);
    if (changes > 0) {
        state.counters["mean_ms"] = sumMs / changes;
        state.counters["worst_ms"] = worstMs;
        state.counters["ratio"] = sumMs / changes / pollMs;
        state.counters["worst_ratio"] = worstMs / pollMs;
    }
    state.counters["lost"] = lost;
}

} // namespace

// The demo's periods (500 ms polling, 500 ms server group), and faster ones.
BENCHMARK(BM_ValueChangeToRepaint)
    ->Args({500, 500})
    ->Args({500, 100})
    ->Args({100, 100})
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
