#pragma once

// Helpers of the whole-program tests: each test runs the program from a folder
// of its own, so that the log beside it holds that test's runs only, whatever
// other tests run at the same time.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace programtest {

inline QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline bool CopyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir src(from);
    for (const QFileInfo &fi : src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(fi.fileName());
        if (fi.isDir() ? !CopyTree(fi.filePath(), target) : !QFile::copy(fi.filePath(), target))
            return false;
    }
    return true;
}

// A copy of the program in binDir beside links to everything else of its
// folder (libraries, packages), without the folder's log. Returns the copy's
// path, empty on failure.
inline QString PrivateProgram(const QString &program, const QString &binDir)
{
    QDir(binDir).removeRecursively();
    if (!QDir().mkpath(binDir))
        return {};
    const QFileInfo exe(program);
    for (const QFileInfo &fi :
         exe.absoluteDir().entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(binDir).filePath(fi.fileName());
        bool made = true;
        if (fi.fileName() == exe.fileName())
            made = QFile::copy(fi.absoluteFilePath(), target);
        else if (!fi.fileName().startsWith(QLatin1String("ScopixOPC.log")))
            made = QFile::link(fi.absoluteFilePath(), target);
        if (!made)
            return {};
    }
    return QDir(binDir).filePath(exe.fileName());
}

} // namespace programtest
