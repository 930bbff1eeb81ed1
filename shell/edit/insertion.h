#pragma once

// Placing new objects (class action, pop-up menu, drag from the object
// palette), the insert menus, and the host side of an object's own property
// dialog: the help file of its class, the undo step, the scroll position.

#include "editseams.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QUuid>

#include <functional>

class QAction;
class QMenu;
class QMimeData;

namespace scopix {
class TMOClass;
class TMOClassList;
struct DesignerDrop;
} // namespace scopix

namespace scopix::edit {

// The object palette's drag data: the class GUID in registry form.
inline const QString PaletteMimeType = QStringLiteral("application/x-scopix-moclass");

// One submenu per palette page (pages matched without case, captioned as
// first seen), one item per enabled class in list order.
struct TInsertMenuItem
{
    QUuid ClassID;
    int Tag = -1; // the class's index in the list
};
struct TInsertSubmenu
{
    QString Caption;
    int Tag = -1; // the index of the last class added
    QList<TInsertMenuItem> Items;
};
QList<TInsertSubmenu> InsertMenuLayout(const TMOClassList &classes);
// Rebuilds a menu from the layout. Each item is the class's insert action when
// actionFor gives one; with onPick set (the pop-up menu) the item is a plain
// copy of that action whose click calls onPick with the class ID instead.
void BuildInsertMenu(QMenu &menu, const TMOClassList &classes,
                     const std::function<QAction *(const QUuid &classID)> &actionFor,
                     const std::function<void(const QUuid &classID)> &onPick = {});

// The centre of the mnemo, or of the visible part when the mnemo is larger
// than the scroll box in that direction.
QPoint CenterInsertPoint(const QSize &mnemo, const QSize &box, const QPoint &scroll);

// Each ends in TMnemo::InsertMnemoObject; false when nothing was inserted.
bool InsertObjectAtCenter(TEditHost &host, const QUuid &classID);
bool OnInsertMOMenuItemClick(TEditHost &host, const QUuid &classID);
bool DesignerDragOver(const TEditHost &host, const DesignerDrop &drop);
bool DesignerDragDrop(TEditHost &host, const DesignerDrop &drop);
// The palette's drag data for a class.
QMimeData *PaletteDragData(const QUuid &classID);

// The palette configuration command: in adjust mode; the menus and the
// palette are rebuilt when the dialog changed the classes.
bool AdjustObjectPaletteActionExecute(TEditHost &host);
bool AdjustObjectPaletteActionUpdate(const TEditHost &host);

// The help file the help service opens; the program's own outside an object's dialog.
QString CurrentHelpFile();
void SetCurrentHelpFile(const QString &fileName);
QString ProgramHelpFile();
// The help file of a class's package ("PhaseHist.bpl" -> <Help>/PhaseHist.html).
QString ClassHelpFile(const QString &packageFile);

// The object's own dialog at a screen point; true when the user applied
// changes. Objects without IMOAdjust do nothing. Unless noUndo, an applied
// dialog records one "Prop" step with the object's element from before. A new
// object, not listed until its dialog is confirmed, comes with its adjust
// interface.
bool EditObjectProperties(TEditHost &host, TMnemo &mnemo, QWidget *control, bool isNew, bool noUndo,
                          const QPoint &screen, IMOAdjust *newObject = nullptr);
// The object-properties command: the object under the cursor when given,
// else the first selected one.
bool MOPropActionExecute(TEditHost &host, QWidget *objectUnderCursor);

} // namespace scopix::edit
