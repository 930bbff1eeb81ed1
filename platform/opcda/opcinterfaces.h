#pragma once

// Client-side view of an OPC DA 2.0 server and of the machine's server list,
// shaped like the custom interfaces the program calls. Objects are held by
// std::shared_ptr; an object offers an interface when QueryInterface answers
// it, and a server may leave any of them out.
//
// Rules every implementation keeps (the simulation server and the remote
// proxy alike):
// - Array arguments and results are parallel lists; a per-item result list
//   has one entry per item given.
// - Callbacks reach IOPCDataCallback on the thread that advised it, through
//   its event loop, never from inside a synchronous call of the client.
// - After RemoveGroup or Unadvise no further callback is delivered; the
//   group's interfaces stay valid objects whose calls then fail.

#include "opctypes.h"

#include <QStringList>

#include <memory>

namespace scopix::opcda {

class IUnknown
{
public:
    virtual ~IUnknown() = default;
    // The interface with this IID, or nullptr when the object does not offer it.
    virtual std::shared_ptr<IUnknown> QueryInterface(const IID &iid) = 0;
};

// Typed query: Query<IOPCItemMgt>(group).
template <class T> std::shared_ptr<T> Query(const std::shared_ptr<IUnknown> &object)
{
    if (!object)
        return {};
    return std::dynamic_pointer_cast<T>(object->QueryInterface(T::iid()));
}

template <class T, class U> std::shared_ptr<T> Query(const std::shared_ptr<U> &object)
{
    return Query<T>(std::static_pointer_cast<IUnknown>(object));
}

// Enumerators hand out their elements in batches: Next gives up to count
// elements and returns S_OK when it gave all asked for, S_FALSE when fewer.
class IEnumString
{
public:
    virtual ~IEnumString() = default;
    virtual HRESULT Next(DWORD count, QStringList *out) = 0;
    virtual HRESULT Reset() = 0;
};

class IEnumGUID
{
public:
    virtual ~IEnumGUID() = default;
    virtual HRESULT Next(DWORD count, QList<QUuid> *out) = 0;
    virtual HRESULT Reset() = 0;
};

class IOPCServer : public virtual IUnknown
{
public:
    static IID iid() { return IID_IOPCServer; }
    // Creates a group; *unknown receives the group's interface riid (nullptr
    // when the group does not offer it). A requested rate the server cannot
    // serve gives OPC_S_UNSUPPORTEDRATE and the granted rate.
    virtual HRESULT AddGroup(const QString &name, bool active, DWORD requestedUpdateRate,
                             OPCHANDLE clientGroup, const std::int32_t *timeBias,
                             const float *percentDeadband, DWORD lcid, OPCHANDLE *serverGroup,
                             DWORD *revisedUpdateRate, const IID &riid,
                             std::shared_ptr<IUnknown> *unknown) = 0;
    virtual HRESULT GetStatus(OPCSERVERSTATUS *status) = 0;
    virtual HRESULT RemoveGroup(OPCHANDLE serverGroup, bool force) = 0;
};

class IOPCItemMgt : public virtual IUnknown
{
public:
    static IID iid() { return IID_IOPCItemMgt; }
    // S_OK when every item was added, S_FALSE when some were refused (their
    // errors tell why).
    virtual HRESULT AddItems(const QList<OPCITEMDEF> &items, QList<OPCITEMRESULT> *results,
                             QList<HRESULT> *errors) = 0;
};

class IOPCSyncIO : public virtual IUnknown
{
public:
    static IID iid() { return IID_IOPCSyncIO; }
    // S_OK when every value was written, S_FALSE with per-item errors otherwise.
    virtual HRESULT Write(const QList<OPCHANDLE> &serverHandles, const QList<OpcVariant> &values,
                          QList<HRESULT> *errors) = 0;
};

class IOPCItemProperties : public virtual IUnknown
{
public:
    static IID iid() { return IID_IOPCItemProperties; }
    // One value and error per property; OPC_E_INVALID_PID for a property the
    // item does not have, OPC_E_UNKNOWNITEMID (as the call result) for an
    // unknown item.
    virtual HRESULT GetItemProperties(const QString &itemId, const QList<DWORD> &propertyIds,
                                      QList<OpcVariant> *data, QList<HRESULT> *errors) = 0;
};

class IOPCBrowseServerAddressSpace : public virtual IUnknown
{
public:
    static IID iid() { return IID_IOPCBrowseServerAddressSpace; }
    virtual HRESULT QueryOrganization(OPCNAMESPACETYPE *organization) = 0;
    // Up (at the root: E_FAIL), down into a branch of the current position,
    // or to a fully qualified branch ("" is the root).
    virtual HRESULT ChangeBrowsePosition(OPCBROWSEDIRECTION direction, const QString &name) = 0;
    // Names at the current position (branches, leaves) or all item IDs (flat)
    // matching the filter ("*" and "?" wildcards, "" as "*"); S_FALSE with an
    // empty enumerator when none match.
    virtual HRESULT BrowseOPCItemIDs(OPCBROWSETYPE browseType, const QString &filter,
                                     VARTYPE dataTypeFilter, DWORD accessRightsFilter,
                                     std::unique_ptr<IEnumString> *names) = 0;
    // The fully qualified item ID of a name at the current position.
    virtual HRESULT GetItemID(const QString &itemDataId, QString *itemId) = 0;
};

class IOPCDataCallback : public virtual IUnknown
{
public:
    static IID iid() { return IID_IOPCDataCallback; }
    std::shared_ptr<IUnknown> QueryInterface(const IID &) override { return {}; }

