#pragma once

// One running copy per user: a lock file named after the mutex text stands in for the
// named mutex, a local socket named after the message text for the broadcast message.
// The running instance listens; a later one finds the lock taken and sends its two
// parameters, which arrive as messageReceived() on the running instance's event loop.

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace scopix {

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    static inline const QString kMutexName = QStringLiteral("_ScopixOPC_Unique_Mutex_");
    static inline const QString kMessageName = QStringLiteral("_ScopixOPC_Unique_Message_");
    static constexpr int kRestoreParam = 29;

    enum class LockResult {
        NotTried,
        Created,       // no other instance holds the lock
        AlreadyExists, // another instance holds it
        Failed         // the lock could not be made: counted as first instance, see lockError()
    };

    // directory: where the lock file and the socket live. Empty: $SCOPIX_INSTANCE_DIR when
    // set, else $XDG_RUNTIME_DIR, else the temp folder (names then carry the user id, as
    // that folder is shared by all users). The socket path must fit a socket address
    // (about 107 bytes), else listen() fails.
    explicit SingleInstance(const QString &mutexName = kMutexName,
                            const QString &messageName = kMessageName,
                            const QString &directory = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, kept until release() or destruction. Repeated calls return the first result.
    LockResult acquire();
    LockResult lockResult() const { return m_result; }
    // False only when another instance holds the lock.
    bool isFirstInstance() const { return m_result != LockResult::AlreadyExists; }
    QString lockError() const { return m_error; }
    void release();

    // Starts listening for the message (running instance). False when the socket cannot be
    // set up, or when this instance does not hold the lock and another one answers on the
    // socket; the reason is in listenError().
    bool listen();
    bool isListening() const;
    QString listenError() const { return m_listenError; }

    // Sends the two parameters to the running instance (second instance). False when none
    // listens or the message could not be delivered in time.
    bool sendMessage(int wParam = kRestoreParam, int lParam = kRestoreParam,
                     int timeoutMs = 2000) const;

    QString lockFilePath() const { return m_lockPath; }
    QString serverPath() const { return m_serverPath; }

signals:
    void messageReceived(int wParam, int lParam);

private:
    void onNewConnection();
    void readMessage(QLocalSocket *socket);

    QString m_lockPath;
    QString m_serverPath;
    int m_fd = -1;
    LockResult m_result = LockResult::NotTried;
    QString m_error;
    QString m_listenError;
    QLocalServer *m_server = nullptr;
};

} // namespace scopix
