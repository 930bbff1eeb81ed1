#pragma once

// Encoding of the requests, replies and notifications that travel between the
// client proxy and the daemon. Every read is bounded: the daemon treats what it
// receives as untrusted, and the client treats a broken daemon the same way.

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <cstdint>

namespace scopix::opcda::remote {

// Hard limits on what one request may carry. Over-limit requests are refused
// with an error code, never truncated silently.
struct WireLimits
{
    quint32 maxFrameBytes = 4u * 1024 * 1024; // one request or reply
    quint32 maxItemsPerCall = 10000;          // item definitions, handles, values
    quint32 maxStringChars = 4096;            // item IDs, names, values as text
    quint32 maxPropertiesPerCall = 64;
    quint32 maxServersPerConnection = 16;
    quint32 maxGroupsPerServer = 1024;
    quint32 maxConnections = 64;
    // One address may hold only a few, so that idle peers cannot lock out the rest.
    quint32 maxConnectionsPerPeer = 8;
    // A connection that has not finished its hello by then is closed.
    int helloTimeoutMs = 5000;
    // Items one connection may hold over all its groups; the rest are refused
    // per item as out of resources.
    quint32 maxItemsPerConnection = 1000000;
    // Unsent notifications a connection may hold; past it the connection's
    // thread waits for the client to take them, so a fast server cannot
    // outrun a slower reader, and a client that takes nothing for
    // maxSendStallMs is dropped.
    quint32 maxSendBacklogBytes = 8u * 1024 * 1024;
    int maxSendStallMs = 2000;
};

class WireWriter
{
public:
    WireWriter();
    WireWriter &u8(quint8 v);
    WireWriter &u16(quint16 v);
    WireWriter &u32(quint32 v);
    WireWriter &i32(qint32 v);
    WireWriter &u64(quint64 v);
    WireWriter &i64(qint64 v);
    WireWriter &f32(float v);
    WireWriter &f64(double v);
    WireWriter &boolean(bool v);
    WireWriter &str(const QString &v);
    WireWriter &bytes(const QByteArray &v);
    WireWriter &uuid(const QUuid &v);
    // Room for that many bytes in all, so that a large message grows once.
    void reserve(qsizetype bytes);
    QByteArray take();

private:
    char *grow(qsizetype n);
    template <typename T> WireWriter &put(T v);
    QByteArray m_data; // m_size bytes of it written
    qsizetype m_size = 0;
};

// Reads stop at the first fault (short data, over-limit count or length);
// after that every read gives a zero value and ok() stays false.
class WireReader
{
public:
    WireReader(const QByteArray &data, const WireLimits &limits);
    bool ok() const { return m_ok; }
    // True when everything was read and nothing is left over.
    bool atEnd() const;
    void fail() { m_ok = false; }
    const WireLimits &limits() const { return m_limits; }

    quint8 u8();
    quint16 u16();
    quint32 u32();
    qint32 i32();
    quint64 u64();
    qint64 i64();
    float f32();
    double f64();
    bool boolean();
    QString str();
    QByteArray bytes();
    QUuid uuid();
    // A count of elements that follow, each at least minElementBytes long;
    // fails when above max or when the data left cannot hold that many.
    quint32 count(quint32 max, quint32 minElementBytes = 1);

private:
    bool need(qint64 n);
    template <typename T> T take();
    const QByteArray &m_data;
    WireLimits m_limits;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

} // namespace scopix::opcda::remote
