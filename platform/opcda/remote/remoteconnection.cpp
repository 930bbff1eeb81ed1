#include "remoteconnection.h"

#include "rep_remotechannel_replica.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QRemoteObjectNode>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace scopix::opcda::remote {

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
    if (m_url.scheme() != QLatin1String("tcp") || m_url.host().isEmpty() || m_url.port() <= 0)
        return false;

    // Our own socket rather than connectToNode(): a refused connection then
    // fails at once instead of being retried until the time-out.
    QElapsedTimer clock;
    clock.start();
    auto *socket = new QTcpSocket(m_node.get());
    {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
        connect(socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
        socket->connectToHost(m_url.host(), quint16(m_url.port()));
        timer.start(m_timeoutMs);
        enterCall();
        // A synchronous call: the operator's clicks wait until it is over.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        leaveCall();
    }
    if (socket->state() != QAbstractSocket::ConnectedState) {
        socket->abort();
        return false;
    }
    m_node->addClientSideConnection(socket);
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