    virtual HRESULT OnDataChange(DWORD transactionId, OPCHANDLE clientGroup, HRESULT masterQuality,
                                 HRESULT masterError, const QList<OPCHANDLE> &clientItems,
                                 const QList<OpcVariant> &values,
                                 const QList<OPCQUALITY> &qualities,
                                 const QList<FILETIME> &timestamps,
                                 const QList<HRESULT> &errors) = 0;
    virtual HRESULT
    OnReadComplete(DWORD transactionId, OPCHANDLE clientGroup, HRESULT masterQuality,
                   HRESULT masterError, const QList<OPCHANDLE> &clientItems,
                   const QList<OpcVariant> &values, const QList<OPCQUALITY> &qualities,
                   const QList<FILETIME> &timestamps, const QList<HRESULT> &errors) = 0;
    virtual HRESULT OnWriteComplete(DWORD transactionId, OPCHANDLE clientGroup, HRESULT masterError,
                                    const QList<OPCHANDLE> &clientItems,
                                    const QList<HRESULT> &errors) = 0;
    virtual HRESULT OnCancelComplete(DWORD transactionId, OPCHANDLE clientGroup) = 0;
};

// For fakes and benchmarks that take only some of the callbacks: the rest
// are answered S_OK and dropped.
class NullDataCallback : public IOPCDataCallback
{
public:
    HRESULT OnDataChange(DWORD, OPCHANDLE, HRESULT, HRESULT, const QList<OPCHANDLE> &,
                         const QList<OpcVariant> &, const QList<OPCQUALITY> &,
                         const QList<FILETIME> &, const QList<HRESULT> &) override
    {
        return S_OK;
    }
    HRESULT OnReadComplete(DWORD, OPCHANDLE, HRESULT, HRESULT, const QList<OPCHANDLE> &,
                           const QList<OpcVariant> &, const QList<OPCQUALITY> &,
                           const QList<FILETIME> &, const QList<HRESULT> &) override
    {
        return S_OK;
    }
    HRESULT OnWriteComplete(DWORD, OPCHANDLE, HRESULT, const QList<OPCHANDLE> &,
                            const QList<HRESULT> &) override
    {
        return S_OK;
    }
    HRESULT OnCancelComplete(DWORD, OPCHANDLE) override { return S_OK; }
};

class IConnectionPoint : public virtual IUnknown
{
public:
    static IID iid() { return IID_IConnectionPoint; }
    // The connection point keeps the callback until Unadvise or the end of
    // its group.
    virtual HRESULT Advise(const std::shared_ptr<IOPCDataCallback> &sink, DWORD *cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
};

class IConnectionPointContainer : public virtual IUnknown
{
public:
    static IID iid() { return IID_IConnectionPointContainer; }
    // CONNECT_E_NOCONNECTION for an interface without a connection point.
    virtual HRESULT FindConnectionPoint(const IID &iid,
                                        std::shared_ptr<IConnectionPoint> *point) = 0;
};

class IOPCServerList : public virtual IUnknown
{
public:
    static IID iid() { return IID_IOPCServerList; }
    virtual HRESULT EnumClassesOfCategories(const QList<CATID> &implemented,
                                            const QList<CATID> &required,
                                            std::unique_ptr<IEnumGUID> *classes) = 0;
    virtual HRESULT GetClassDetails(const CLSID &clsid, QString *progId, QString *userType) = 0;
    virtual HRESULT CLSIDFromProgID(const QString &progId, CLSID *clsid) = 0;
};

class IOPCServerList2 : public virtual IUnknown
{
public:
    static IID iid() { return IID_IOPCServerList2; }
    virtual HRESULT EnumClassesOfCategories(const QList<CATID> &implemented,
                                            const QList<CATID> &required,
                                            std::unique_ptr<IEnumGUID> *classes) = 0;
    virtual HRESULT GetClassDetails(const CLSID &clsid, QString *progId, QString *userType,
                                    QString *versionIndependentProgId) = 0;
    virtual HRESULT CLSIDFromProgID(const QString &progId, CLSID *clsid) = 0;
};

} // namespace scopix::opcda
