#pragma once

// The insert actions of the registered classes, one per class, and the two
// insert menus built from them. Each action knows its class by ID, so a
// reordered class list never inserts the wrong class; its shortcut works
// from every window of the program, not only while the main window has focus.

#include <QList>
#include <QPointer>
#include <QUuid>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace scopix {

class TMOClassList;

class TInsertActions
{
public:
    using Insert = std::function<void(const QUuid &classID)>;
    // The actions live on window; atCenter runs an action, atPopup an item
    // of the pop-up insert menu.
    TInsertActions(QWidget &window, Insert atCenter, Insert atPopup);
    ~TInsertActions();
    TInsertActions(const TInsertActions &) = delete;
    TInsertActions &operator=(const TInsertActions &) = delete;

    // The main menu's insert menu and the pop-up's; either may be null.
    void SetMenus(QMenu *insertItem, QMenu *insertMOMenuItem);
    // Fresh actions for the classes of the list, then both menus rebuilt.
    void Rebuild(const TMOClassList &classes);

    QList<QAction *> Actions() const { return m_actions; }
    // The action of a class; nullptr when the class has none.
    QAction *Find(const QUuid &classID) const;

private:
    QWidget &m_window;
    Insert m_atCenter;
    Insert m_atPopup;
    QPointer<QMenu> m_insertItem;
    QPointer<QMenu> m_popupItem;
    QList<QAction *> m_actions;
};

} // namespace scopix
