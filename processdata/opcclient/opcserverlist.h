#pragma once

// The OPC servers of one machine, local or remote, as its OPC server list
// component lists them for a set of component categories. Sorted by ProgID
// without regard to case; one entry per CLSID and per ProgID.

#include "opctypes.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

namespace scopix::opcclient {

struct TOPCServerInfo
{
    QString ProgID;
    opcda::CLSID CLSID;
    QString Description; // the server's user type name
    QString Vendor;      // empty when listed through the server list component
};

class TOPCServerList
{
public:
    TOPCServerList(const QString &hostName, const QList<opcda::CATID> &categories);

    // Clears the list and fills it from the machine's server list component.
    // Every failure leaves what was listed so far; none is reported.
    void Refresh();
    // Adds an entry unless one with the same CLSID, or a ProgID equal but for
    // case, is there.
    void AddServer(const QString &progId, const opcda::CLSID &clsid, const QString &vendor,
                   const QString &description);

    int Count() const { return int(m_servers.size()); }
    QString GetProgID(int index) const;
    opcda::CLSID GetCLSID(int index) const;
    const TOPCServerInfo &Server(int index) const;

    QString HostName() const { return m_hostName; }

private:
    QString m_hostName;
    QList<opcda::CATID> m_categories;
    // Keyed by the folded ProgID, so the map's order is the case-blind sort.
    QMap<QString, std::shared_ptr<TOPCServerInfo>> m_byKey;
    QList<std::shared_ptr<TOPCServerInfo>> m_servers; // sorted view of m_byKey
};

} // namespace scopix::opcclient
