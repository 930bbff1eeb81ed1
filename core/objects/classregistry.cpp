/*
 * Keeps a list of object classes searchable by name and runs the export through which a package
 * adds to it. CallRegisterAllMnemoClasses sets the current package for the length of the call, and
 * RegisterMOClassByName stamps that path on each new entry. UnloadPackage later uses the same path
 * to find the entries to drop. The list and the current path are process-wide and have no lock
 * here.
 */
#include "classregistry.h"

#include <QFileInfo>
#include <QLibrary>
#include <QMetaObject>

#include <vector>

namespace scopix {

namespace {

struct Registered
{
    QString name;
    TMOClassRef cls = nullptr;
    QString package;
};

std::vector<Registered> &Registry()
{
    // Built on the first call, so registration does not depend on the order of static
    // initialisation.
    static std::vector<Registered> list;
    return list;
}

// The package whose registration export is running; empty outside of one.
QString &CurrentPackage()
{
    static QString path;
    return path;
}

// Recording and dropping compare this text exactly, so both must get the path from here.
QString PackageKey(const QLibrary &lib)
{
    return QFileInfo(lib.fileName()).absoluteFilePath();
}

} // namespace

bool RegisterMOClassByName(TMOClassRef cls)
{
    if (!cls)
        return false;
    const QString name = QString::fromLatin1(cls->className());
    // The first holder keeps the name. Registering the same class again succeeds but leaves the
    // package recorded the first time.
    for (const Registered &r : Registry()) {
        if (r.name.compare(name, Qt::CaseInsensitive) == 0)
            return r.cls == cls;
    }
    Registry().push_back({name, cls, CurrentPackage()});
    return true;
}

TMOClassRef FindMOClassByName(const QString &name)
{
    for (const Registered &r : Registry()) {
        if (r.name.compare(name, Qt::CaseInsensitive) == 0)
            return r.cls;
    }
    return nullptr;
}

void UnregisterPackageClasses(const QString &packagePath)
{
    std::erase_if(Registry(), [&](const Registered &r) { return r.package == packagePath; });
}

QStringList RegisteredMOClassNames()
{
    QStringList names;
    for (const Registered &r : Registry())
        names << r.name;
    return names;
}

bool CallRegisterAllMnemoClasses(QLibrary &lib, TRegisterMOClassFunc callback, TSXControl *host)
{
    auto proc =
        reinterpret_cast<TRegisterAllMnemoClassesProc>(lib.resolve(RegisterAllMnemoClassesExport));
    if (!proc)
        return false;
    // Puts the previous path back on return and on an exception alike, so a nested call hands
    // control back to the outer package.
    struct Scope
    {
        QString saved;
        explicit Scope(const QString &path) : saved(CurrentPackage()) { CurrentPackage() = path; }
        ~Scope() { CurrentPackage() = saved; }
    } scope(PackageKey(lib));
    // The contract forbids exceptions across the export; a package that breaks
    // it still must not take the program down.
    try {
        return proc(callback, host);
    } catch (...) {
        return false;
    }
}

void UnloadPackage(QLibrary &lib)
{
    UnregisterPackageClasses(PackageKey(lib));
    lib.unload();
}

} // namespace scopix
