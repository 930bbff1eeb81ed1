/*
 * Keeps one entry per plug-in package file and loads a package at its first use, letting it
 * register its classes through a callback that checks them against the working class list. That
 * list therefore has to be filled before LoadMOBPL is called. Later loads and releases only move
 * the use count, and ReleaseAllMOBPLs ends a round by deinitialising the loaded packages and
 * emptying the list.
 */
#include "mobpl.h"

#include "classregistry.h"
#include "log.h"
#include "moclasses.h"
#include "packageabi.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

namespace scopix {

namespace {

// Null until SetMOHostControl is called. The pointer is only stored here, never freed.
TSXControl *&HostControl()
{
    static TSXControl *host = nullptr;
    return host;
}

// Takes a class only when the class list file knows it under this ID: the
// file, not the package, decides which classes a project may use.
bool RegisterMOClassOnLoad(QUuid ID, TMOClassRef Class, const char *, const char *, const QIcon *,
                           const char *)
{
    return sx::Guarded(false, [&] {
        if (!Class || !MOClassRegistered(QString::fromLatin1(Class->className()), ID))
            return false;
        return RegisterMOClassByName(Class);
    });
}

} // namespace

int TMOBPLList::AddBPL(const QString &FileName)
{
    auto e = std::make_unique<TMOBPL>();
    e->FileName = FileName;
    m_items.push_back(std::move(e));
    return Count() - 1;
}

// "Pumps.bpl" and "PUMPS.BPL" give the same index, so both spellings share one handle and one
// count.
int TMOBPLList::IndexOf(const QString &FileName) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_items[static_cast<size_t>(i)]->FileName.compare(FileName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TMOBPL *TMOBPLList::Find(const QString &FileName) const
{
    const int i = IndexOf(FileName);
    return i < 0 ? nullptr : GetItem(i);
}

TMOBPLList &MOBPLList()
{
    static TMOBPLList list;
    return list;
}

// LoadMOBPL passes the host on while a package registers, so a later change does not reach
// packages already loaded.
void SetMOHostControl(TSXControl *host)
{
    HostControl() = host;
}

TSXControl *MOHostControl()
{
    return HostControl();
}

// Both separators are refused on every platform, so "sub/a.bpl" and "..\a.bpl" fail and the name
// cannot lead out of the package folder.
bool IsPlainPackageFileName(const QString &FileName)
{
    return !FileName.isEmpty() && FileName != QLatin1String(".") &&
           FileName != QLatin1String("..") && !FileName.contains(QLatin1Char('/')) &&
           !FileName.contains(QLatin1Char('\\')) && !FileName.contains(QChar(0));
}

bool LoadMOBPL(const QString &FileName)
{
    if (!IsPlainPackageFileName(FileName)) {
        LogError(QStringLiteral("Недопустимое имя файла пакета \"%1\"").arg(FileName),
                 QStringLiteral("LoadMOBPL"));
        return false;
    }
    TMOBPLList &list = MOBPLList();
    int index = list.IndexOf(FileName);
    if (index < 0)
        index = list.AddBPL(FileName);
    TMOBPL *bpl = list.GetItem(index);
    // The handle, not the count, tells whether a package is loaded: after a release to 0 the next
    // call lands here and goes back to 1 without registering or initialising again.
    if (bpl->Handle) {
        ++bpl->RefCount;
        return true;
    }
    auto lib = std::make_unique<QLibrary>(QDir(MOPackageFolder()).filePath(FileName));
    if (!lib->load())
        return false;
    bool ok = CallRegisterAllMnemoClasses(*lib, RegisterMOClassOnLoad, HostControl());
    if (ok) {
        // The init export is optional; a package without it loads normally, while one whose init
        // throws counts as failed.
        if (auto init = reinterpret_cast<TInitMOBPLProc>(lib->resolve(InitMOBPLExport))) {
            try {
                init();
            } catch (...) {
                ok = false;
            }
        }
    }
    if (!ok) {
        // The entry stays in the list with a null handle and count 0, so a later call tries the
        // load afresh.
        UnloadPackage(*lib);
        return false;
    }
    bpl->Handle = std::move(lib);
    bpl->RefCount = 1;
    return true;
}

void ReleaseMOBPL(const QString &FileName)
{
    // An unknown name or a count already at 0 is ignored, so the count never goes negative.
    if (TMOBPL *bpl = MOBPLList().Find(FileName); bpl && bpl->RefCount > 0)
        --bpl->RefCount;
}

bool ReleaseAllMOBPLs()
{
    TMOBPLList &list = MOBPLList();
    bool result = true;
    // Packages are deinitialised in the reverse order of their entries.
    for (int i = list.Count() - 1; i >= 0; --i) {
        TMOBPL *bpl = list.GetItem(i);
        if (!bpl->Handle)
            continue;
        try {
            bpl->RefCount = 0;
            if (auto deinit =
                    reinterpret_cast<TDeinitMOBPLProc>(bpl->Handle->resolve(DeinitMOBPLExport))) {
                sx::Guarded([&] { deinit(); });
            }
            // Forgotten, not unloaded: objects of its classes may still be alive.
            // Its names go, so the next project's load registers them afresh.
            UnregisterPackageClasses(QFileInfo(bpl->Handle->fileName()).absoluteFilePath());
            // Destroying a QLibrary does not unload the library, so the code stays mapped.
            bpl->Handle.reset();
        } catch (...) {
            result = false;
        }
    }
    list.Clear();
    return result;
}

} // namespace scopix
