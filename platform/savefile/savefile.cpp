#include "savefile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

namespace scopix {

bool IsReadOnlyFile(const QString &fileName)
{
    const QFileInfo fi(fileName);
    if (!fi.exists())
        return false;
    const QFile::Permissions p = fi.permissions();
    if (!(p & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)))
        return true;
    return fi.ownerId() == uint(::geteuid()) && !(p & QFile::WriteOwner);
}

bool SaveFileAtomically(const QString &fileName, const QByteArray &content, QString *error)
{
    auto fail = [&](const QString &reason) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(fileName, reason);
        return false;
    };
    if (IsReadOnlyFile(fileName))
        return fail(QStringLiteral("файл только для чтения"));
    // QSaveFile gives the temporary file the old file's permissions before the rename.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // The write is buffered: without the flush a failing write (a full disk)
    // would surface nowhere and commit() would put a truncated file in place.
    if (file.write(content) != content.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

bool CopyFileAtomically(const QString &source, const QString &target, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(source, in.errorString());
        return false;
    }
    return SaveFileAtomically(target, in.readAll(), error);
}

} // namespace scopix
