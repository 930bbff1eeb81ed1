#pragma once

// Set-up shared by the OPC benchmarks: the same items, group and sink whether
// the server runs in this process or in the daemon.

#include "countingsink.h"
#include "opcinterfaces.h"
#include "simserver.h"

#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <algorithm>

#include <memory>

namespace scopix::opcda::bench {

using CountingSink = test::CountingSink;

// The simulation config of n items I0..In-1, each changing at every update.
inline QJsonObject SteppingItemsConfig(int n)
{
    QJsonArray items;
    for (int i = 0; i < n; ++i)
        items.append(QJsonObject{
            {"name", QStringLiteral("I%1").arg(i)},
            {"type", "VT_R4"},
            {"generator", QJsonObject{{"kind", "steps"},
                                      {"repeat", true},
                                      {"steps", QJsonArray{QJsonObject{{"value", i}},
                                                           QJsonObject{{"value", i + 0.5}}}}}}});
    return QJsonObject{{"minUpdateRate", 1}, {"items", items}};
}

// A simulation server of config in this process; null, with the benchmark's
// error set, when it cannot be made.
inline std::shared_ptr<IOPCServer> InProcessServer(benchmark::State &state,
                                                   const QJsonObject &config)
{
    std::shared_ptr<IUnknown> object;
    if (CreateSimulationServer(config, "Bench", &object) != S_OK) {
        state.SkipWithError("server not created");
        return {};
    }
    return Query<IOPCServer>(object);
}

// An active group at the fastest rate holding I0..In-1 (client handle = index),
// advised to sink. RemoveGroup(hGroup) ends it.
struct AdvisedGroup
{
    OPCHANDLE hGroup = 0;
    std::shared_ptr<IUnknown> group;
    std::shared_ptr<IConnectionPoint> point;
};

inline AdvisedGroup AdviseItems(IOPCServer &server, int n,
                                const std::shared_ptr<IOPCDataCallback> &sink)
{
    AdvisedGroup g;
    DWORD rate = 0;
    server.AddGroup("G", true, 1, 0, nullptr, nullptr, 0, &g.hGroup, &rate, IID_IOPCItemMgt,
                    &g.group);
    QList<OPCITEMDEF> defs;
    for (int i = 0; i < n; ++i) {
        OPCITEMDEF d;
        d.szItemID = QStringLiteral("I%1").arg(i);
        d.hClient = OPCHANDLE(i);
        defs.append(d);
    }
    QList<OPCITEMRESULT> results;
    QList<HRESULT> errors;
    Query<IOPCItemMgt>(g.group)->AddItems(defs, &results, &errors);
    Query<IConnectionPointContainer>(g.group)->FindConnectionPoint(IID_IOPCDataCallback, &g.point);
    DWORD cookie = 0;
    g.point->Advise(sink, &cookie);
    return g;
}

// Items delivered per second, and per callback.
inline void SetDeliveryCounters(benchmark::State &state, const CountingSink &sink)
{
    state.counters["changes/s"] =
        benchmark::Counter(double(sink.items), benchmark::Counter::kIsRate);
    state.counters["items/update"] = double(sink.items) / double(std::max<qint64>(1, sink.calls));
}

} // namespace scopix::opcda::bench
