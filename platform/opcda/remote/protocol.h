#pragma once

// The calls that travel to the daemon, shaped after the server interfaces the
// client proxy forwards. A request is: op (u16), server id (u32), arguments.
// A reply is: result code (i32), then the outputs of that op. Notifications
// are: kind (u16), server id (u32), server group (u32), group client handle
// (u32), items.

#include "wire.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>

namespace scopix::opcda::remote {

using HRESULT32 = qint32;

// Result codes the transport itself produces, by their published values.
namespace hr {
inline constexpr HRESULT32 S_OK_ = 0;
inline constexpr HRESULT32 S_FALSE_ = 1;
inline constexpr HRESULT32 E_FAIL_ = qint32(0x80004005u);
inline constexpr HRESULT32 E_INVALIDARG_ = qint32(0x80070057u);
inline constexpr HRESULT32 E_OUTOFMEMORY_ = qint32(0x8007000Eu);
inline constexpr HRESULT32 E_ACCESSDENIED_ = qint32(0x80070005u);
inline constexpr HRESULT32 E_NOINTERFACE_ = qint32(0x80004002u);
inline constexpr HRESULT32 E_NOTIMPL_ = qint32(0x80004001u);
inline constexpr HRESULT32 RPC_E_DISCONNECTED_ = qint32(0x80010108u);
inline constexpr HRESULT32 RPC_E_TIMEOUT_ = qint32(0x8001011Fu);
inline constexpr HRESULT32 RPC_S_SERVER_UNAVAILABLE_ = qint32(0x800706BAu);
} // namespace hr

enum class Op : quint16 {
    CreateServer = 1, // clsid -> server id, offered interfaces
    ReleaseServer,
    GetStatus,
    AddGroup,
    RemoveGroup,
    AddItems,
    Write,
    GetItemProperties,
    QueryOrganization,
    ChangeBrowsePosition,
    BrowseItemIds,
    GetItemId,
    Advise,
    Unadvise,
    EnumClasses,
    GetClassDetails,
    CLSIDFromProgID,
};

// Most names or classes one browse or class-list reply carries.
inline constexpr quint32 kMaxNamesPerReply = 10000;
inline constexpr quint32 kMaxCategoriesPerCall = 16;

enum class NotifyKind : quint16 { DataChange = 1, ReadComplete, WriteComplete, CancelComplete };

// A variant value: the VARTYPE and the value in the nearest Qt type
// (integers as qint64/quint64, reals as double, BSTR as QString, BOOL as bool).
// Types without storage (VT_NULL, VT_CY, arrays, ...) travel as the tag alone.
struct WireValue
{
    quint16 vt = 0;
    QVariant value;
    bool operator==(const WireValue &) const = default;
};

void WriteValue(WireWriter &w, const WireValue &v);
WireValue ReadValue(WireReader &r);
// Bytes WriteValue gives for v.
qint64 ValueBytes(const WireValue &v);

struct ItemDef
{
    QString accessPath;
    QString itemId;
    bool active = true;
    quint32 clientHandle = 0;
    quint16 requestedType = 0;
};

struct ItemResult
{
    quint32 serverHandle = 0;
    quint16 canonicalType = 0;
    quint32 accessRights = 0;
};

struct ItemState
{
    quint32 clientHandle = 0;
    WireValue value;
    quint16 quality = 0;
    quint64 timestamp = 0; // FILETIME
    HRESULT32 error = 0;
};

struct DataNotification
{
    NotifyKind kind = NotifyKind::DataChange;
    quint32 serverId = 0;
    // The group the callback was advised on: client group handles need not
    // be unique among a server's groups.
    quint32 serverGroup = 0;
    quint32 groupClientHandle = 0;
    quint32 transactionId = 0;
    HRESULT32 masterQuality = 0;
    HRESULT32 masterError = 0;
    QList<ItemState> items;
};

QByteArray EncodeNotification(const DataNotification &n);
// The notification as frames of at most the limits' items and bytes, each a
// whole notification of the same group: a large group arrives in parts rather
// than as one frame the client must refuse.
QList<QByteArray> EncodeNotificationFrames(const DataNotification &n, const WireLimits &limits);
// A free function of the bytes alone, so that a fuzzer can drive it.
bool DecodeNotification(const QByteArray &data, const WireLimits &limits, DataNotification *out);

} // namespace scopix::opcda::remote
