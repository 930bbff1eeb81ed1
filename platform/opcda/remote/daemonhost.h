#pragma once

// Daemon end: a TCP listener that gives every accepted connection its own
// thread, its own Qt Remote Objects host and its own channel handler. A call
// that blocks (a hanging write) stalls only its own connection, and closing a
// connection frees everything its client created. Each connection first goes
// through the hello (hello.h), over TLS when a certificate is set; a peer
// that does not finish it within the time-out, or holds too many connections,
// is closed before anything is served.

#include "wire.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QThread>

#include <functional>
#include <memory>

namespace scopix::opcda::remote {

// One per connection, living in that connection's thread.
class ChannelHandler
{
public:
    virtual ~ChannelHandler() = default;
    virtual QByteArray handle(const QByteArray &request) = 0;
    // Set by the host before the first request: sends a notification, and
    // drops the connection (for a client that breaks the protocol).
    std::function<void(const QByteArray &)> notify;
    std::function<void()> drop;
};

using ChannelHandlerFactory = std::function<std::unique_ptr<ChannelHandler>()>;

struct DaemonSecurity
{
    QByteArray accessKey;        // empty: the hello asks for none
    QSslCertificate certificate; // null: plain TCP
    QSslKey privateKey;
    bool tls() const { return !certificate.isNull(); }
};

class DaemonHost : public QTcpServer
{
    Q_OBJECT
public:
    DaemonHost(ChannelHandlerFactory factory, const WireLimits &limits, QObject *parent = nullptr);
    ~DaemonHost() override;

    // Before start(); connections accepted later use it.
    void setSecurity(const DaemonSecurity &security) { m_security = security; }
    bool start(const QHostAddress &address, quint16 port);
    int connectionCount() const { return m_connections.loadRelaxed(); }

    struct PeerBook;

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    ChannelHandlerFactory m_factory;
    WireLimits m_limits;
    DaemonSecurity m_security;
    QAtomicInt m_connections;
    std::shared_ptr<PeerBook> m_peers;
    QList<QPointer<QThread>> m_threads;
};

} // namespace scopix::opcda::remote
