/*
 * Accepts TCP clients, counts them in total and per peer address, and runs each in a thread of its
 * own. The listener's thread reserves the places and builds a worker; the worker's thread then
 * makes the socket, starts TLS if set, sends the challenge, checks the response and shares the
 * channel object over Qt Remote Objects. When the socket disconnects, finish() ends the thread and
 * has the worker deleted, whose destructor gives both places back. The total and the peer book are
 * therefore shared between threads.
 */
#include "daemonhost.h"

#include "hello.h"
#include "rep_remotechannel_source.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QRemoteObjectHost>
#include <QSslSocket>
#include <QThread>
#include <QTimer>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace scopix::opcda::remote {

Q_LOGGING_CATEGORY(lcDaemon, "scopix.opcsimd")

struct DaemonHost::PeerBook
{
    // take() runs in the listener's thread and give() in a connection's thread as its worker dies,
    // so both need the lock.
    QMutex mutex;
    QHash<QString, quint32> count;

    bool take(const QString &peer, quint32 max)
    {
        QMutexLocker lock(&mutex);
        // A peer not yet in the map starts at 0. With max 2, two calls bring it to 1 and 2, and a
        // third is turned away with the count still 2.
        quint32 &n = count[peer];
        if (n >= max)
            return false;
        ++n;
        return true;
    }
    void give(const QString &peer)
    {
        QMutexLocker lock(&mutex);
        // Each give() must match one successful take(). An address with no connections left is
        // removed, so the map does not keep every client that ever called.
        if (--count[peer] == 0)
            count.remove(peer);
    }
};

