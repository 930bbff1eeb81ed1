#include "daemonhost.h"

#include "rep_remotechannel_source.h"

#include <QPointer>
#include <QRemoteObjectHost>
#include <QTcpSocket>
#include <QThread>

#include <unistd.h>

namespace scopix::opcda::remote {

namespace {

class ChannelSource : public RemoteChannelSource
{
public:
    ChannelSource(std::unique_ptr<ChannelHandler> handler, std::function<void()> drop,
                  std::function<bool()> congested)
        : m_handler(std::move(handler))
    {
        m_handler->notify = [this, congested = std::move(congested)](const QByteArray &payload) {
            // A client that does not read would make the daemon buffer without
            // end; it loses its connection instead (and sees that).
            if (!congested())
                emit notify(payload);
        };
        m_handler->drop = std::move(drop);
    }
    ~ChannelSource() override { m_handler.reset(); }
    QByteArray call(QByteArray request) override { return m_handler->handle(request); }

private:
    std::unique_ptr<ChannelHandler> m_handler;
};

// Owns one connection; created in the listener's thread, then lives in its own.
class ConnectionWorker : public QObject
{
public:
    ConnectionWorker(qintptr fd, ChannelHandlerFactory factory, const WireLimits &limits,
                     QAtomicInt *counter)
        : m_fd(fd), m_factory(std::move(factory)), m_limits(limits), m_counter(counter)
    {
    }
    ~ConnectionWorker() override
    {
        // The source (and with it the handler and its servers) goes before the
        // host and the socket it talks through.
        delete m_source;
        delete m_host;
        delete m_socket;
        m_counter->fetchAndSubRelaxed(1);
    }

    void start()
    {
        m_socket = new QTcpSocket;
        if (!m_socket->setSocketDescriptor(m_fd)) {
            ::close(int(m_fd));
            finish();
            return;
        }
        // A frame larger than any allowed request can never complete; it
        // stalls this connection instead of growing the buffer without end.
        m_socket->setReadBufferSize(qint64(m_limits.maxFrameBytes) + 64 * 1024);
        connect(m_socket, &QTcpSocket::disconnected, this, &ConnectionWorker::finish);
        static QAtomicInt serial;
        m_host = new QRemoteObjectHost(
            QUrl(QStringLiteral("sxconn://%1").arg(serial.fetchAndAddRelaxed(1))), QUrl(),
            QRemoteObjectHost::AllowExternalRegistration);
        QPointer<QTcpSocket> socket = m_socket;
        const qint64 backlog = qint64(m_limits.maxSendBacklogBytes);
        m_source = new ChannelSource(
            m_factory(),
            [socket] {
                // Queued, and without abort(): the reply of the current call still goes out.
                if (socket)
                    QMetaObject::invokeMethod(socket, &QTcpSocket::disconnectFromHost,
                                              Qt::QueuedConnection);
            },
            [socket, backlog] {
                if (!socket)
                    return true;
                if (socket->bytesToWrite() <= backlog)
                    return false;
                QMetaObject::invokeMethod(socket, &QTcpSocket::abort, Qt::QueuedConnection);
                return true;
            });
        m_host->enableRemoting(m_source, QStringLiteral("ScopixOpcChannel"));
        m_host->addHostSideConnection(m_socket);
    }

private:
    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        QThread *thread = QThread::currentThread();
        deleteLater();
        thread->quit();
    }

    qintptr m_fd;
    ChannelHandlerFactory m_factory;
    WireLimits m_limits;
    QAtomicInt *m_counter;
    QPointer<QTcpSocket> m_socket;
    QRemoteObjectHost *m_host = nullptr;
    ChannelSource *m_source = nullptr;
    bool m_finished = false;
};

} // namespace

DaemonHost::DaemonHost(ChannelHandlerFactory factory, const WireLimits &limits, QObject *parent)
    : QTcpServer(parent), m_factory(std::move(factory)), m_limits(limits)
{
}

DaemonHost::~DaemonHost()
{
    close();
    // Ask every connection to close and give each a bounded wait; one stuck in
    // a hanging call is left to end with the process.
    for (const QPointer<QThread> &thread : std::as_const(m_threads)) {
        if (!thread)
            continue;
        thread->quit();
        thread->wait(2000);
    }
}

bool DaemonHost::start(const QHostAddress &address, quint16 port)
{
    return listen(address, port);
}

void DaemonHost::incomingConnection(qintptr socketDescriptor)
{
    if (m_connections.fetchAndAddRelaxed(1) >= int(m_limits.maxConnections)) {
        m_connections.fetchAndSubRelaxed(1);
        ::close(int(socketDescriptor));
        return;
    }
    auto *thread = new QThread;
    auto *worker = new ConnectionWorker(socketDescriptor, m_factory, m_limits, &m_connections);
    worker->moveToThread(thread);
    connect(thread, &QThread::started, worker, [worker] { worker->start(); });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    m_threads.removeIf([](const QPointer<QThread> &t) { return t.isNull(); });
    m_threads << thread;
    thread->start();
}

} // namespace scopix::opcda::remote
