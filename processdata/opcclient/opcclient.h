#pragma once

// The OPC client of the passport store: one server connection per distinct
// server text, one OPC group per passport group, one item per passport, and
// the data callback of each OPC group. StartMonitoring does it for the whole
// store and StopMonitoring undoes it; both append their progress to a log of
// text lines that the caller shows or drops. Main thread only.

#include "opcdatacallback.h"
#include "opcinterfaces.h"
#include "passpstore.h"

#include <QObject>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace scopix::opcclient {

// One passport group's OPC group.
struct TDescrGrp
{
    opcda::OPCHANDLE ServerGroupHandle = 0;
    std::shared_ptr<opcda::IOPCItemMgt> ItemMgt;
    std::shared_ptr<opcda::IOPCSyncIO> SyncIO;
    std::shared_ptr<opcda::IConnectionPointContainer> ConnectionPoints;
    std::shared_ptr<opcda::IConnectionPoint> ConnectionPoint; // where the callback is advised
    std::shared_ptr<TOPCDataCallback> Callback;
    opcda::DWORD Cookie = 0;
    // Run-time conversion type of each analog passport: the configured
    // ProcessType, or 0 when the server's EU range could not be read.
    std::vector<std::uint8_t> ProcessTypes;
};

// Results of WriteItemValue.
enum : int {
    WriteItemOk = 0,
    WriteItemError = 1,
    WriteItemNoSyncIO = 2,
};

// "{host}ProgID" addresses a server on host; any other text is a local
// ProgID. Without a closing "}" the host runs to the end of the text and the
// ProgID is empty, so the connection fails for want of a CLSID.
void SplitServerName(const QString &serverText, QString *host, QString *progId);

// The write result for a Write call's result and its one item error.
int WriteResultCode(opcda::HRESULT callResult, const QList<opcda::HRESULT> &itemErrors);

class TOPCClient
{
public:
    explicit TOPCClient(TPasspStore &store);
    ~TOPCClient();
    TOPCClient(const TOPCClient &) = delete;
    TOPCClient &operator=(const TOPCClient &) = delete;

    void StartMonitoring(QStringList *log);
    void StopMonitoring(QStringList *log);
    bool monitoring() const { return m_monitoring; }

    bool ConnectOPCServer(const QString &serverText, std::shared_ptr<opcda::IOPCServer> *server,
                          QStringList *log);
    // Also the address-space browser, its organisation (1 hierarchical, 2
    // flat) and the item properties (nullptr when not offered).
    bool ConnectOPCServerBrowse(const QString &serverText,
                                std::shared_ptr<opcda::IOPCServer> *server,
                                std::shared_ptr<opcda::IOPCBrowseServerAddressSpace> *browse,
                                QStringList *log, opcda::OPCNAMESPACETYPE *organization,
                                std::shared_ptr<opcda::IOPCItemProperties> *properties);
    // An earlier group holds a live connection to the same server text
    // (compared with case).
    bool FindSharedServer(TConnectInfo &group, int index) const;
    // Access rights and EU range of the group's passports; processTypes gets
    // the run-time conversion type of each analog passport.
    void ReadItemProperties(const std::shared_ptr<opcda::IOPCServer> &server, TConnectInfo &group,
                            std::vector<std::uint8_t> *processTypes);
    opcda::HRESULT AddGroupItems(TDescrGrp &descr, TConnectInfo &group, QStringList *log,
                                 int *counter);
    static opcda::HRESULT GroupAdvise(const std::shared_ptr<opcda::IOPCItemMgt> &itemMgt,
                                      const std::shared_ptr<opcda::IOPCDataCallback> &callback,
                                      opcda::DWORD *cookie,
                                      std::shared_ptr<opcda::IConnectionPoint> *point = nullptr);
    // timeoutMs above 0 bounds this call on a remote server instead of the
    // control time-out.
    int WriteItemValue(int groupIndex, const opcda::OpcVariant &value,
                       opcda::OPCHANDLE serverHandle, int timeoutMs = 0);

    // The conversion type in effect for the analog passport at that index.
    std::uint8_t EffectiveProcessType(int groupIndex, int analogIndex) const;

    // Time-out of synchronous calls on remote servers (the program's control
    // time-out, in ms); 0 or less keeps the layer's own.
    void SetControlTimeOutMs(int ms);
    int ControlTimeOutMs() const { return m_controlTimeOutMs; }

    int connectionCount() const { return int(m_servers.size()); }
    const std::vector<TDescrGrp> &descriptors() const { return m_descr; }
    std::shared_ptr<opcda::IOPCServer> connection(int index) const;

private:
    void markNoConnection(TConnectInfo &group);
    void watchConnection(int serverIndex, const QString &serverText);
    void onConnectionLost(int serverIndex, quint64 generation, const QString &serverText);
    void applyTimeout(const std::shared_ptr<opcda::IOPCServer> &server, int ms);

    TPasspStore &m_store;
    std::vector<std::shared_ptr<opcda::IOPCServer>> m_servers;
    std::vector<TDescrGrp> m_descr;
    bool m_monitoring = false;
    // Counts starts, so that word of a lost connection from an earlier run is dropped.
    quint64 m_generation = 0;
    int m_controlTimeOutMs = 0;
    // Receives the lost-connection signals; they end with it.
    std::unique_ptr<QObject> m_context;
};

// The client of the program's store.
TOPCClient &OPCClient();

void StartMonitoring(QStringList *log);
void StopMonitoring(QStringList *log);
int WriteItemValue(int groupIndex, const opcda::OpcVariant &value, opcda::OPCHANDLE serverHandle);

} // namespace scopix::opcclient
