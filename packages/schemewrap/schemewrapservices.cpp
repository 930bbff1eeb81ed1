/*
 * Keeps one shared set of host service pointers and converts between the names a mnemo stores and
 * the paths they stand for. QueryHostServices fills that set and ProjectFolder reads it, so the
 * folder stays empty until the query has run. ResolveStoredName and StoredNameFor take the folder
 * as an argument and don't touch the shared set.
 */
#include "schemewrapservices.h"

#include "sxutils.h"

#include <QDir>
#include <QFileInfo>

namespace schemewrap {

Services &HostServices()
{
    static Services services;
    return services;
}

bool QueryHostServices(TSXControl *Host)
{
    // The chain stops at the first refusal: later services aren't asked, and pointers obtained
    // before it stay in the shared set.
    Services &s = HostServices();
    return queryInterface(Host, s.SXOpenDialog) && queryInterface(Host, s.SXProjectInfo) &&
           queryInterface(Host, s.SXMnemoLoadErrors) && queryInterface(Host, s.SXTransparency);
}

QString ProjectFolder()
{
    ISXProjectInfo *info = HostServices().SXProjectInfo;
    if (!info)
        return QString();
    QString file;
    info->GetProjectFileName(file);
    if (file.isEmpty())
        return QString();
    QString folder = QFileInfo(file).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

bool IsRelativeName(const QString &Name)
{
    return !Name.isEmpty() && !Name.contains(QLatin1String(":\\")) &&
           !Name.contains(QLatin1String("\\\\")) && !Name.startsWith(QLatin1Char('/'));
}

bool IsForeignAbsoluteName(const QString &Name)
{
    return Name.contains(QLatin1String(":\\")) || Name.contains(QLatin1String("\\\\"));
}

QString ResolveStoredName(const QString &Name, const QString &Folder)
{
    if (!IsRelativeName(Name))
        return Name;
    // A project copied from Windows may differ in case.
    QString path = Folder.isEmpty() ? QString() : QDir::cleanPath(Folder);
    // With folder "/p/", "Station\North.sde" becomes two parts, each matched against the directory
    // reached so far. "." and ".." are appended as they are, not looked up. Without a folder the
    // first part starts a relative path.
    const QStringList parts = QString(Name)
                                  .replace(QLatin1Char('\\'), QLatin1Char('/'))
                                  .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (path.isEmpty())
            path = part;
        else if (part == QLatin1String(".") || part == QLatin1String(".."))
            path += QLatin1Char('/') + part;
        else
            path = sx::EntryIgnoringCase(path, part);
    }
    return path;
}

QString StoredNameFor(const QString &FullName, const QString &Folder)
{
    if (Folder.isEmpty())
        return FullName;
    // From "/p/", "/p/a/b.sde" gives "a/b.sde", which is stored; "/q/b.sde" gives "../q/b.sde", so
    // the full name is kept.
    const QString relative = QDir(Folder).relativeFilePath(FullName);
    // Only a path that stays below the folder is stored relative.
    if (relative.startsWith(QLatin1String("../")) || relative == QLatin1String("..") ||
        QFileInfo(relative).isAbsolute() || !FullName.contains(relative))
        return FullName;
    return relative;
}

} // namespace schemewrap
