#pragma once

// Starts opcsimd from the build tree for a test or benchmark and always stops
// it: first by closing its standard input, then by killing it.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace scopix::opcsimd {

class DaemonProcess
{
public:
    DaemonProcess() = default;
    DaemonProcess(const DaemonProcess &) = delete;
    DaemonProcess &operator=(const DaemonProcess &) = delete;
    ~DaemonProcess() { stop(); }

    // Starts the daemon on address with a free port; false (with the daemon's
    // output in error()) when it does not report its port within 10 s.
    bool start(const QString &address, const QStringList &extraArgs,
               const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        const QString bin = qEnvironmentVariable("SCOPIX_BIN_DIR") + QStringLiteral("/opcsimd");
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(bin, QStringList{QStringLiteral("--listen"), address,
                                         QStringLiteral("--port"), QStringLiteral("0")} +
                                 extraArgs);
        if (!m_process.waitForStarted(5000)) {
            m_error = m_process.errorString();
            return false;
        }
        QDeadlineTimer deadline(10000);
        QByteArray out;
        while (!out.contains('\n') && !deadline.hasExpired()) {
            if (!m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                break;
            out += m_process.readAllStandardOutput();
        }
        const QList<QByteArray> words = out.trimmed().split(' ');
        if (words.size() != 3 || words[0] != "listening") {
            m_error = QString::fromLocal8Bit(out + m_process.readAllStandardError());
            stop();
            return false;
        }
        m_address = QString::fromLatin1(words[1]);
        m_port = quint16(words[2].toUInt());
        return m_port != 0;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // Ends it the hard way, as a crash would.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }

    quint16 port() const { return m_port; }
    QString address() const { return m_address; }
    QString error() const { return m_error; }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QString m_address;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace scopix::opcsimd
