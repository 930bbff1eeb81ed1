#pragma once

// The OPC servers registered on this machine, read from one JSON file:
//
//   {
//     "servers": [
//       { "progId": "Scopix.Simulation.1",
//         "clsid": "{...}",
//         "description": "Scopix simulation server",   // user type name
//         "categories": ["DA20", "DA10", "{other CATID}"],
//         "opcKey": true,                 // listed under the "OPC" key scan
//         "simulation": "sim.json" }      // config path (relative to this file)
//     ],                                  // or an inline config object
//     "serverList": { "list2": true, "list1": true }  // interfaces the list offers
//   }
//
// An entry may instead say how this client reaches the daemon of another host:
//   { "progId": ..., "clsid": ..., "host": "10.0.0.5",
//     "keyFile": "daemon.key",           // the access key (owner-readable only)
//     "certificate": "daemon.pem" }      // makes it TLS; the daemon must show it
// (paths relative to this file).
//
// The machine's registry is the per-user file, $SCOPIX_OPC_SERVERS when that
// is set, else $XDG_CONFIG_HOME/ScopixOPC/opcservers.json (~/.config/...),
// followed by the registration the build installs beside the program
// (opc/servers.json: the built-in simulation server), whose entries count only
// for ProgIDs the per-user file lacks. A missing file adds no servers. ProgIDs
// are looked up without regard to letter case, as the Windows class registry
// does.

#include "opctypes.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

namespace scopix::opcda {

struct ServerRegistration
{
    QString progId;
    CLSID clsid;
    QString description;
    QList<CATID> categories;
    bool opcKey = false;
    // The simulation config, resolved: an object read from the file or inline;
    // empty when the entry has none (such a class cannot be created).
    QJsonObject simulation;
    QString simulationBaseDir; // for relative paths inside the config
    // The daemon of host: the client's access key and the daemon's certificate
    // (absolute paths, empty when not given).
    QString host;
    QString keyFile;
    QString certificateFile;
};

class ServerRegistry
{
public:
    ServerRegistry() = default;

    // Reads a registration file; false (with *error set) when it exists but
    // cannot be read. A missing file gives an empty registry and true.
    bool load(const QString &path, QString *error = nullptr);
    // The per-user file, then the installed one's entries for other ProgIDs.
    bool loadMachine(const QString &userPath, const QString &installedPath,
                     QString *error = nullptr);
    static QString defaultPath();
    // Beside the program; empty without an application object.
    static QString installedPath();

    // The registry of this machine, read once from defaultPath(); reload()
    // reads it again (tests change the environment between cases).
    static ServerRegistry &machine();
    static void reload();

    const QList<ServerRegistration> &servers() const { return m_servers; }
    void add(const ServerRegistration &entry) { m_servers.append(entry); }

    // First entry whose ProgID equals progId without regard to case.
    const ServerRegistration *findProgId(const QString &progId) const;
    const ServerRegistration *findClsid(const CLSID &clsid) const;
    // First entry naming host (without regard to case), or null.
    const ServerRegistration *findHost(const QString &host) const;
    // CO_E_CLASSSTRING when no class has that ProgID.
    HRESULT clsidFromProgId(const QString &progId, CLSID *clsid) const;
    // CLSIDs of the classes that implement the category, in file order
    // (duplicates kept, as the file lists them).
    QList<CLSID> classesOfCategory(const CATID &category) const;
    // ProgIDs of the entries flagged opcKey, in file order.
    QStringList opcKeyProgIds() const;

    // Which interfaces the machine's server list component offers.
    bool offersServerList2() const { return m_list2; }
    bool offersServerList() const { return m_list1; }
    bool hasServerList() const { return m_list1 || m_list2; }

private:
    QList<ServerRegistration> m_servers;
    bool m_list2 = true;
    bool m_list1 = true;
};

// Category text from a registration file: "DA10", "DA20" or a GUID.
std::optional<CATID> ParseCategory(const QString &text);

} // namespace scopix::opcda
