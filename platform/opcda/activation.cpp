/*
 * Creates OPC objects by class ID. An empty host is served in this process from the machine's
 * registration; a named host goes to the installed remote factory, or fails if there is none. Both
 * functions reset the caller's pointer first, so an early error return leaves it null.
 */
#include "activation.h"

#include "serverlist.h"
#include "serverregistry.h"
#include "simserver.h"

#include <QMutex>

namespace scopix::opcda {

namespace {
QMutex g_factoryMutex;
RemoteFactory g_remoteFactory;
} // namespace

void SetRemoteFactory(RemoteFactory factory)
{
    QMutexLocker lock(&g_factoryMutex);
    g_remoteFactory = std::move(factory);
}

HRESULT CreateLocalInstance(const ServerRegistry &registry, const CLSID &clsid,
                            std::shared_ptr<IUnknown> *object)
{
    object->reset();
    if (clsid == CLSID_OPCServerList) {
        if (!registry.hasServerList())
            return REGDB_E_CLASSNOTREG;
        *object = CreateServerListObject(registry);
        return S_OK;
    }
    const ServerRegistration *entry = registry.findClsid(clsid);
    if (!entry)
        return REGDB_E_CLASSNOTREG;
    if (entry->simulation.isEmpty())
        return CO_E_SERVER_EXEC_FAILURE;
    QString error;
    const HRESULT hr = CreateSimulationServer(entry->simulation, entry->progId, object, &error);
    // The caller gets one code for any creation failure; the reason goes to the warning alone.
    if (Failed(hr)) {
        qWarning("Simulation server %s not created: %s", qPrintable(entry->progId),
                 qPrintable(error));
        return CO_E_SERVER_EXEC_FAILURE;
    }
    return S_OK;
}

HRESULT CreateInstance(const CLSID &clsid, const QString &host, std::shared_ptr<IUnknown> *object)
{
    object->reset();
    if (host.isEmpty())
        return CreateLocalInstance(ServerRegistry::machine(), clsid, object);
    RemoteFactory factory;
    {
        // Copied so that the factory runs without the lock: a slow host does not block
        // SetRemoteFactory, and replacing the factory does not disturb a call under way.
        QMutexLocker lock(&g_factoryMutex);
        factory = g_remoteFactory;
    }
    if (!factory)
        return RPC_S_SERVER_UNAVAILABLE;
    return factory(host, clsid, object);
}

} // namespace scopix::opcda
