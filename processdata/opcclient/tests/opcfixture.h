/*
 * Sets up what a client test needs: a registry of simulated servers and a store of groups with
 * their passports. RegisterServers writes the servers as JSON into the work directory, points an
 * environment variable at the file and reloads the registry. AddGroup hands a group to the store,
 * and AddAnalog and AddDigit then hang passports on the group it returned. The pointers returned
 * are non-owning, so they are valid only while the store or group keeps the object.
 */
#pragma once

// Simulation servers registered for one test, and passport groups built by hand.

#include "passpstore.h"
#include "serverregistry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace scopix::opcclient::testing {

// SCOPIX_TEST_WORK must be set for the run, otherwise the path starts at the root directory.
inline QString WorkPath(const QString &name)
{
    return qEnvironmentVariable("SCOPIX_TEST_WORK") + QLatin1Char('/') + name;
}

// The items every simulation server of the tests offers.
inline QJsonArray StandardItems()
{
    // A syntax error in this text raises nothing: parsing yields a null document and so an empty
    // item list. Temp at 12 lies midway in 4..20, so a passport from AddAnalog reads it as 50.
    return QJsonDocument::fromJson(R"([
      {"name": "Temp", "type": "VT_R4", "access": "rw", "euLow": 4, "euHigh": 20, "value": 12},
      {"name": "Level", "type": "VT_R4", "access": "rw", "value": 7.5},
      {"name": "ReadOnly", "type": "VT_R4", "access": "r", "euLow": 0, "euHigh": 10, "value": 1},
      {"name": "Refused", "type": "VT_R4", "faults": {"add": "OPC_E_UNKNOWNITEMID"}},
      {"name": "WriteFails", "type": "VT_R4", "value": 1, "faults": {"writeError": "E_FAIL"}},
      {"name": "Hangs", "type": "VT_R4", "value": 1, "faults": {"writeHangMs": 60000}},
      {"name": "Ramp", "type": "VT_R8",
       "generator": {"kind": "ramp", "min": 0, "max": 100, "periodMs": 1000}},
      {"name": "Run", "type": "VT_BOOL", "access": "rw", "value": true},
      {"name": "Alarm", "type": "VT_BOOL", "access": "r", "value": false}
    ])")
        .array();
}

// Writes a registration of simulation servers, each given by ProgID and
// the faults of its config, and makes it the machine's.
inline void RegisterServers(const QList<std::pair<QString, QJsonObject>> &servers)
{
    QJsonArray list;
    int n = 0;
    for (const auto &[progId, faults] : servers) {
        QJsonObject sim{
            {"organization", "flat"}, {"minUpdateRate", 50}, {"items", StandardItems()}};
        if (!faults.isEmpty())
            sim.insert("faults", faults);
        // The class ID comes from the position in the list, as twelve decimal digits: the first
        // server ends in 000000000001. Reordering the servers therefore changes their IDs.
        list.append(QJsonObject{
            {"progId", progId},
            {"clsid", QStringLiteral("{A0000000-0000-4000-8000-%1}").arg(++n, 12, 10, QChar('0'))},
            {"description", progId},
            {"categories", QJsonArray{"DA20"}},
            {"simulation", sim}});
    }
    const QString path = WorkPath("servers.json");
    QFile f(path);
    // A failed ASSERT leaves only this function, and the calling test runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(QJsonObject{{"servers", list}}).toJson());
    // Closing flushes the buffered text, so the reload below finds the whole file.
    f.close();
    qputenv("SCOPIX_OPC_SERVERS", path.toUtf8());
    opcda::ServerRegistry::reload();
}

inline TConnectInfo *AddGroup(TPasspStore &store, int id, const QString &name,
                              const QString &server, int period = 100)
{
    auto g = std::make_unique<TConnectInfo>();
    g->Id = id;
    // The stored name carries the period, for example "A  [100 ms]" with two spaces, so a lookup
    // by name has to use this form.
    g->Name = name + QStringLiteral("  [%1 ms]").arg(period);
    g->Period = period;
    g->OPCServer = server;
    // Taken before the move, which leaves g empty.
    TConnectInfo *raw = g.get();
    EXPECT_GE(store.AddConnectInfo(std::move(g)), 0);
    return raw;
}

// A linear passport 0..100 over the raw range 4..20, writable by configuration.
inline TAnalogParamInfo *AddAnalog(TConnectInfo *g, int id, const QString &tag)
{
    auto p = std::make_unique<TAnalogParamInfo>();
    // IDs are cut to 16 bits, so 65537 would become 1.
    p->ID = std::uint16_t(id);
    p->TagName = tag;
    p->DownBorder = 0;
    p->UpBorder = 100;
    p->ProcessType = ProcessTypeLinear;
    p->RequestServer.TagDownBorder = 4;
    p->RequestServer.TagUpBorder = 20;
    p->RequestServer.WriteAccess = true;
    TAnalogParamInfo *raw = p.get();
    g->AnalogPassportsList.push_back(std::move(p));
    return raw;
}

inline TDigitParamInfo *AddDigit(TConnectInfo *g, int id, const QString &tag,
                                 std::uint8_t requestServer = 3)
{
    auto p = std::make_unique<TDigitParamInfo>();
    p->ID = std::uint16_t(id);
    p->TagName = tag;
    p->RequestServer = requestServer;
    TDigitParamInfo *raw = p.get();
    // The list may move its pointers as it grows, but the passport itself stays put, so raw
    // remains valid.
    g->DigitPassportsList.push_back(std::move(p));
    return raw;
}

} // namespace scopix::opcclient::testing
