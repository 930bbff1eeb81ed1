#pragma once

// Client end of one daemon connection: a Qt Remote Objects node over TCP and
// the channel replica. Synchronous calls wait at most the call time-out; a
// dead daemon makes them fail at once. Notifications are queued and handed
// out from the event loop, never while a synchronous call of any connection
// of this thread is waiting, so the receiver is not re-entered inside a call.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QUrl>

#include <functional>
#include <memory>

class QRemoteObjectNode;
class RemoteChannelReplica;

namespace scopix::opcda::remote {

enum class CallStatus { Ok, TimedOut, Lost };

class RemoteConnection : public QObject
{
    Q_OBJECT
public:
    RemoteConnection(const QUrl &url, int timeoutMs, QObject *parent = nullptr);
    ~RemoteConnection() override;

    // Connects and waits (at most the time-out) for the daemon's channel.
    bool open();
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
    void enterCall();
    void leaveCall();

    QUrl m_url;
    int m_timeoutMs;
    std::unique_ptr<QRemoteObjectNode> m_node;
    RemoteChannelReplica *m_replica = nullptr;
    std::function<void(const QByteArray &)> m_handler;
    QQueue<QByteArray> m_pending;
    int m_callDepth = 0;
    bool m_flushScheduled = false;
    bool m_lost = false;
    bool m_lostReported = false;
    bool m_wasValid = false;
};

} // namespace scopix::opcda::remote
