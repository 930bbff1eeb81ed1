/*
 * Makes one action per registered class and fills two menus from them. SetMenus() comes first,
 * then Rebuild() whenever the class list changes. Each action carries its class ID, by which
 * Find() matches classes to actions; items of the pop-up menu get their own handler.
 */
#include "insertactions.h"

#include "actiontable.h"
#include "insertion.h"
#include "moclasses.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace scopix {

TInsertActions::TInsertActions(QWidget &window, Insert atCenter, Insert atPopup)
    : m_window(window), m_atCenter(std::move(atCenter)), m_atPopup(std::move(atPopup))
{
}

// The window is the actions' parent, but their handlers capture this object, so they must go with
// it.
TInsertActions::~TInsertActions()
{
    qDeleteAll(m_actions);
}

void TInsertActions::SetMenus(QMenu *insertItem, QMenu *insertMOMenuItem)
{
    m_insertItem = insertItem;
    m_popupItem = insertMOMenuItem;
}

void TInsertActions::Rebuild(const TMOClassList &classes)
{
    // The menus first: the main one holds the actions about to go.
    if (m_insertItem)
        m_insertItem->clear();
    if (m_popupItem)
        m_popupItem->clear();
    qDeleteAll(m_actions);
    // qDeleteAll() leaves dangling pointers in the list, which Find() would otherwise read.
    m_actions.clear();
    for (int i = 0; i < classes.Count(); ++i) {
        const TMOClass &cls = *classes.GetItem(i);
        auto *a = new QAction(cls.Icon, cls.Action.Caption, &m_window);
        a->setData(cls.Action.ClassID);
        SetHint(a, cls.Action.Hint);
        a->setShortcutContext(Qt::ApplicationShortcut);
        m_window.addAction(a);
        const QUuid id = cls.Action.ClassID;
        // The ID is copied, so the handler does not depend on the class list staying alive.
        QObject::connect(a, &QAction::triggered, a, [this, id] { m_atCenter(id); });
        m_actions << a;
    }
    const auto actionFor = [this](const QUuid &id) { return Find(id); };
    if (m_insertItem)
        edit::BuildInsertMenu(*m_insertItem, classes, actionFor);
    if (m_popupItem)
        edit::BuildInsertMenu(*m_popupItem, classes, actionFor, m_atPopup);
}

// With duplicate IDs the first action wins.
QAction *TInsertActions::Find(const QUuid &classID) const
{
    for (QAction *a : m_actions)
        if (a->data().toUuid() == classID)
            return a;
    return nullptr;
}

} // namespace scopix
