/*
 * Creates widgets from their meta-objects and answers interface queries by id. TMOControlBase
 * refuses whatever id it is asked for, while TSXControl looks it up in its table, which must be
 * filled through add first.
 */
#include "sxintf.h"
#include "sxcontrol.h"

#include <QMetaObject>
#include <QWidget>

TMOControlBase::~TMOControlBase() = default;

int TMOControlBase::QueryInterface(const QUuid &, void **obj)
{
    if (obj)
        *obj = nullptr;
    return sx::E_NOINTERFACE;
}

IInterface *MOControlOf(QWidget *control)
{
    // Gives null for a null widget as well as for one that is not a TMOControlBase.
    return dynamic_cast<TMOControlBase *>(control);
}

bool IsMOControlClass(TMOClassRef cls)
{
    // constructorCount sees only constructors marked Q_INVOKABLE, so a widget class without one is
    // refused.
    return cls && cls->inherits(&QWidget::staticMetaObject) && cls->constructorCount() > 0;
}

QWidget *CreateMOControl(TMOClassRef cls, QWidget *parent)
{
    if (!IsMOControlClass(cls))
        return nullptr;
    // The type named as moc normalises it, so the constructor is found at the
    // first try, without normalising the signature at every object.
    QObject *obj = cls->newInstance(QArgument<QWidget *>("QWidget*", parent));
    auto *w = qobject_cast<QWidget *>(obj);
    if (!w)
        delete obj;
    return w;
}

void TSXInterfaceTable::add(const QUuid &iid, void *intf)
{
    // The first entry for an id wins; a later one is dropped, even with a different pointer.
    for (const Entry &e : m_entries)
        if (e.iid == iid)
            return;
    m_entries.append({iid, intf});
}

int TSXInterfaceTable::lookup(const QUuid &iid, void **obj) const
{
    if (!obj)
        return sx::E_NOINTERFACE;
    for (const Entry &e : m_entries) {
        if (e.iid == iid) {
            *obj = e.intf;
            // The pointer is handed out as stored, with no reference counted here.
            return sx::S_OK;
        }
    }
    *obj = nullptr;
    return sx::E_NOINTERFACE;
}

TSXControl::TSXControl(QObject *owner) : QObject(owner)
{
}

TSXControl::~TSXControl() = default;

int TSXControl::QueryInterface(const QUuid &iid, void **obj)
{
    return m_table.lookup(iid, obj);
}
