/*
 * Writes a text log whose file is writable only while a run has it open, and routes error texts to
 * that log, the error box and an optional sink. LogFile::open() must succeed before write() has
 * any effect; until then each write returns false. The free functions share the one log of
 * ProcessLog().
 */
#include "log.h"

#include "messages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

namespace scopix {

namespace {

constexpr QFile::Permissions WriteBits =
    QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;

DebugErrorSink g_debugSink = nullptr;

QString ErrorPrefix()
{
    return QStringLiteral("Ошибка! - ");
}

} // namespace

LogFile::LogFile(QString path) : m_path(std::move(path))
{
}

bool LogFile::open(bool wanted, qint64 limit)
{
    // Ends a run still in progress. This also marks the file read-only, so it must come before the
    // permissions are restored below.
    close();
    m_on = false;
    if (!wanted || m_path.isEmpty())
        return false;

    // The last run left the file read-only.
    if (QFileInfo::exists(m_path))
        QFile::setPermissions(m_path, QFile::permissions(m_path) | QFile::WriteOwner |
                                          QFile::WriteUser | QFile::ReadOwner | QFile::ReadUser);

    // Stays -1 when the file is missing or unreadable, which leads to a fresh file below.
    qint64 size = -1;
    {
        QFile probe(m_path);
        if (probe.open(QIODevice::ReadOnly))
            size = probe.size();
    }
    QIODevice::OpenMode mode = QIODevice::WriteOnly;
    // With a limit of 102400, a file of exactly that size is still appended to; one byte more
    // starts it afresh.
    if (size < 0 || size > limit)
        mode |= QIODevice::Truncate;
    else
        mode |= QIODevice::Append;

    m_file.setFileName(m_path);
    if (!m_file.open(mode))
        return false;
    // Doubles as a trial write: logging is turned on only after it has succeeded.
    if (!writeRaw(LogSeparator.toUtf8() + '\n')) {
        m_file.close();
        return false;
    }
    m_on = true;
    return true;
}

void LogFile::close()
{
    if (m_on) {
        // Must precede the closing of the file.
        writeRaw(LogSeparator.toUtf8() + "\n\n\n");
        m_file.close();
        m_on = false;
    } else if (m_file.isOpen()) {
        m_file.close();
    }
    if (!m_path.isEmpty() && QFileInfo::exists(m_path))
        QFile::setPermissions(m_path, QFile::permissions(m_path) & ~WriteBits);
}

bool LogFile::write(const QString &text)
{
    if (!m_on)
        return false;
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale system = QLocale::system();
    const QString stamp = system.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                          now.time().toString(QStringLiteral("HH:mm:ss"));
    return writeRaw((stamp + QStringLiteral(" : ") + text).toUtf8() + '\n');
}

bool LogFile::writeRaw(const QByteArray &bytes)
{
    // A partial write counts as a failure too.
    if (m_file.write(bytes) != bytes.size())
        return false;
    return m_file.flush();
}

QString DefaultLogPath()
{
    const QString exe = QCoreApplication::applicationFilePath();
    if (exe.isEmpty())
        return QString();
    // Only the last extension is dropped: "a.b.exe" gives "a.b.log".
    const QFileInfo info(exe);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
           QStringLiteral(".log");
}

LogFile &ProcessLog()
{
    // Created on the first call with an empty path, so open() refuses until setPath() has been
    // called.
    static LogFile log;
    return log;
}

bool WriteLog(const QString &text)
{
    return ProcessLog().write(text);
}

bool LogAndShowError(const QString &text)
{
    // The entry is flushed before the box is shown.
    const bool ok = WriteLog(ErrorPrefix() + text);
    ShowError(text);
    return ok;
}

bool LogError(const QString &text, const QString &place)
{
    return WriteLog(ErrorPrefix() + text + QStringLiteral(" (") + place + QLatin1Char(')'));
}

void SetDebugErrorSink(DebugErrorSink sink)
{
    g_debugSink = sink;
}

void ReportDebugError(const QString &text)
{
    if (g_debugSink)
        g_debugSink(text);
    ShowError(text);
}

} // namespace scopix
