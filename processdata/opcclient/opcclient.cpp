/*
 * Turns the passport store into live OPC subscriptions and back. For each group, StartMonitoring
 * finds or opens a server connection, reads rights and ranges, adds the OPC group with its items
 * and advises a data callback; the results sit in m_descr, which runs parallel to the store's
 * group list, and in m_servers, which groups index through ServerIndex. Writes go through the
 * descriptor's SyncIO, so they need a started group. StopMonitoring takes this apart, detaching
 * callbacks before it releases interfaces. m_generation ties each lost-connection handler to the
 * run that installed it.
 */
#include "opcclient.h"

#include "activation.h"
#include "log.h"
#include "messages.h"
#include "opcconvert.h"
#include "opcserverlist.h"
#include "remoteproxy.h"
#include "remotesession.h"
#include "serverregistry.h"

#include <QDateTime>
#include <QLocale>

namespace scopix::opcclient {

using namespace scopix::opcda;

namespace {

const QString ConnectAttempt = QStringLiteral("Попытка коннекта к серверу");

// A null log is allowed, so callers that don't want progress text can pass nullptr all the way
// down.
void Append(QStringList *log, const QString &line)
{
    if (log)
        log->append(line);
}

// The boxes of a missing group interface: text "Error" under the interface's caption.
void ShowInterfaceError(const QString &interfaceName)
{
    Ask(QStringLiteral("Ошибка при запросе интерфейса ") + interfaceName, QStringLiteral("Error"),
        QMessageBox::Ok, QMessageBox::Ok, QMessageBox::NoIcon);
}

// Both the call as a whole and the single item error must succeed before the value is looked at,
// since a call can succeed while its one property failed. Nothing is returned when the value has
// no integer form.
std::optional<DWORD> ReadRights(IOPCItemProperties &props, const QString &tag)
{
    QList<OpcVariant> data;
    QList<HRESULT> errors;
    if (Failed(props.GetItemProperties(tag, {OPC_PROP_RIGHTS}, &data, &errors)) ||
        errors.isEmpty() || Failed(errors.first()) || data.isEmpty())
        return std::nullopt;
    const auto v = data.first().toInt64();
    if (!v)
        return std::nullopt;
    return DWORD(*v);
}

// Reads one numeric property such as an EU limit, with the same double check as ReadRights. The
// value is taken as a double and narrowed, because the passport's range fields hold floats.
std::optional<float> ReadRealProperty(IOPCItemProperties &props, const QString &tag, DWORD id)
{
    QList<OpcVariant> data;
    QList<HRESULT> errors;
    if (Failed(props.GetItemProperties(tag, {id}, &data, &errors)) || errors.isEmpty() ||
        Failed(errors.first()) || data.isEmpty())
        return std::nullopt;
    const auto v = data.first().toDouble();
    if (!v)
        return std::nullopt;
    return float(*v);
}

// Revoked rights must not survive a new read, so both flags start cleared.
void ApplyRights(TParentPassp &p, const std::optional<DWORD> &rights)
{
    p.ServerReadAccess = false;
    p.ServerWriteAccess = false;
    if (!rights)
        return;
    p.ServerReadAccess = (*rights & OPC_READABLE) != 0;
    p.ServerWriteAccess = (*rights & OPC_WRITEABLE) != 0;
}

} // namespace

// Cuts at the first closing brace: "{PC1}Vendor.Server" gives host "PC1" and ProgID
// "Vendor.Server", while "Vendor.Server" gives an empty host, which ConnectOPCServer takes as
// local. Both outputs are assigned on each path, so callers needn't clear them.
void SplitServerName(const QString &serverText, QString *host, QString *progId)
{
    if (serverText.startsWith(QLatin1Char('{'))) {
        const qsizetype close = serverText.indexOf(QLatin1Char('}'));
        if (close < 0) {
            *host = serverText.mid(1);
            progId->clear();
            return;
        }
        *host = serverText.mid(1, close - 1);
        *progId = serverText.mid(close + 1);
        return;
    }
    host->clear();
    *progId = serverText;
}

// S_FALSE means the call ran but some item failed, so the item's own error decides, and a missing
// item error counts as failure. Success codes other than S_OK and S_FALSE also end as
// WriteItemError.
int WriteResultCode(HRESULT callResult, const QList<HRESULT> &itemErrors)
{
    if (callResult == S_OK)
        return WriteItemOk;
    if (callResult == S_FALSE)
        return (!itemErrors.isEmpty() && Succeeded(itemErrors.first())) ? WriteItemOk
                                                                        : WriteItemError;
    return WriteItemError;
}

TOPCClient::TOPCClient(TPasspStore &store) : m_store(store), m_context(new QObject)
{
}

// Detaching is the only teardown done here: OPC groups are not removed from their servers, which
// takes a StopMonitoring call beforehand.
TOPCClient::~TOPCClient()
{
    // Servers may outlive us: nothing they still hold may reach the store.
    for (auto &d : m_descr)
        if (d.Callback)
            d.Callback->Detach();
}

// An index outside the list gives a null pointer, for instance when a group keeps its ServerIndex
// after StopMonitoring has emptied m_servers. Callers must test the result.
std::shared_ptr<IOPCServer> TOPCClient::connection(int index) const
{
    if (index < 0 || index >= int(m_servers.size()))
        return {};
    return m_servers[std::size_t(index)];
}

// Reaches connections that are already open as well; later ones get the stored value in
// ConnectOPCServer.
void TOPCClient::SetControlTimeOutMs(int ms)
{
    m_controlTimeOutMs = ms;
    for (const auto &s : m_servers)
        applyTimeout(s, ms);
}

// Does nothing for a server without IRemoteConnection, so callers can pass any connection. The
// value stays set on the link after the call, which is why WriteItemValue sets it before each
// write.
void TOPCClient::applyTimeout(const std::shared_ptr<IOPCServer> &server, int ms)
{
    if (ms <= 0)
        return;
    if (const auto link = Query<remote::IRemoteConnection>(server))
        link->setCallTimeoutMs(ms);
}

// Resolves the server text to a CLSID, creates the object and asks it for IOPCServer. On failure
// *server is null and the reason is in the log. The connection is not added to m_servers; that is
// left to StartMonitoring, so browsing doesn't disturb the indexes held by groups.
bool TOPCClient::ConnectOPCServer(const QString &serverText, std::shared_ptr<IOPCServer> *server,
                                  QStringList *log)
{
    server->reset();
    QString host, progId;
    SplitServerName(serverText, &host, &progId);
    Append(log, ConnectAttempt + QString(6, QLatin1Char(' ')) + progId);

    std::optional<CLSID> clsid;
    if (host.isEmpty()) {
        CLSID c;
        if (!progId.isEmpty() && Succeeded(ServerRegistry::machine().clsidFromProgId(progId, &c)))
            clsid = c;
    } else if (!progId.isEmpty()) {
        // A ProgID on another host can't be looked up in this machine's registry, so the host's
        // list of OPC DA 2.0 servers is searched instead. Case is ignored, and the first match
        // wins.
        TOPCServerList list(host, {CATID_OPCDAServer20});
        list.Refresh();
        for (int i = 0; i < list.Count(); ++i)
            if (list.GetProgID(i).compare(progId, Qt::CaseInsensitive) == 0) {
                clsid = list.GetCLSID(i);
                break;
            }
    }
    if (!clsid) {
        Append(log, QStringLiteral(" Не найден GUID OPC-сервера ") + progId +
                        QStringLiteral(" Коннект   faild."));
        return false;
    }

    std::shared_ptr<IUnknown> object;
    if (Succeeded(CreateInstance(*clsid, host, &object)))
        *server = Query<IOPCServer>(object);
    // *server was reset at the top, so this one test covers both a failed creation and an object
    // that doesn't offer IOPCServer.
    if (!*server) {
        Append(log, QStringLiteral(" Не удалось присоединиться к OPC-серверу. Выход."));
        return false;
    }
    applyTimeout(*server, m_controlTimeOutMs);
    // Overwrites the attempt line with its "ok" form instead of adding a second one. This relies
    // on nothing being appended between the attempt line and this point.
    if (log && !log->isEmpty())
        log->last() =
            ConnectAttempt + QString(5, QLatin1Char(' ')) + progId + QStringLiteral("    ...ok");
    return true;
}

// Builds on ConnectOPCServer and succeeds only with a usable browser: if a later step fails, the
// server is released again, so the caller never gets a half-made connection. *organization is
// written on success only. A server without item properties still counts as success, so
// *properties has to be tested separately.
bool TOPCClient::ConnectOPCServerBrowse(const QString &serverText,
                                        std::shared_ptr<IOPCServer> *server,
                                        std::shared_ptr<IOPCBrowseServerAddressSpace> *browse,
                                        QStringList *log, OPCNAMESPACETYPE *organization,
                                        std::shared_ptr<IOPCItemProperties> *properties)
{
    browse->reset();
    properties->reset();
    if (!ConnectOPCServer(serverText, server, log))
        return false;
    *browse = Query<IOPCBrowseServerAddressSpace>(*server);
    if (!*browse) {
        server->reset();
        Append(log, QStringLiteral(" Не удалось получить интерфейс просмотра адресного "
                                   "пространства OPC-сервера. Выход."));
        return false;
    }
    // A successful call isn't enough: a type other than hierarchical or flat is refused too, so
    // callers have just two cases to handle.
    OPCNAMESPACETYPE org{};
    if (Failed((*browse)->QueryOrganization(&org)) ||
        (org != OPC_NS_HIERARCHIAL && org != OPC_NS_FLAT)) {
        browse->reset();
        server->reset();
        Append(log, QStringLiteral(" Ошибка при получении типа адресного пространства "
                                   "OPC-сервера. Выход."));
        return false;
    }
    *organization = org;
    *properties = Query<IOPCItemProperties>(*server);
    return true;
}

// Looks only at groups before index, since later ones may still carry flags from before this
// start. GroupNo becomes the number of connected groups already on that server, which keeps the
// "Grp" names apart within one connection. If groups 0, 1 and 3 use server A, group 2 uses B and
// all connect, their GroupNo values are 0, 1, 0 and 2. A match also copies ServerIndex and sets
// Connected.
bool TOPCClient::FindSharedServer(TConnectInfo &group, int index) const
{
    int found = 0;
    int serverIndex = 0;
    for (int i = 0; i < index && i < m_store.ConnectInfoCount(); ++i) {
        const TConnectInfo *other = m_store.GetConnectInfo(i);
        if (other && other->OPCServer == group.OPCServer && other->Connected) {
            serverIndex = other->ServerIndex;
            ++found;
        }
    }
    if (found == 0) {
        group.GroupNo = 0;
        return false;
    }
    group.ServerIndex = serverIndex;
    group.GroupNo = found;
    group.Connected = true;
    return true;
}

void TOPCClient::ReadItemProperties(const std::shared_ptr<IOPCServer> &server, TConnectInfo &group,
                                    std::vector<std::uint8_t> *processTypes)
{
    // The configured types are copied first, so the list has one entry per analog passport even
    // when the server offers no item properties and the method returns early.
    processTypes->clear();
    for (const auto &a : group.AnalogPassportsList)
        processTypes->push_back(a->ProcessType);
    const auto props = Query<IOPCItemProperties>(server);
    if (!props)
        return;
    for (std::size_t i = 0; i < group.AnalogPassportsList.size(); ++i) {
        TAnalogParamInfo &p = *group.AnalogPassportsList[i];
        // With RequestServer.IsUse off, the server isn't asked, and clearing the flag makes
        // AnalogRawRange fall back to the borders entered in the passport.
        if (!p.RequestServer.IsUse) {
            p.ServerRangeValid = false;
            continue;
        }
        const auto rights = ReadRights(*props, p.TagName);
        ApplyRights(p, rights);
        if (!rights)
            continue;
        const auto high = ReadRealProperty(*props, p.TagName, OPC_PROP_HIEU);
        if (!high) {
            // Without a raw range values pass unscaled; the configured type stays
            // in the passport, so the next save keeps it.
            p.ServerRangeValid = false;
            (*processTypes)[i] = ProcessTypeNone;
            continue;
        }
        p.ServerEUHigh = *high;
        const auto low = ReadRealProperty(*props, p.TagName, OPC_PROP_LOEU);
        if (!low) {
            p.ServerRangeValid = false;
            (*processTypes)[i] = ProcessTypeNone;
            continue;
        }
        p.ServerEULow = *low;
        // Set only once both limits are stored, because AnalogRawRange trusts the pair as soon as
        // this flag is true.
        p.ServerRangeValid = true;
    }
    for (const auto &d : group.DigitPassportsList)
        if (d->RequestServer == 0)
            ApplyRights(*d, ReadRights(*props, d->TagName));
}

// Adds the items one per call, so a tag the server rejects marks just its own passport and the
// others still go in. The result is S_OK even if no item was accepted; only a missing ItemMgt
// fails. *counter is added to, not set, as StartMonitoring sums it over the groups.
HRESULT TOPCClient::AddGroupItems(TDescrGrp &descr, TConnectInfo &group, QStringList *log,
                                  int *counter)
{
    if (!descr.ItemMgt)
        return E_FAIL;
    auto addOne = [&](TParentPassp &p, OPCHANDLE handle) {
        OPCITEMDEF def;
        def.szItemID = p.TagName;
        def.bActive = true;
        def.hClient = handle;
        // VT_EMPTY asks the server for the item's own data type, so values arrive unconverted and
        // are converted on this side.
        def.vtRequestedDataType = VT_EMPTY;
        QList<OPCITEMRESULT> results;
        QList<HRESULT> errors;
        const HRESULT hr = descr.ItemMgt->AddItems({def}, &results, &errors);
        if (Succeeded(hr) && !errors.isEmpty() && Succeeded(errors.first()) && !results.isEmpty()) {
            // The server handle is what later writes must name; the client handle is the one this
            // side chose for the item.
            p.ServerHandle = results.first().hServer;
            p.ClientHandle = std::int32_t(handle);
            return true;
        }
        p.State = PasspStateItemNotAdded;
        return false;
    };

    const int n = int(group.AnalogPassportsList.size());
    Append(log, QStringLiteral("            Аналоговых паспортов: ") + QString::number(n));
    int added = 0;
    for (int i = 0; i < n; ++i)
        if (addOne(*group.AnalogPassportsList[std::size_t(i)], OPCHANDLE(i)))
            ++added;
    Append(log, QStringLiteral("               Добавлено паспортов: ") + QString::number(added));
    int total = added;

    const int m = int(group.DigitPassportsList.size());
    Append(log, QStringLiteral("            Дискретных паспортов: ") + QString::number(m));
    added = 0;
    // Discrete handles continue after the analog ones, so one number identifies a passport across
    // both lists. With 3 analog and 2 discrete passports the handles are 0 to 2 and 3 to 4. An
    // item that wasn't added still uses up its number, so handles keep matching list positions.
    for (int j = 0; j < m; ++j)
        if (addOne(*group.DigitPassportsList[std::size_t(j)], OPCHANDLE(n + j)))
            ++added;
    Append(log, QStringLiteral("               Добавлено паспортов: ") + QString::number(added));
    total += added;

    if (counter)
        *counter += total;
    return S_OK;
}

// Finds the group's data-callback connection point and advises the callback on it. *point is
// filled only after a successful Advise; StopMonitoring needs that same point together with the
// cookie to unadvise.
HRESULT TOPCClient::GroupAdvise(const std::shared_ptr<IOPCItemMgt> &itemMgt,
                                const std::shared_ptr<IOPCDataCallback> &callback, DWORD *cookie,
                                std::shared_ptr<IConnectionPoint> *point)
{
    const auto container = Query<IConnectionPointContainer>(itemMgt);
    if (!container)
        return E_FAIL;
    std::shared_ptr<IConnectionPoint> cp;
    HRESULT hr = container->FindConnectionPoint(IID_IOPCDataCallback, &cp);
    // A call that reports success without delivering a point is turned into E_FAIL, so the caller
    // can rely on the result code alone.
    if (Failed(hr) || !cp)
        return Failed(hr) ? hr : E_FAIL;
    hr = cp->Advise(callback, cookie);
    if (Succeeded(hr) && point)
        *point = cp;
    return hr;
}

void TOPCClient::markNoConnection(TConnectInfo &group)
{
    // Local variables have no server: their values are the written ones.
    if (group.OPCServer == LocalGroupServer)
        return;
    for (auto &a : group.AnalogPassportsList)
        a->State = PasspStateNoConnection;
    for (auto &d : group.DigitPassportsList)
        d->State = PasspStateNoConnection;
}

// Must run after the server has been put in m_servers, since it looks it up by index. Servers
// without a remote link or session are left unwatched.
void TOPCClient::watchConnection(int serverIndex, const QString &serverText)
{
    // Only a server in another process can lose its connection.
    const auto link = Query<remote::IRemoteConnection>(m_servers[std::size_t(serverIndex)]);
    if (!link || !link->session())
        return;
    // Copied into the handler, so it keeps the number of the run it belongs to while m_generation
    // moves on.
    const quint64 generation = m_generation;
    QObject::connect(link->session(), &remote::RemoteServerSession::connectionLost, m_context.get(),
                     [this, serverIndex, generation, serverText] {
                         onConnectionLost(serverIndex, generation, serverText);
                     });
}

// One lost server can carry several groups, so the whole store is searched by ServerIndex. The
// index means something only within one run, hence the generation test: after a restart the same
// number may stand for a different server. Connected stays true, so StopMonitoring still cleans
// these groups up.
void TOPCClient::onConnectionLost(int serverIndex, quint64 generation, const QString &serverText)
{
    if (!m_monitoring || generation != m_generation)
        return;
    WriteLog(QStringLiteral("Нет связи с сервером ") + serverText);
    for (int i = 0; i < m_store.ConnectInfoCount(); ++i) {
        TConnectInfo *g = m_store.GetConnectInfo(i);
        if (g && g->Connected && g->ServerIndex == serverIndex)
            markNoConnection(*g);
    }
}

// Works through the groups in store order, which FindSharedServer depends on. A group that can't
// connect or can't be added is skipped and the rest go on, but a missing IOPCItemMgt or
// IConnectionPointContainer ends the whole start. monitoring() is true afterwards even then, so
// StopMonitoring is needed in each case.
void TOPCClient::StartMonitoring(QStringList *log)
{
    if (m_monitoring) {
        // The implied stop writes to a throwaway list, so its messages don't appear in the
        // caller's start log.
        QStringList scratch;
        StopMonitoring(&scratch);
    }
    m_monitoring = true;
    ++m_generation;
    const int groupCount = m_store.ConnectInfoCount();
    // Sized in full before the loop: each pass holds a reference into the vector, which growing it
    // would invalidate. Groups that get skipped keep an empty descriptor, so group indexes stay
    // valid here.
    m_descr.assign(std::size_t(std::max(groupCount, 0)), TDescrGrp{});

    const QDateTime now = QDateTime::currentDateTime();
    Append(log, QString(48, QLatin1Char('-')));
    Append(log, QStringLiteral("Запуск мониторинга осуществлен ") +
                    QLocale::system().toString(now.date(), QLocale::ShortFormat) +
                    QStringLiteral(" в ") + now.time().toString(QStringLiteral("HH:mm:ss")));
    Append(log, QString());
    int counter = 0;
    // Passports of groups that will get no data read "no connection", not a zero.
    const auto endStartEarly = [this, groupCount](int from) {
        for (int i = from; i < groupCount; ++i)
            markNoConnection(*m_store.GetConnectInfo(i));
    };

    for (int gi = 0; gi < groupCount; ++gi) {
        TConnectInfo &group = *m_store.GetConnectInfo(gi);
        TDescrGrp &descr = m_descr[std::size_t(gi)];
        if (group.AnalogPassportsList.empty() && group.DigitPassportsList.empty()) {
            Append(log, QStringLiteral("    В группе ") + group.Name +
                            QStringLiteral(" нет ни одного тега"));
            group.Connected = false;
            continue;
        }
        if (!FindSharedServer(group, gi)) {
            std::shared_ptr<IOPCServer> server;
            if (!ConnectOPCServer(group.OPCServer, &server, log)) {
                group.Connected = false;
                markNoConnection(group);
                continue;
            }
            m_servers.push_back(server);
            group.ServerIndex = int(m_servers.size()) - 1;
            watchConnection(group.ServerIndex, group.OPCServer);
        }
        const std::shared_ptr<IOPCServer> server = m_servers[std::size_t(group.ServerIndex)];
        group.Connected = true;
        ReadItemProperties(server, group, &descr.ProcessTypes);

        std::shared_ptr<IUnknown> unknown;
        OPCHANDLE serverGroup = 0;
        DWORD revised = 0;
        // A negative period is raised to 0 before the cast; -1 would otherwise become 4294967295
        // ms. The server may choose another rate, which comes back in revised.
        const HRESULT hr =
            server->AddGroup(QStringLiteral("Grp") + QString::number(group.GroupNo), true,
                             DWORD(std::max(group.Period, 0)), OPCHANDLE(group.GroupNo), nullptr,
                             nullptr, 0, &serverGroup, &revised, IID_IOPCItemMgt, &unknown);
        if (Failed(hr) || !unknown) {
            Append(log,
                   QStringLiteral("      Группа ") + group.Name + QStringLiteral(" не добавлена"));
            group.Connected = false;
            markNoConnection(group);
            continue;
        }
        descr.ServerGroupHandle = serverGroup;
        group.RevisedUpdateRate = revised;
        Append(log, QStringLiteral("        Добавлена группа ") + group.Name);

        descr.ItemMgt = Query<IOPCItemMgt>(unknown);
        if (!descr.ItemMgt) {
            descr.ServerGroupHandle = 0;
            ShowInterfaceError(QStringLiteral("IOPCItemMgt"));
            // Starts from gi itself, so the group that failed is marked along with those not
            // reached yet.
            endStartEarly(gi);
            return;
        }
        descr.SyncIO = Query<IOPCSyncIO>(descr.ItemMgt);
        // Not fatal, since data arrives through the callback. Only writes are lost: WriteItemValue
        // answers WriteItemNoSyncIO for this group.
        if (!descr.SyncIO)
            ShowInterfaceError(QStringLiteral("IOPCSyncIO"));
        if (Failed(AddGroupItems(descr, group, log, &counter))) {
            Append(log, QStringLiteral("          Теги группы не добавлены"));
            continue;
        }
        descr.ConnectionPoints = Query<IConnectionPointContainer>(descr.ItemMgt);
        if (!descr.ConnectionPoints) {
            ShowInterfaceError(QStringLiteral("IConnectionPointContainer"));
            endStartEarly(gi);
            return;
        }
        // Created only now because it needs the process types that ReadItemProperties filled in.
        // It is handed the address of the store's group, which is why teardown detaches it before
        // anything else.
        descr.Callback = std::make_shared<TOPCDataCallback>(&group, descr.ProcessTypes);
        descr.Cookie = 0;
        // Without the subscription no data comes in, so the passports are marked, but the group
        // stays Connected: its items exist, writes still work and StopMonitoring will remove it.
        if (Failed(GroupAdvise(descr.ItemMgt, descr.Callback, &descr.Cookie,
                               &descr.ConnectionPoint))) {
            Append(log, QStringLiteral("         IConnectionPointContainer не установлен "));
            markNoConnection(group);
        }
    }
    Append(log, QString());
    Append(log, QStringLiteral("    Всего добавлено паспортов: ") + QString::number(counter));
}

// Undoes the start group by group: detach, unadvise, remove the OPC group, then drop the
// interfaces. The server must still be in m_servers at that point, so the connections are cleared
// last. A failed removal is logged and doesn't stop the rest.
void TOPCClient::StopMonitoring(QStringList *log)
{
    for (int gi = 0; gi < m_store.ConnectInfoCount(); ++gi) {
        TConnectInfo *group = m_store.GetConnectInfo(gi);
        if (!group || !group->Connected)
            continue;
        // The store's group list may have grown since the start, in which case the extra groups
        // have no descriptor.
        if (std::size_t(gi) < m_descr.size()) {
            TDescrGrp &descr = m_descr[std::size_t(gi)];
            // Detach first: a server that keeps sending must not reach the store.
            if (descr.Callback)
                descr.Callback->Detach();
            // Cookie is zeroed before Advise, so 0 here means there is no subscription to cancel.
            if (descr.ConnectionPoint && descr.Cookie)
                descr.ConnectionPoint->Unadvise(descr.Cookie);
            const auto server = connection(group->ServerIndex);
            if (!server || Failed(server->RemoveGroup(descr.ServerGroupHandle, false)))
                Append(log, QStringLiteral("         Ошибка удаления группы "));
            descr = TDescrGrp{};
        }
        group->GroupNo = 0;
        group->Connected = false;
    }
    // Catches callbacks the loop above passed over, such as those of groups whose Connected flag
    // was cleared or that have left the store.
    for (auto &d : m_descr)
        if (d.Callback)
            d.Callback->Detach();
    m_descr.clear();
    m_servers.clear();
    m_monitoring = false;
    // Lost-connection handlers from the run just ended now hold an old number and are ignored.
    ++m_generation;
}

// Writes synchronously, so the caller waits for the server. serverHandle is the one AddGroupItems
// stored in the passport. An index out of range, a stopped client and a group without SyncIO all
// give WriteItemNoSyncIO.
int TOPCClient::WriteItemValue(int groupIndex, const OpcVariant &value, OPCHANDLE serverHandle,
                               int timeoutMs)
{
    if (groupIndex < 0 || std::size_t(groupIndex) >= m_descr.size() ||
        !m_descr[std::size_t(groupIndex)].SyncIO)
        return WriteItemNoSyncIO;
    if (const TConnectInfo *g = m_store.GetConnectInfo(groupIndex)) {
        const auto server = connection(g->ServerIndex);
        // Set on each write because the link keeps its last value. With a control time-out of
        // 2000, a write given 500 waits at most 500 ms, and the next one given 0 puts 2000 back.
        applyTimeout(server, timeoutMs > 0 ? timeoutMs : m_controlTimeOutMs);
    }
    QList<HRESULT> errors;
    const HRESULT hr =
        m_descr[std::size_t(groupIndex)].SyncIO->Write({serverHandle}, {value}, &errors);
    return WriteResultCode(hr, errors);
}

// Prefers the type ReadItemProperties settled on over the configured one. Before a start there are
// no descriptors, so the configured type is returned; an analog index out of range gives
// ProcessTypeNone.
std::uint8_t TOPCClient::EffectiveProcessType(int groupIndex, int analogIndex) const
{
    const TConnectInfo *g = m_store.GetConnectInfo(groupIndex);
    if (!g || analogIndex < 0 || std::size_t(analogIndex) >= g->AnalogPassportsList.size())
        return ProcessTypeNone;
    const std::uint8_t configured = g->AnalogPassportsList[std::size_t(analogIndex)]->ProcessType;
    if (std::size_t(groupIndex) >= m_descr.size())
        return configured;
    const auto &types = m_descr[std::size_t(groupIndex)].ProcessTypes;
    // The lists may have been edited since monitoring started.
    if (types.size() != g->AnalogPassportsList.size())
        return configured;
    return types[std::size_t(analogIndex)];
}

TOPCClient &OPCClient()
{
    // Built on the first call and bound to the program's store; the free functions below all go
    // through this one object.
    static TOPCClient client(PasspStore());
    return client;
}

void StartMonitoring(QStringList *log)
{
    OPCClient().StartMonitoring(log);
}

void StopMonitoring(QStringList *log)
{
    OPCClient().StopMonitoring(log);
}

int WriteItemValue(int groupIndex, const OpcVariant &value, OPCHANDLE serverHandle)
{
    return OPCClient().WriteItemValue(groupIndex, value, serverHandle);
}

} // namespace scopix::opcclient