namespace {

// The text is the key in the peer book and holds no port, so connections from one address count
// together. Peers whose address cannot be read share the key "?" and thus one limit.
QString PeerOf(qintptr fd)
{
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(int(fd), reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        return QStringLiteral("?");
    return QHostAddress(reinterpret_cast<const sockaddr *>(&addr)).toString();
}

class ChannelSource : public RemoteChannelSource
{
public:
    ChannelSource(std::unique_ptr<ChannelHandler> handler, std::function<void()> drop,
                  std::function<bool()> congested)
        : m_handler(std::move(handler))
    {
        // congested() may block while the backlog drains. When it returns true the socket is gone
        // or about to be aborted, and the payload is dropped.
        m_handler->notify = [this, congested = std::move(congested)](const QByteArray &payload) {
            // A client that does not read would make the daemon buffer without
            // end: it is waited for a while, then loses its connection (and sees that).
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
    ConnectionWorker(qintptr fd, QString peer, ChannelHandlerFactory factory,
                     const WireLimits &limits, const DaemonSecurity &security, QAtomicInt *counter,
                     std::shared_ptr<DaemonHost::PeerBook> peers)
        : m_fd(fd), m_peer(std::move(peer)), m_factory(std::move(factory)), m_limits(limits),
          m_security(security), m_counter(counter), m_peers(std::move(peers))
    {
    }
    ~ConnectionWorker() override
    {
        // The source (and with it the handler and its servers) goes before the
        // host and the socket it talks through.
        delete m_source;
        delete m_host;
        delete m_socket;
        m_peers->give(m_peer);
        m_counter->fetchAndSubRelaxed(1);
    }

    void start()
    {
        // Created here and not in the constructor, which runs in the listener's thread, so that
        // the socket belongs to the worker's thread.
        auto *socket = new QSslSocket;
        m_socket = socket;
        if (!m_socket->setSocketDescriptor(m_fd)) {
            ::close(int(m_fd));
            finish();
            return;
        }
        // A frame larger than any allowed request can never complete; it
        // stalls this connection instead of growing the buffer without end.
        m_socket->setReadBufferSize(qint64(m_limits.maxFrameBytes) + 64 * 1024);
        connect(m_socket, &QTcpSocket::disconnected, this, &ConnectionWorker::finish);
        // Replies and notifications go out as written, not held for an ACK.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Covers the TLS handshake as well as the hello, so a peer that stalls in either is cut
        // off.
        auto *helloTimer = new QTimer(this);
        helloTimer->setSingleShot(true);
        connect(helloTimer, &QTimer::timeout, this, [this] { refuse("no hello in time"); });
        helloTimer->start(m_limits.helloTimeoutMs);
        m_helloTimer = helloTimer;
        m_nonce = hello::NewNonce();
        connect(m_socket, &QIODevice::readyRead, this, &ConnectionWorker::onHelloData);
        if (m_security.tls()) {
            socket->setLocalCertificate(m_security.certificate);
            socket->setPrivateKey(m_security.privateKey);
            // Clients are not asked for a certificate; the access key, if one is set, is checked
            // in the hello.
            socket->setPeerVerifyMode(QSslSocket::VerifyNone);
            connect(socket, &QSslSocket::encrypted, this, &ConnectionWorker::sendChallenge);
            connect(socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
                refuse(errors.isEmpty() ? QStringLiteral("TLS failed")
                                        : errors.first().errorString());
            });
            socket->startServerEncryption();
        } else {
            sendChallenge();
        }
    }

private:
    void sendChallenge()
    {
        m_socket->write(hello::Challenge(!m_security.accessKey.isEmpty(), m_nonce));
    }

    void onHelloData()
    {
        if (m_refused || m_host)
            return;
        // The response has a fixed length and may come in pieces; a partial one stays buffered
        // until readyRead comes again. Reading exactly that many bytes leaves whatever follows for
        // the remote objects host.
        if (m_socket->bytesAvailable() < hello::kResponseBytes)
            return;
        const QByteArray response = m_socket->read(hello::kResponseBytes);
        if (!hello::CheckResponse(response, m_nonce, m_security.accessKey)) {
            refuse(m_security.accessKey.isEmpty() ? QStringLiteral("not a client hello")
                                                  : QStringLiteral("access key not accepted"));
            return;
        }
        // From here the time-out must not fire and this slot must not take bytes meant for the
        // host. The accepting byte is written before serve() so that it precedes anything the host
        // sends.
        delete m_helloTimer;
        disconnect(m_socket, &QIODevice::readyRead, this, &ConnectionWorker::onHelloData);
        m_socket->write(QByteArray(1, hello::kAccepted));
        serve();
    }

    void refuse(const QString &why)
    {
        // A non-null m_host also marks the hello as passed, so a late TLS error cannot refuse a
        // connection that is being served.
        if (m_refused || m_host)
            return;
        m_refused = true;
        qCWarning(lcDaemon).noquote() << "refused" << m_peer << "-" << why;
        m_socket->write(QByteArray(1, hello::kRefused));
        m_socket->disconnectFromHost();
        // A socket already closed will not report a disconnect later, so finish() is called
        // directly. Otherwise the refusal gets a second to go out before abort() forces the end.
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            finish();
        else
            QTimer::singleShot(1000, this, [this] {
                if (m_socket)
                    m_socket->abort();
            });
    }

    void serve()
    {
        static QAtomicInt serial;
        m_host = new QRemoteObjectHost(
            QUrl(QStringLiteral("sxconn://%1").arg(serial.fetchAndAddRelaxed(1))), QUrl(),
            QRemoteObjectHost::AllowExternalRegistration);
        QPointer<QTcpSocket> socket = m_socket;
        const qint64 backlog = qint64(m_limits.maxSendBacklogBytes);
        const int stallMs = m_limits.maxSendStallMs;
        m_source = new ChannelSource(
            m_factory(),
            [socket] {
                // Queued, and without abort(): the reply of the current call still goes out.
                if (socket)
                    QMetaObject::invokeMethod(socket, &QTcpSocket::disconnectFromHost,
                                              Qt::QueuedConnection);
            },
            [socket, backlog, stallMs] {
                if (!socket)
                    return true;
                // The limit is on time without progress, not on the whole wait. If 5000 bytes are
                // pending and the backlog allows 1000, a drop to 4000 restarts the timer; staying
                // at 4000 for stallMs aborts the connection. Growth does not count as progress.
                qint64 last = socket->bytesToWrite();
                QDeadlineTimer stall(stallMs);
                while (socket->bytesToWrite() > backlog) {
                    if (stall.hasExpired()) {
                        QMetaObject::invokeMethod(socket, &QTcpSocket::abort, Qt::QueuedConnection);
                        return true;
                    }
                    // When nothing could be written, sleep until the socket is writable, at most
                    // 20 ms, instead of spinning.
                    if (!socket->flush()) {
                        pollfd p{int(socket->socketDescriptor()), POLLOUT, 0};
                        ::poll(&p, 1, 20);
                    }
                    if (const qint64 now = socket->bytesToWrite(); now < last) {
                        last = now;
                        stall.setRemainingTime(stallMs);
                    }
                }
                return false;
            });
        // The source is registered before the connection is added, so the client finds it at once.
        // Clients must ask for this exact name.
        m_host->enableRemoting(m_source, QStringLiteral("ScopixOpcChannel"));
        m_host->addHostSideConnection(m_socket);
        // Bytes that came with the hello are read once the host listens.
        if (m_socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(m_socket, &QIODevice::readyRead, Qt::QueuedConnection);
    }

    void finish()
    {
        // Several paths can end here, such as a failed start or a disconnect after a refusal; only
        // the first counts. The deferred delete runs in this thread, at the latest as it finishes,
        // so the socket and handler are destroyed where they lived.
        if (m_finished)
            return;
        m_finished = true;
        QThread *thread = QThread::currentThread();
        deleteLater();
        thread->quit();
    }

    qintptr m_fd;
    QString m_peer;
    ChannelHandlerFactory m_factory;
    WireLimits m_limits;
    DaemonSecurity m_security;
    QAtomicInt *m_counter;
    std::shared_ptr<DaemonHost::PeerBook> m_peers;
    QPointer<QTcpSocket> m_socket;
    QPointer<QTimer> m_helloTimer;
    QByteArray m_nonce;
    QRemoteObjectHost *m_host = nullptr;
    ChannelSource *m_source = nullptr;
    bool m_refused = false;
    bool m_finished = false;
};

} // namespace

DaemonHost::DaemonHost(ChannelHandlerFactory factory, const WireLimits &limits, QObject *parent)
    : QTcpServer(parent), m_factory(std::move(factory)), m_limits(limits),
      m_peers(std::make_shared<PeerBook>())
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
        // The waits add up: three stuck connections hold the destructor for about six seconds.
        thread->wait(2000);
    }
}

bool DaemonHost::start(const QHostAddress &address, quint16 port)
{
    return listen(address, port);
}

void DaemonHost::incomingConnection(qintptr socketDescriptor)
{
    const QString peer = PeerOf(socketDescriptor);
    // The old value is compared: with a limit of 2, the third connection reads 2, is refused and
    // takes its increment back. Past both checks, the worker's destructor returns the two places.
    if (m_connections.fetchAndAddRelaxed(1) >= int(m_limits.maxConnections)) {
        m_connections.fetchAndSubRelaxed(1);
        qCWarning(lcDaemon).noquote() << "refused" << peer << "- connection limit reached";
        ::close(int(socketDescriptor));
        return;
    }
    if (!m_peers->take(peer, m_limits.maxConnectionsPerPeer)) {
        m_connections.fetchAndSubRelaxed(1);
        qCWarning(lcDaemon).noquote() << "refused" << peer << "- too many connections from it";
        ::close(int(socketDescriptor));
        return;
    }
    auto *thread = new QThread;
    auto *worker = new ConnectionWorker(socketDescriptor, peer, m_factory, m_limits, m_security,
                                        &m_connections, m_peers);
    worker->moveToThread(thread);
    // With the worker as context, start() runs in the new thread; the move must come first.
    connect(thread, &QThread::started, worker, [worker] { worker->start(); });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Finished threads delete themselves, which nulls their entries; clearing those here keeps the
    // list from growing with each connection served.
    m_threads.removeIf([](const QPointer<QThread> &t) { return t.isNull(); });
    m_threads << thread;
    thread->start();
}

} // namespace scopix::opcda::remote
