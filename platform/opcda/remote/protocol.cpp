/*
 * Turns variant values and data notifications into wire bytes and back. The VARTYPE tag is written
 * first and alone decides what follows, so WriteValue, ValueBytes and ReadValue must sort the
 * types in the same way. Notifications go out whole or split into frames that respect the reader's
 * limits, and each frame repeats the full header, so DecodeNotification reads it with no memory of
 * the one before.
 */
#include "protocol.h"

namespace scopix::opcda::remote {

namespace {
// VARTYPEs that carry a value on the wire; any other travels as its tag alone.
enum : quint16 {
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23
};
bool IsSigned(quint16 vt)
{
    return vt == VT_I1 || vt == VT_I2 || vt == VT_I4 || vt == VT_I8 || vt == VT_INT ||
           vt == VT_ERROR;
}
bool IsUnsigned(quint16 vt)
{
    return vt == VT_UI1 || vt == VT_UI2 || vt == VT_UI4 || vt == VT_UI8 || vt == VT_UINT;
}
} // namespace

// Integers are widened to 8 bytes and reals to double whatever their own width, so a VT_UI1 costs
// as much as a VT_UI8. The tag keeps the original type for the reader.
void WriteValue(WireWriter &w, const WireValue &v)
{
    const quint16 vt = v.vt;
    if (IsSigned(vt))
        w.u16(vt).i64(v.value.toLongLong());
    else if (IsUnsigned(vt))
        w.u16(vt).u64(v.value.toULongLong());
    else if (vt == VT_R4 || vt == VT_R8 || vt == VT_DATE)
        w.u16(vt).f64(v.value.toDouble());
    else if (vt == VT_BOOL)
        w.u16(vt).boolean(v.value.toBool());
    else if (vt == VT_BSTR)
        w.u16(vt).str(v.value.toString());
    else
        w.u16(vt);
}

qint64 ValueBytes(const WireValue &v)
{
    const quint16 vt = v.vt;
    if (IsSigned(vt) || IsUnsigned(vt) || vt == VT_R4 || vt == VT_R8 || vt == VT_DATE)
        return 2 + 8;
    if (vt == VT_BOOL)
        return 2 + 1;
    // Tag, 4 bytes of length, then 2 bytes per UTF-16 unit: "abc" takes 2 + 4 + 6 = 12.
    if (vt == VT_BSTR)
        return 2 + 4 + 2 * qint64(v.value.toString().size());
    return 2;
}

WireValue ReadValue(WireReader &r)
{
    WireValue v;
    v.vt = r.u16();
    if (IsSigned(v.vt))
        v.value = r.i64();
    else if (IsUnsigned(v.vt))
        v.value = r.u64();
    else if (v.vt == VT_R4 || v.vt == VT_R8 || v.vt == VT_DATE)
        v.value = r.f64();
    else if (v.vt == VT_BOOL)
        v.value = r.boolean();
    else if (v.vt == VT_BSTR)
        v.value = r.str();
    return v;
}

namespace {
// The kind, then seven 4-byte fields, the last being the item count: 30 bytes. It must follow the
// header that EncodeItems writes.
constexpr qint64 kNotificationHeaderBytes = 2 + 4 * 7;

// maxChars cuts text values to what the reader takes (0: no cut).
QByteArray EncodeItems(const DataNotification &n, qsizetype from, qsizetype to, quint32 maxChars)
{
    WireWriter w;
    // A numeric item's size: texts grow it further.
    w.reserve(kNotificationHeaderBytes + (to - from) * (4 + 2 + 8 + 2 + 8 + 4));
    w.u16(quint16(n.kind)).u32(n.serverId).u32(n.serverGroup).u32(n.groupClientHandle);
    w.u32(n.transactionId);
    w.i32(n.masterQuality).i32(n.masterError).u32(quint32(to - from));
    for (qsizetype i = from; i < to; ++i) {
        const ItemState &s = n.items[i];
        w.u32(s.clientHandle);
        if (maxChars > 0 && s.value.vt == VT_BSTR && s.value.value.toString().size() > maxChars)
            WriteValue(w, {s.value.vt, s.value.value.toString().left(qsizetype(maxChars))});
        else
            WriteValue(w, s.value);
        w.u16(s.quality).u64(s.timestamp).i32(s.error);
    }
    return w.take();
}

// Bytes one item takes on the wire, its text cut to what a reader takes.
qint64 ItemBytes(const ItemState &s, const WireLimits &limits)
{
    // The 10 bytes of a number also stand for booleans and bare tags, which take less, so the
    // estimate errs on the large side.
    qint64 value = 2 + 8;
    if (s.value.vt == VT_BSTR)
        value = 2 + 4 + 2 * qMin<qint64>(s.value.value.toString().size(), limits.maxStringChars);
    return 4 + value + 2 + 8 + 4;
}
} // namespace

QByteArray EncodeNotification(const DataNotification &n)
{
    return EncodeItems(n, 0, n.items.size(), 0);
}

QList<QByteArray> EncodeNotificationFrames(const DataNotification &n, const WireLimits &limits)
{
    const qint64 budget = qint64(limits.maxFrameBytes) - kNotificationHeaderBytes;
    // At least one item per frame: with a limit of 0 the outer loop would never move on.
    const qsizetype maxItems = qsizetype(qMax<quint32>(1, limits.maxItemsPerCall));
    QList<QByteArray> frames;
    qsizetype from = 0;
    // The isEmpty test lets a notification without items, such as a cancel, still go out as one
    // frame.
    while (from < n.items.size() || frames.isEmpty()) {
        qsizetype to = from;
        qint64 bytes = 0;
        while (to < n.items.size() && to - from < maxItems) {
            const qint64 b = ItemBytes(n.items[to], limits);
            // The first item of a frame is taken even when it is over the budget by itself, so
            // each round makes progress. With a budget of 70 and numeric items of 28 bytes, two
            // fit (56) and the third (84) opens the next frame.
            if (to > from && bytes + b > budget)
                break;
            bytes += b;
            ++to;
        }
        frames << EncodeItems(n, from, to, limits.maxStringChars);
        from = to;
    }
    return frames;
}

bool DecodeNotification(const QByteArray &data, const WireLimits &limits, DataNotification *out)
{
    WireReader r(data, limits);
    const quint16 kind = r.u16();
    if (kind < quint16(NotifyKind::DataChange) || kind > quint16(NotifyKind::CancelComplete))
        return false;
    out->kind = NotifyKind(kind);
    out->serverId = r.u32();
    out->serverGroup = r.u32();
    out->groupClientHandle = r.u32();
    out->transactionId = r.u32();
    out->masterQuality = r.i32();
    out->masterError = r.i32();
    // 20 bytes is the smallest item: handle 4, bare tag 2, quality 2, timestamp 8, error 4.
    const quint32 n = r.count(limits.maxItemsPerCall, 20);
    out->items.clear();
    out->items.reserve(n);
    for (quint32 i = 0; i < n && r.ok(); ++i) {
        ItemState s;
        s.clientHandle = r.u32();
        s.value = ReadValue(r);
        s.quality = r.u16();
        s.timestamp = r.u64();
        s.error = r.i32();
        out->items << s;
    }
    // Bytes left over make the notification invalid too. On false, *out may already be partly
    // filled and must not be used.
    return r.atEnd();
}

} // namespace scopix::opcda::remote
