#pragma once

// For tests: the process log in a file of the test while a LogCapture lives,
// read back as text.

#include "log.h"

#include <QFile>
#include <QString>

using namespace scopix;

class LogCapture
{
public:
    explicit LogCapture(const QString &path) : m_path(path)
    {
        QFile::remove(path);
        scopix::ProcessLog().setPath(path);
        m_open = scopix::ProcessLog().open(true, 1 << 20);
    }
    ~LogCapture() { scopix::ProcessLog().close(); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    bool isOpen() const { return m_open; }
    QString text() const
    {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The log lines that hold every one of the parts.
    QStringList linesWith(const QStringList &parts) const
    {
        QStringList out;
        for (const QString &line : text().split(QLatin1Char('\n'))) {
            bool all = true;
            for (const QString &p : parts)
                all = all && line.contains(p);
            if (all)
                out << line;
        }
        return out;
    }

private:
    QString m_path;
    bool m_open = false;
};
