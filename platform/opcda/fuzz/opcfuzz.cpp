/*
 * Creates each registered server that has a simulation config and takes it through one client
 * session. The flat browse supplies the item IDs, which feed the property reads and the added
 * items; the server handles that come back from AddItems then feed the write. A missing interface
 * or a failed step skips what depends on it, and the other servers are still driven.
 */
#include "opcfuzz.h"

#include "calllog.h"
#include "opcinterfaces.h"
#include "simserver.h"

namespace scopix::opcda::fuzz {

namespace {

// Items driven per server: far more than the demo has, few enough to stay fast.
constexpr int MaxItems = 500;

// Gives at most 500 IDs, or none when the server offers no browsing.
QStringList BrowseFlat(const std::shared_ptr<IUnknown> &server)
{
    QStringList ids;
    const auto browse = Query<IOPCBrowseServerAddressSpace>(server);
    if (!browse)
        return ids;
    OPCNAMESPACETYPE organization{};
    (void)browse->QueryOrganization(&organization);
    std::unique_ptr<IEnumString> names;
    if (browse->BrowseOPCItemIDs(OPC_FLAT, QString(), VT_EMPTY, 0, &names) < 0 || !names)
        return ids;
    // A last short batch comes with S_FALSE, which ends the loop before it is added; the line
    // after the loop adds it. With 250 items, two batches of 100 are added inside and the last 50
    // after.
    QStringList batch;
    while (ids.size() < MaxItems && names->Next(100, &batch) == S_OK && !batch.isEmpty()) {
        ids << batch;
        batch.clear();
    }
    ids << batch;
    return ids.mid(0, MaxItems);
}

void DriveServer(const std::shared_ptr<IUnknown> &server)
{
    const QStringList ids = BrowseFlat(server);
    if (const auto props = Query<IOPCItemProperties>(server)) {
        for (const QString &id : ids) {
            QList<OpcVariant> data;
            QList<HRESULT> errors;
            (void)props->GetItemProperties(id, {1, 2, 3, 4, 5, 6, 100, 101, 102, 103}, &data,
                                           &errors);
        }
    }
    const auto opc = Query<IOPCServer>(server);
    if (!opc)
        return;
    OPCSERVERSTATUS status;
    (void)opc->GetStatus(&status);
    OPCHANDLE group = 0;
    DWORD rate = 0;
    std::shared_ptr<IUnknown> unknown;
    // Success codes are not negative, so a group granted another rate (OPC_S_UNSUPPORTEDRATE)
    // still goes on.
    if (opc->AddGroup(QStringLiteral("fuzz"), true, 500, 1, nullptr, nullptr, 0, &group, &rate,
                      IID_IOPCItemMgt, &unknown) < 0)
        return;
    if (const auto items = Query<IOPCItemMgt>(unknown)) {
        QList<OPCITEMDEF> defs;
        for (const QString &id : ids) {
            OPCITEMDEF d;
            d.szItemID = id;
            d.hClient = OPCHANDLE(defs.size() + 1);
            defs << d;
        }
        QList<OPCITEMRESULT> results;
        QList<HRESULT> errors;
        (void)items->AddItems(defs, &results, &errors);
        QList<OPCHANDLE> handles;
        // Refused items are left out, as they have no handle to write to. The double bound keeps
        // the index valid if the two lists differ in length.
        for (qsizetype i = 0; i < results.size() && i < errors.size(); ++i)
            if (errors[i] >= 0)
                handles << results[i].hServer;
        if (const auto io = Query<IOPCSyncIO>(unknown)) {
            // A value far outside most item types: each conversion must refuse it cleanly.
            const QList<OpcVariant> values(handles.size(), OpcVariant::fromR8(1e300));
            QList<HRESULT> writeErrors;
            (void)io->Write(handles, values, &writeErrors);
        }
    }
    (void)opc->RemoveGroup(group, true);
}

} // namespace

void DriveServers(const ServerRegistry &registry)
{
    for (const ServerRegistration &r : registry.servers()) {
        if (r.simulation.isEmpty())
            continue;
        std::shared_ptr<IUnknown> server;
        if (CreateSimulationServer(r.simulation, r.progId, &server) >= 0)
            DriveServer(server);
    }
    // Emptied once all servers are done, so calls do not pile up from one input to the next.
    CallLog::clear();
}

} // namespace scopix::opcda::fuzz
