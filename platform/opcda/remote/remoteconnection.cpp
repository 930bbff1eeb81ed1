#include "remoteconnection.h"

#include "hello.h"
#include "rep_remotechannel_replica.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QRemoteObjectNode>
#include <QSslSocket>
#include <QTimer>

#include <utility>

namespace scopix::opcda::remote {

Q_LOGGING_CATEGORY(lcRemote, "scopix.opcda.remote")

namespace {
// Calls waiting on this thread, over all connections: a client is not
// re-entered by any of its daemons while it waits on one of them.
thread_local int t_callsWaiting = 0;
// Connections whose notifications were held back by such a call.
thread_local QList<QPointer<RemoteConnection>> t_held;
} // namespace

void RemoteConnection::enterCall()
{
    ++m_callDepth;
    ++t_callsWaiting;
}

void RemoteConnection::leaveCall()
{
    --m_callDepth;
    if (--t_callsWaiting > 0)
        return;
    const auto held = std::exchange(t_held, {});
    for (const QPointer<RemoteConnection> &c : held)
        if (c && !c->m_pending.isEmpty())
            c->scheduleFlush();
}

RemoteConnection::RemoteConnection(const QUrl &url, int timeoutMs, QObject *parent)
    : QObject(parent), m_url(url), m_timeoutMs(timeoutMs),
      m_node(std::make_unique<QRemoteObjectNode>())
{
}

RemoteConnection::~RemoteConnection()
{
    m_handler = nullptr;
    // Tearing down the node closes its socket, whose disconnect would report a
    // lost connection into members already gone: go quiet first, and drop the
    // node while the rest of this object still exists.
    m_wasValid = false;
    m_lost = true;
    delete m_replica;
    m_replica = nullptr;
    m_node.reset();
}

void RemoteConnection::setHeartbeatMs(int ms)
{
    m_node->setHeartbeatInterval(ms);
}

void RemoteConnection::setNotifyHandler(std::function<void(const QByteArray &)> handler)
{
    m_handler = std::move(handler);
}

bool RemoteConnection::open()
{
    if (m_replica)
        return !m_lost && m_replica->isReplicaValid();
    m_lost = true; // until the channel is there
    m_lostReported = true;
    m_refused = false;
    if (m_url.scheme() != QLatin1String("tcp") || m_url.host().isEmpty() || m_url.port() <= 0)
        return false;

    // Our own socket rather than connectToNode(): a refused connection then
    // fails at once instead of being retried until the time-out, and the
    // hello goes first.
    QElapsedTimer clock;
    clock.start();
    auto *socket = new QSslSocket(m_node.get());
    m_socket = socket;
    socket->connectToHost(m_url.host(), quint16(m_url.port()));
    if (!waitSocket(socket, clock,
                    [socket] { return socket->state() == QAbstractSocket::ConnectedState; }) ||
        !helloSocket(socket, clock)) {
        socket->abort();
        return false;
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_node->addClientSideConnection(socket);
    // What the daemon sent right after accepting is read once the node listens.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(socket, &QIODevice::readyRead, Qt::QueuedConnection);
    m_replica = m_node->acquire<RemoteChannelReplica>(QStringLiteral("ScopixOpcChannel"));
    if (!m_replica)
        return false;
    connect(m_replica, &RemoteChannelReplica::notify, this, &RemoteConnection::onNotify);
    connect(m_replica, &QRemoteObjectReplica::stateChanged, this,
            [this](QRemoteObjectReplica::State state, QRemoteObjectReplica::State) {
                onStateChanged(int(state));
            });
    connect(socket, &QTcpSocket::disconnected, this, [this] { onStateChanged(-1); });

    enterCall();
    const bool ok = m_replica->waitForSource(int(qMax<qint64>(1, m_timeoutMs - clock.elapsed())));
    leaveCall();
    if (!ok)
        return false;
    m_lost = false;
    m_lostReported = false;
    m_wasValid = true;
    if (!m_pending.isEmpty())
        scheduleFlush();
    return true;
}

QString RemoteConnection::peerText() const
{
    return QStringLiteral("%1:%2").arg(m_url.host()).arg(m_url.port());
}

bool RemoteConnection::helloSocket(QSslSocket *socket, const QElapsedTimer &clock)
{
    if (!m_security.certificate.isNull()) {
        const QSslCertificate pinned = m_security.certificate;
        // The certificate is pinned: the daemon must present exactly the one
        // the registration names, whatever name or issuer it carries.
        connect(socket, &QSslSocket::sslErrors, socket, [socket, pinned](const QList<QSslError> &) {
            if (socket->peerCertificate() == pinned)
                socket->ignoreSslErrors();
        });
        socket->startClientEncryption();
        if (!waitSocket(socket, clock, [socket] { return socket->isEncrypted(); })) {
            m_refused = true;
            qCWarning(lcRemote).noquote()
                << "OPC daemon" << peerText() << "refused: no TLS with the registered certificate";
            return false;
        }
    }
    if (!waitSocket(socket, clock,
                    [socket] { return socket->bytesAvailable() >= hello::kChallengeBytes; }))
        return false;
    bool keyRequired = false;
    QByteArray nonce;
    if (!hello::ParseChallenge(socket->read(hello::kChallengeBytes), &keyRequired, &nonce)) {
        qCWarning(lcRemote).noquote() << "OPC daemon" << peerText() << "sent no daemon hello";
        return false;
    }
    socket->write(hello::Response(nonce, m_security.accessKey));
    if (!waitSocket(socket, clock, [socket] { return socket->bytesAvailable() >= 1; }))
        return false;
    char verdict = 0;
    socket->getChar(&verdict);
    if (verdict == hello::kAccepted)
        return true;
    m_refused = true;
    qCWarning(lcRemote).noquote() << "OPC daemon" << peerText() << "refused the connection"
                                  << (keyRequired && m_security.accessKey.isEmpty()
                                          ? "- it asks for an access key and none is registered"
                                          : "- access key not accepted");
    return false;
}

bool RemoteConnection::waitSocket(QSslSocket *socket, const QElapsedTimer &clock,
                                  const std::function<bool()> &done)
{
    while (!done()) {
        const qint64 left = m_timeoutMs - clock.elapsed();
        if (left <= 0 || socket->state() == QAbstractSocket::UnconnectedState)
            return false;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
        connect(socket, &QSslSocket::encrypted, &loop, &QEventLoop::quit);
        connect(socket, &QIODevice::readyRead, &loop, &QEventLoop::quit);
        connect(socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
        connect(socket, &QAbstractSocket::disconnected, &loop, &QEventLoop::quit);
        timer.start(int(left));
        enterCall();
        // A synchronous call: the operator's clicks wait until it is over.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        leaveCall();
    }
    return true;
}

void RemoteConnection::fault(const QString &why)
{
    if (m_lost)
        return;
    qCWarning(lcRemote).noquote() << "OPC daemon" << peerText() << why << "- connection dropped";
    markLost();
    if (m_socket)
        QMetaObject::invokeMethod(m_socket, &QAbstractSocket::abort, Qt::QueuedConnection);
}

CallStatus RemoteConnection::call(const QByteArray &request, QByteArray *reply)
{
    if (m_lost || !m_replica || m_replica->state() != QRemoteObjectReplica::Valid) {
        markLost();
        return CallStatus::Lost;
    }
    enterCall();
    QRemoteObjectPendingReply<QByteArray> pending = m_replica->call(request);
    bool finished = pending.isFinished();
    if (!finished) {
        // Own loop instead of waitForFinished(): it also ends when the
        // connection drops, so a dying daemon fails the call at once.
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QRemoteObjectPendingCallWatcher watcher(pending);
        connect(&watcher, &QRemoteObjectPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &RemoteConnection::lostInternally, &loop, &QEventLoop::quit);
        timer.start(m_timeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        finished = pending.isFinished();
    }
    leaveCall();
    if (!m_pending.isEmpty())
        scheduleFlush();
    if (finished && pending.error() == QRemoteObjectPendingCall::NoError) {
        *reply = pending.returnValue();
        return CallStatus::Ok;
    }
    if (m_lost || m_replica->state() != QRemoteObjectReplica::Valid) {
        markLost();
        return CallStatus::Lost;
    }
    return CallStatus::TimedOut;
}

void RemoteConnection::onNotify(const QByteArray &payload)
{
    if (m_lost)
        return;
    m_pending.enqueue(payload);
    scheduleFlush();
}

void RemoteConnection::onStateChanged(int state)
{
    if (state == QRemoteObjectReplica::Valid)
        return;
    if (m_wasValid)
        markLost();
}

void RemoteConnection::markLost()
{
    if (!m_lost) {
        m_lost = true;
        m_pending.clear();
        emit lostInternally();
    }
    if (m_wasValid && !m_lostReported) {
        m_lostReported = true;
        QMetaObject::invokeMethod(this, &RemoteConnection::connectionLost, Qt::QueuedConnection);
    }
}

void RemoteConnection::scheduleFlush()
{
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    QMetaObject::invokeMethod(this, &RemoteConnection::flush, Qt::QueuedConnection);
}

void RemoteConnection::flush()
{
    m_flushScheduled = false;
    // Inside a waiting call (of any connection) the queue stays; the call
    // reschedules it when it ends.
    if (t_callsWaiting > 0) {
        if (!t_held.contains(this))
            t_held << this;
        return;
    }
    QPointer<RemoteConnection> self(this);
    while (self && !m_pending.isEmpty() && !m_lost) {
        if (t_callsWaiting > 0) { // the handler is inside a call of its own
            if (!t_held.contains(this))
                t_held << this;
            return;
        }
        const QByteArray payload = m_pending.dequeue();
        if (m_handler)
            m_handler(payload);
    }
}

} // namespace scopix::opcda::remote
