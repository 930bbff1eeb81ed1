/*
 * Turns simulation configs into a registry file and makes the process's server registry use it.
 * SimConfig builds the JSON text of one config, SimServer pairs it with its registration data, and
 * RegisterSims embeds the parsed configs in one file, points SCOPIX_OPC_SERVERS at it and reloads
 * the registry. The variable and the registry belong to the whole process, so a later RegisterSims
 * call replaces the servers of the earlier one.
 */
#pragma once

// Simulation servers registered for one test from whole configs.

#include "serverregistry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace scopix;

namespace passpconfig::testing {

// The directory must already exist, because opening a QFile for writing does not create it.
inline QString WorkPath(const QString &name)
{
    return qEnvironmentVariable("SCOPIX_TEST_WORK") + QLatin1Char('/') + name;
}

struct SimServer
{
    QString progId;
    QByteArray config; // JSON of the simulation config
    QStringList categories{"DA20"};
    bool opcKey = false;
};

// A failed ASSERT leaves only this function, not the calling test, which runs on with the earlier
// registration.
inline void RegisterSims(const QList<SimServer> &servers, const QString &file = "servers.json")
{
    QJsonArray list;
    // Numbers the servers from 1 to give each its own CLSID: the first one ends in 000000000001,
    // padded to 12 decimal digits.
    int n = 0;
    for (const SimServer &s : servers) {
        QJsonParseError err;
        const QJsonDocument sim = QJsonDocument::fromJson(s.config, &err);
        ASSERT_EQ(err.error, QJsonParseError::NoError) << s.config.constData();
        list.append(QJsonObject{
            {"progId", s.progId},
            {"clsid", QStringLiteral("{B0000000-0000-4000-8000-%1}").arg(++n, 12, 10, QChar('0'))},
            {"description", s.progId},
            {"categories", QJsonArray::fromStringList(s.categories)},
            {"opcKey", s.opcKey},
            {"simulation", sim.object()}});
    }
    const QString path = WorkPath(file);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(QJsonObject{{"servers", list}}).toJson());
    // Closed before the reload so that the buffered text is in the file when it is read.
    f.close();
    qputenv("SCOPIX_OPC_SERVERS", path.toUtf8());
    scopix::opcda::ServerRegistry::reload();
}

// A plant of two branches: numbers, a Boolean, a text and an unknown type.
inline const QByteArray PlantItems = R"([
  {"name": "Boiler", "items": [
    {"name": "Temp", "type": "VT_R4", "value": 1},
    {"name": "Count", "type": "VT_I4", "value": 2},
    {"name": "Burner", "type": "VT_BOOL", "value": true},
    {"name": "Label", "type": "VT_BSTR", "value": "x"}]},
  {"name": "Pump", "items": [
    {"name": "Speed", "type": "VT_R8", "value": 3},
    {"name": "Run", "type": "VT_BOOL", "value": false}]},
  {"name": "Top", "type": "VT_UI2", "value": 4}
])";

// The same leaves in a flat address space.
inline const QByteArray FlatItems = R"([
  {"name": "Boiler.Temp", "type": "VT_R4", "value": 1},
  {"name": "Boiler.Count", "type": "VT_I4", "value": 2},
  {"name": "Boiler.Burner", "type": "VT_BOOL", "value": true},
  {"name": "Boiler.Label", "type": "VT_BSTR", "value": "x"},
  {"name": "Pump.Speed", "type": "VT_R8", "value": 3},
  {"name": "Pump.Run", "type": "VT_BOOL", "value": false},
  {"name": "Top", "type": "VT_UI2", "value": 4}
])";

// Empty items select a default plant: FlatItems for "flat", PlantItems for any other organization.
// The extra text is pasted right after the items array, so it must bring its own leading comma, as
// in , "vendorInfo": "Remote maker".
inline QByteArray SimConfig(const char *organization, QByteArray items = {},
                            const QByteArray &extra = {})
{
    if (items.isEmpty())
        items = QByteArray(organization) == "flat" ? FlatItems : PlantItems;
    return QByteArray(R"({"organization": ")") + organization + R"(", "items": )" + items + extra +
           "}";
}

} // namespace passpconfig::testing
