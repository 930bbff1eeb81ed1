/*
 * Derives a lock path and a socket path in the constructor and then works on each separately.
 * acquire() locks the file and keeps the outcome in m_result; listen() reads that outcome to
 * decide whether to probe the socket before taking it over, so acquire() belongs first. A sender
 * needs no lock: sendMessage() opens a socket of its own and writes eight bytes, which
 * onNewConnection() and readMessage() on the listening side turn into a signal. release() undoes
 * both halves and makes a new acquire() possible.
 */
#include "singleinstance.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace scopix {

namespace {

constexpr qint64 kMessageSize = 8; // two 32-bit parameters, little endian

// A slash would be taken as a folder separator in the path: "a/b" becomes "a_b".
QString safeName(QString name)
{
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return name;
}

} // namespace

// Two instances meet only if they arrive at the same paths, so they need the same names and the
// same folder. For user id 1000 in the temp folder both names end in "-1000", the lock file with
// ".lock" after it.
SingleInstance::SingleInstance(const QString &mutexName, const QString &messageName,
                               const QString &directory, QObject *parent)
    : QObject(parent)
{
    QString dir = directory;
    QString suffix;
    if (dir.isEmpty())
        dir = qEnvironmentVariable("SCOPIX_INSTANCE_DIR");
    if (dir.isEmpty()) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
            dir = runtime;
        } else {
            // Shared by every user: keep one user's instances apart from another's.
            dir = QDir::tempPath();
            suffix = QStringLiteral("-%1").arg(::getuid());
        }
    }
    m_lockPath = dir + QLatin1Char('/') + safeName(mutexName) + suffix + QStringLiteral(".lock");
    m_serverPath = dir + QLatin1Char('/') + safeName(messageName) + suffix;
}

SingleInstance::~SingleInstance()
{
    release();
}

// A failure is cached too, so trying again needs release() first. The open refuses a symbolic link
// as the lock file. Close-on-exec matters because an flock lasts as long as a copy of its
// descriptor is open: a started program that inherited it would keep the lock after this process
// ended.
SingleInstance::LockResult SingleInstance::acquire()
{
    if (m_result != LockResult::NotTried)
        return m_result;
    // flock is released by the kernel when the process dies, so a crash leaves no stale lock.
    m_fd = ::open(m_lockPath.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                  0600);
    if (m_fd < 0) {
        m_error = QStringLiteral("cannot create %1: %2")
                      .arg(m_lockPath, QString::fromLocal8Bit(std::strerror(errno)));
        m_result = LockResult::Failed;
        return m_result;
    }
    // Does not wait for a holder. The lock belongs to this open of the file, so two objects in one
    // process exclude each other as well.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        if (::ftruncate(m_fd, 0) != 0 || ::write(m_fd, pid.constData(), size_t(pid.size())) < 0) {
            // The pid is only a hint for people reading the file; the lock holds regardless.
        }
        m_result = LockResult::Created;
        return m_result;
    }
    // Saved at once, since close() may overwrite errno.
    const int err = errno;
    ::close(m_fd);
    m_fd = -1;
    if (err == EWOULDBLOCK) {
        m_result = LockResult::AlreadyExists;
    } else {
        m_error = QStringLiteral("cannot lock %1: %2")
                      .arg(m_lockPath, QString::fromLocal8Bit(std::strerror(err)));
        m_result = LockResult::Failed;
    }
    return m_result;
}

void SingleInstance::release()
{
    // The server goes before the lock, so no other instance can take the lock while this socket
    // still answers.
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_result = LockResult::NotTried;
    m_error.clear();
}

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    // Listening replaces whatever socket file is there, so without the lock first make sure
    // no live instance answers on it.
    if (m_result != LockResult::Created) {
        // The probe sends no data; the listener's readMessage() finds too few bytes and emits
        // nothing.
        QLocalSocket probe;
        probe.connectToServer(m_serverPath);
        if (probe.waitForConnected(500)) {
            m_listenError = QStringLiteral("another instance listens on %1").arg(m_serverPath);
            return false;
        }
    }
    auto *server = new QLocalServer(this);
    // Must be set before listen(), which creates the socket with these access rights.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_serverPath)) {
        // A plain file or a socket left by a crashed instance.
        QLocalServer::removeServer(m_serverPath);
        if (!server->listen(m_serverPath)) {
            m_listenError = server->errorString();
            delete server;
            return false;
        }
    }
    // Stored only after success, so a failed attempt leaves m_server null and listen() can be
    // called again.
    m_server = server;
    m_listenError.clear();
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return true;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::onNewConnection()
{
    // One newConnection signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        // Bytes that came in before readyRead was connected would raise no further signal; this
        // call picks them up.
        readMessage(socket);
    }
}

void SingleInstance::readMessage(QLocalSocket *socket)
{
    // A partial message stays buffered until the next readyRead.
    if (socket->bytesAvailable() < kMessageSize)
        return;
    QDataStream in(socket->read(kMessageSize));
    // QDataStream defaults to big endian, so both sides must set this: 29 travels as 1d 00 00 00.
    in.setByteOrder(QDataStream::LittleEndian);
    qint32 w = 0;
    qint32 l = 0;
    in >> w >> l;
    // One message per connection; anything after it is ignored.
    socket->disconnect(this);
    // The link from disconnected to deleteLater has the socket itself as receiver, so it survives
    // the line above and still frees the socket.
    socket->disconnectFromServer();
    emit messageReceived(w, l);
}

// Works without an event loop by blocking. Each wait has its own timeout, so the default 2000 ms
// can add up to about six seconds. True means the bytes were written, not that the receiver has
// handled them.
bool SingleInstance::sendMessage(int wParam, int lParam, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << qint32(wParam) << qint32(lParam);
    socket.write(data);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    // The socket may already be closed here, and waitForDisconnected() is not meant for an
    // unconnected socket.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

} // namespace scopix
