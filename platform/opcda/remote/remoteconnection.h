#pragma once

// Client end of one daemon connection: a Qt Remote Objects node over TCP and
// the channel replica. Synchronous calls wait at most the call time-out; a
// dead daemon makes them fail at once. Notifications are queued and handed
// out from the event loop, never while a synchronous call of any connection
// of this thread is waiting, so the receiver is not re-entered inside a call.

#include <QByteArray>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QSslCertificate>
#include <QUrl>

#include <functional>
#include <memory>

class QElapsedTimer;
class QRemoteObjectNode;
class QSslSocket;
class RemoteChannelReplica;

namespace scopix::opcda::remote {

// Where the client side logs refusals and protocol faults, with the peer.
Q_DECLARE_LOGGING_CATEGORY(lcRemote)

enum class CallStatus { Ok, TimedOut, Lost };

// What the client shows the daemon: the access key its hello answers with,
// and the daemon's certificate, which makes the connection TLS and must be
// the one the daemon presents.
struct ClientSecurity
{
    QByteArray accessKey;
    QSslCertificate certificate = QSslCertificate();
};

class RemoteConnection : public QObject
{
    Q_OBJECT
public:
    RemoteConnection(const QUrl &url, int timeoutMs, QObject *parent = nullptr);
    ~RemoteConnection() override;

    void setSecurity(const ClientSecurity &security) { m_security = security; }
    // Connects, says hello and waits (at most the time-out) for the daemon's
    // channel. isRefused() tells a refused hello from an unreachable daemon.
    bool open();
    bool isRefused() const { return m_refused; }
    // The daemon broke the protocol: logged, and the connection is lost.
    void fault(const QString &why);
    CallStatus call(const QByteArray &request, QByteArray *reply);

    bool isLost() const { return m_lost; }
    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // Off by default: a silent daemon then shows as timed-out calls. With an
    // interval, a daemon that stops answering is reported lost after it.
    void setHeartbeatMs(int ms);
    void setNotifyHandler(std::function<void(const QByteArray &)> handler);

signals:
    // Emitted once, from the event loop, when the daemon went away.
    void connectionLost();
    // Ends a waiting call; not for users.
    void lostInternally();

private:
    void onNotify(const QByteArray &payload);
    void onStateChanged(int state);
    void scheduleFlush();
    void flush();
    void markLost();
    bool helloSocket(QSslSocket *socket, const QElapsedTimer &clock);
    bool waitSocket(QSslSocket *socket, const QElapsedTimer &clock,
                    const std::function<bool()> &done);
    QString peerText() const;
    void enterCall();
    void leaveCall();

    QUrl m_url;
    int m_timeoutMs;
    std::unique_ptr<QRemoteObjectNode> m_node;
    RemoteChannelReplica *m_replica = nullptr;
    QPointer<QSslSocket> m_socket;
    ClientSecurity m_security;
    bool m_refused = false;
    std::function<void(const QByteArray &)> m_handler;
    QQueue<QByteArray> m_pending;
    int m_callDepth = 0;
    bool m_flushScheduled = false;
    bool m_lost = false;
    bool m_lostReported = false;
    bool m_wasValid = false;
};

} // namespace scopix::opcda::remote
