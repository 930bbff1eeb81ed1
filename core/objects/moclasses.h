#pragma once

// Registered mnemo-object classes: the working class list read from
// MOClassList.xml in the package folder, and its rebuild from the packages.

#include "sxintf.h"

#include <QDomDocument>
#include <QIcon>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <vector>

namespace scopix {

// What the shell needs to make the insert action of a class.
struct TMOInsertAction
{
    QString Caption;
    // Short hint, "|", long hint.
    QString Hint;
    // Index of the class in the working list, set after every load of the list.
    int Tag = -1;
    // The class itself: an index goes stale when the list is reordered.
    QUuid ClassID;
};

class TMOClass
{
public:
    QUuid ID;
    TMOClassRef ClassRef = nullptr;
    QString ClassName;
    QString Name;
    QString Comments;
    QIcon Icon;
    QString PalettePage;
    QString FileName;
    bool Enabled = false;
    TMOInsertAction Action;
    int Counter = 0;

    int NextNumber() { return ++Counter; }
    // Loads the package by FileName and takes the class registered under
    // ClassName. False, holding no use of the package, when the package fails
    // or did not register the class.
    bool LoadBPL();
    void ReleaseBPL();
};

class TMOClassList
{
public:
    TMOClass &AddClass(const QUuid &ID, TMOClassRef ClassRef, const QString &ClassName,
                       const QString &Name, const QString &Comments, const QIcon &Icon,
                       const QString &PalettePage, const QString &FileName, bool Enabled);
    TMOClass *GetItem(int Index) const { return m_items.at(static_cast<size_t>(Index)).get(); }
    int Count() const { return static_cast<int>(m_items.size()); }
    void Clear() { m_items.clear(); }
    void RemoveFrom(int Index);
    // First entry whose class name matches without regard to case.
    TMOClass *FindByClassName(const QString &Name) const;
    TMOClass *FindByID(const QUuid &ID) const;
    int IndexOf(const TMOClass *Class) const;
    void ResetCounters();

private:
    std::vector<std::unique_ptr<TMOClass>> m_items;
};

TMOClassList &WorkingMOClassList();

// The folder of the packages and the class list: "Scopix" beside the program
// unless set (tests set their own).
QString MOPackageFolder();
void SetMOPackageFolder(const QString &folder);
QString MOClassListFileName();

// True when the working list holds that class name (without case) with that ID.
bool MOClassRegistered(const QString &ClassName, const QUuid &ID);

// Fills the working list from the class list file, rebuilding the file first
// when it is missing, unusable or regMO is set. True when it was rebuilt.
bool LoadMOClassList(bool regMO);
// Loads every package of folder, lets each register its classes and fills doc
// with the class list; the packages are unloaded again.
void BuildMOClassList(const QString &folder, QDomDocument &doc);

// Called after every LoadMOClassList (insert menus, palette, objects tree).
void SetMOClassListLoadedHandler(std::function<void()> handler);

// The icon in Windows icon-file form and back; a null icon for data that is no icon.
QByteArray IconToIcoBytes(const QIcon &icon);
QIcon IconFromIcoBytes(const QByteArray &bytes);
// The default class icon.
QIcon DefaultMOClassIcon();

} // namespace scopix
