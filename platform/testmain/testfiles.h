#pragma once

// Files of a test: a fresh folder of its own below the tests' work folder, and
// whole files written and read back.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

namespace scopix::test {

// $SCOPIX_TEST_WORK/name, emptied.
inline QString Work(const QString &name)
{
    const QString dir = qEnvironmentVariable("SCOPIX_TEST_WORK") + QLatin1Char('/') + name;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

// Makes the folder; a file that cannot be written fails the test.
inline void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Empty when the file cannot be read.
inline QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace scopix::test
