#pragma once

// Config of one simulation server (JSON object):
//
// {
//   "organization": "hierarchical" | "flat",   // default hierarchical
//   "separator": ".",                          // joins branch and leaf names
//   "vendorInfo": "text", "state": "running" | "failed" | ... | number,
//   "version": [major, minor, build],
//   "minUpdateRate": 100,      // a smaller requested rate is revised up
//   "initialUpdate": true,     // all items in the first callback after Advise
//   "faults": {                // results the server answers instead
//     "missingInterfaces": ["IOPCBrowseServerAddressSpace", "IOPCItemProperties",
//                           "IOPCServer", "IOPCItemMgt", "IOPCSyncIO",
//                           "IConnectionPointContainer"],
//     "addGroup": "E_FAIL", "addGroupNoInterface": true, "getStatus": "E_FAIL",
//     "queryOrganization": "E_FAIL", "organization": 3, "removeGroup": "E_FAIL",
//     "advise": "CONNECT_E_CANNOTCONNECT", "getItemProperties": "E_FAIL",
//     "browseNoEnumerator": true
//   },
//   "items": [                 // the address space
//     { "name": "Plant", "faults": { "browse": "E_FAIL", "changeDown": "E_FAIL" },
//       "items": [ ... ] },                     // a branch
//     { "name": "Temp", "type": "VT_R4", "access": "rw", "euLow": 0, "euHigh": 100,
//       "cdt": 4 | "double" | null,             // property 1: absent = the type,
//                                               // text = that text, null = missing
//       "value": 12.5 | "NaN" | true | "text", "quality": 192,
//       "generator": { "kind": "constant" | "ramp" | "sine" | "randomWalk" | "toggle"
//                      | "steps", ... },
//       "faults": { "add": "OPC_E_UNKNOWNITEMID", "writeError": "E_FAIL",
//                   "writeResult": "S_OK", "writeHangMs": 10000,
//                   "getItemId": "E_FAIL", "getItemIdEmpty": true,
//                   "clientHandle": 99, "properties": { "5": "E_FAIL" } } }
//   ]
// }
//
// Generators: ramp {min, max, periodMs} (saw tooth), sine {offset, amplitude,
// periodMs}, randomWalk {min, max, step, intervalMs, seed}, toggle {periodMs},
// steps {steps: [{value, type, quality}], repeat} (one step per update of the
// group, the first callback showing step 0). A written value replaces the
// item's value until its generator moves on.

#include "opctypes.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

namespace scopix::opcda::sim {

enum class GeneratorKind { Constant, Ramp, Sine, RandomWalk, Toggle, Steps };

struct Step
{
    OpcVariant value;
    OPCQUALITY quality = OPC_QUALITY_GOOD;
};

struct Generator
{
    GeneratorKind kind = GeneratorKind::Constant;
    double min = 0, max = 100, offset = 0, amplitude = 1, step = 1;
    qint64 periodMs = 10000, intervalMs = 1000;
    quint32 seed = 1;
    QList<Step> steps;
    bool repeat = false;
};

struct ItemFaults
{
    std::optional<HRESULT> add, writeError, writeResult, getItemId;
    bool getItemIdEmpty = false;
    int writeHangMs = 0;
    std::optional<OPCHANDLE> clientHandle;
    QMap<DWORD, HRESULT> properties;
};

struct Leaf
{
    QString name;
    QString itemId;
    VARTYPE type = VT_R8;
    DWORD access = OPC_READABLE | OPC_WRITEABLE;
    std::optional<double> euLow, euHigh;
    // Property 1: absent = the canonical type; a value = that value; missing = error.
    bool cdtMissing = false;
    std::optional<OpcVariant> cdt;
    OpcVariant value;
    OPCQUALITY quality = OPC_QUALITY_GOOD;
    Generator generator;
    ItemFaults faults;
};

struct Branch
{
    QString name;
    QString itemId; // "" for the root
    std::optional<HRESULT> browseFault, changeDownFault;
    QList<std::shared_ptr<Branch>> branches;
    QList<std::shared_ptr<Leaf>> leaves;
};

struct ServerFaults
{
    QStringList missingInterfaces;
    std::optional<HRESULT> addGroup, getStatus, queryOrganization, removeGroup, advise,
        getItemProperties;
    std::optional<DWORD> organization;
    bool addGroupNoInterface = false;
    bool browseNoEnumerator = false;
};

struct ServerConfig
{
    bool flat = false;
    QString separator = QStringLiteral(".");
    QString vendorInfo = QStringLiteral("Scopix simulation server");
    DWORD state = OPC_STATUS_RUNNING;
    WORD major = 1, minor = 0, build = 0;
    DWORD minUpdateRate = 100;
    bool initialUpdate = true;
    ServerFaults faults;
    std::shared_ptr<Branch> root;
    QList<std::shared_ptr<Leaf>> allLeaves; // address-space order
};

// Parses a config; false with *error on a config that cannot be used.
bool ParseServerConfig(const QJsonObject &json, ServerConfig *config, QString *error);

} // namespace scopix::opcda::sim
