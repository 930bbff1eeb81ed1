#pragma once

// A mnemo object placed on a mnemo: the plug-in control with what the program
// itself knows of it (identity, name, unscaled bounds, the interfaces it
// answers), and its Control XML element.

#include "mointerfaces.h"

#include <QDomElement>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <stdexcept>
#include <vector>

namespace scopix {

class TMOClass;
class TMnemoObject;

// What an object needs of the mnemo that shows it.
class TMnemoObjectOwner
{
public:
    // The mnemo's widget: owner and parent of the controls.
    virtual QWidget *ObjectsParent() = 0;
    virtual double MnemoScale() const = 0;
    // An object moved or sized itself (the objects tree refreshes).
    virtual void ObjectBoundsChanged(TMnemoObject &) {}

protected:
    ~TMnemoObjectOwner() = default;
};

// A Control element that cannot be loaded (missing or malformed bounds or ID).
class TMnemoObjectError : public std::runtime_error
{
public:
    explicit TMnemoObjectError(const QString &text)
        : std::runtime_error(text.toStdString()), m_text(text)
    {
    }
    QString text() const { return m_text; }

private:
    QString m_text;
};

class TMnemoObject
{
public:
    // Class's package must be loaded and its ClassRef set. Throws
    // TMnemoObjectError when the control cannot be created or throws while it
    // is set up; the control is freed then and the package use stays the caller's.
    TMnemoObject(TMOClass &Class, TMnemoObjectOwner *Owner);
    ~TMnemoObject();
    TMnemoObject(const TMnemoObject &) = delete;
    TMnemoObject &operator=(const TMnemoObject &) = delete;

    bool SaveToXML(QDomElement Parent);
    // Throws TMnemoObjectError for a missing or malformed ID (when read) or bounds.
    void LoadFromXML(const QDomElement &Node, bool ReadIDAndName);
    void SetScale(double Scale);
    void BoundsChanged();

    // The object held by a control's tag; nullptr when there is none.
    static TMnemoObject *FromControl(const QWidget *Control);

    QWidget *Control() const { return m_control; }
    TMnemoObjectOwner *Owner() const { return m_owner; }

    QUuid ID;
    QString Name;
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    bool Marked = false;

    // The references the control answered; empty once the control is gone.
    const TMOInterfaces &Intf() const { return m_intf; }

private:
    void QueryInterfaces();
    void ClearInterfaces();
    double OwnerScale() const;
    TMOClass *FindClass() const;

    QPointer<QWidget> m_control;
    TMOInterfaces m_intf;
    // Kept apart from the control: the mnemo may free the control first.
    QString m_className;
    TMnemoObjectOwner *m_owner;
};

// Owning list of one mnemo's objects, in creation order.
class TMnemoObjectList
{
public:
    TMnemoObject &Add(std::unique_ptr<TMnemoObject> Object);
    TMnemoObject *GetItem(int Index) const { return m_items.at(static_cast<size_t>(Index)).get(); }
    int Count() const { return static_cast<int>(m_items.size()); }
    int IndexOf(const TMnemoObject *Object) const;
    // Frees the object.
    void Delete(int Index);
    // Hands the object over without freeing it.
    std::unique_ptr<TMnemoObject> Extract(int Index);
    void Clear() { m_items.clear(); }
    TMnemoObject *FindByID(const QUuid &ID) const;
    TMnemoObject *ObjectByControl(const QWidget *Control) const;
    void ClearMarks();

private:
    std::vector<std::unique_ptr<TMnemoObject>> m_items;
};

} // namespace scopix
