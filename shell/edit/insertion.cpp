/*
 * Puts new objects on the mnemo and opens the property dialog of an object. The menu pick, the
 * insertion at the centre and the drop from the palette differ only in how they find the point;
 * all end in InsertAt, which needs a mnemo in adjust mode and a class the host knows. Palette
 * drags carry the class as GUID text, written by PaletteDragData and read back by DroppedClass.
 * The current help file is one value shared by the whole program, which EditObjectProperties
 * switches for the time of the dialog.
 */
#include "insertion.h"

#include "designer.h"
#include "moclasses.h"
#include "sxutils.h"
#include "undolist.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>

namespace scopix::edit {

namespace {

QString &HelpFileValue()
{
    static QString value;
    return value;
}

// Gives nothing when the drag has no data in the palette's format, so foreign drags are refused by
// both DesignerDragOver and DesignerDragDrop.
std::optional<QUuid> DroppedClass(const DesignerDrop &drop)
{
    if (!drop.mimeData || !drop.mimeData->hasFormat(PaletteMimeType))
        return std::nullopt;
    return sx::ParseGuid(QString::fromLatin1(drop.mimeData->data(PaletteMimeType)).trimmed());
}

bool InsertAt(TEditHost &host, const QUuid &classID, const QPoint &point)
{
    TMnemo *m = AdjustedMnemo(host);
    const std::optional<TMnemoClassInfo> cls = m ? host.ClassInfo(classID) : std::nullopt;
    return cls && m->InsertMnemoObject(*cls, point.x(), point.y());
}

} // namespace

// Pages appear in the order of their first enabled class and are matched without regard to case.
// Enabled classes on pages Basic, Charts, basic give two submenus: Basic with items 0 and 2, and
// Charts with item 1. Tag ends up as the index of the page's last class, here 2 and 1.
QList<TInsertSubmenu> InsertMenuLayout(const TMOClassList &classes)
{
    QList<TInsertSubmenu> menus;
    for (int i = 0; i < classes.Count(); ++i) {
        const TMOClass &cls = *classes.GetItem(i);
        if (!cls.Enabled)
            continue;
        auto it = std::find_if(menus.begin(), menus.end(), [&](const TInsertSubmenu &m) {
            return m.Caption.compare(cls.PalettePage, Qt::CaseInsensitive) == 0;
        });
        if (it == menus.end()) {
            menus.append({cls.PalettePage, i, {}});
            // append may move the list's storage, so the iterator is taken anew.
            it = menus.end() - 1;
        }
        it->Tag = i;
        it->Items.append({cls.ID, i});
    }
    return menus;
}

void BuildInsertMenu(QMenu &menu, const TMOClassList &classes,
                     const std::function<QAction *(const QUuid &)> &actionFor,
                     const std::function<void(const QUuid &)> &onPick)
{
    menu.clear();
    for (const TInsertSubmenu &sub : InsertMenuLayout(classes)) {
        QMenu *page = menu.addMenu(sub.Caption);
        page->menuAction()->setData(sub.Tag);
        for (const TInsertMenuItem &item : sub.Items) {
            QAction *action = actionFor ? actionFor(item.ClassID) : nullptr;
            // Without onPick an existing action is shared with the menu as it is. With onPick the
            // entry is a separate action that copies its look, so picking it runs the callback and
            // does not trigger the shared one.
            if (!onPick && action) {
                page->addAction(action);
                continue;
            }
            const TMOClass *cls = classes.FindByID(item.ClassID);
            QAction *own = page->addAction(action ? action->icon() : cls->Icon,
                                           action ? action->text() : cls->Action.Caption);
            own->setStatusTip(action ? action->statusTip() : cls->Action.Hint);
            own->setData(item.ClassID);
            const QUuid id = item.ClassID;
            if (onPick)
                QObject::connect(own, &QAction::triggered, own, [onPick, id] { onPick(id); });
        }
    }
}

// Each axis is handled alone: a mnemo larger than the box uses the middle of the visible part, a
// smaller one its own middle. Mnemo 2000 x 300 in a box of 800 x 600 scrolled by 400, 0 gives 800,
// 150.
QPoint CenterInsertPoint(const QSize &mnemo, const QSize &box, const QPoint &scroll)
{
    const int x = mnemo.width() > box.width() ? box.width() / 2 + scroll.x() : mnemo.width() / 2;
    const int y =
        box.height() < mnemo.height() ? box.height() / 2 + scroll.y() : mnemo.height() / 2;
    return {x, y};
}

bool InsertObjectAtCenter(TEditHost &host, const QUuid &classID)
{
    TMnemo *m = AdjustedMnemo(host);
    if (!m)
        return false;
    return InsertAt(host, classID,
                    CenterInsertPoint(m->size(), host.ScrollBoxSize(), host.ScrollPosition()));
}

bool OnInsertMOMenuItemClick(TEditHost &host, const QUuid &classID)
{
    TMnemo *m = AdjustedMnemo(host);
    if (!m)
        return false;
    return InsertAt(host, classID, m->mapFromGlobal(host.PopupPoint()));
}

bool DesignerDragOver(const TEditHost &host, const DesignerDrop &drop)
{
    return AdjustedMnemo(host) && DroppedClass(drop).has_value();
}

bool DesignerDragDrop(TEditHost &host, const DesignerDrop &drop)
{
    const std::optional<QUuid> cls = DroppedClass(drop);
    // The designer hands the point in the mnemo's own pixels, scrolled or not.
    return cls && InsertAt(host, *cls, drop.point);
}

QMimeData *PaletteDragData(const QUuid &classID)
{
    auto *data = new QMimeData;
    data->setData(PaletteMimeType, sx::GuidToString(classID).toLatin1());
    return data;
}

bool AdjustObjectPaletteActionExecute(TEditHost &host)
{
    if (!host.AdjustMode() || !host.ConfigurePalette())
        return false;
    // The menus are rebuilt only after ConfigurePalette reports success, since they are laid out
    // from the class list.
    host.RebuildInsertMenus();
    return true;
}

bool AdjustObjectPaletteActionUpdate(const TEditHost &host)
{
    return host.AdjustMode();
}

QString ProgramHelpFile()
{
    return ClassHelpFile(QStringLiteral("ScopixOPC"));
}

// Only the file name counts: its folder and last suffix are dropped, so Pumps.dll leads to
// Pumps.html in the Help folder beside the program's own.
QString ClassHelpFile(const QString &packageFile)
{
    const QString folder =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Help"));
    return folder + QLatin1Char('/') + QFileInfo(packageFile).completeBaseName() +
           QStringLiteral(".html");
}

QString CurrentHelpFile()
{
    QString &v = HelpFileValue();
    // Covers the first call, and also a SetCurrentHelpFile with an empty name.
    if (v.isEmpty())
        v = ProgramHelpFile();
    return v;
}

void SetCurrentHelpFile(const QString &fileName)
{
    HelpFileValue() = fileName;
}

// Without an item for the control, newObject supplies the dialog and no undo step is recorded, as
// there is no earlier state to save.
bool EditObjectProperties(TEditHost &host, TMnemo &mnemo, QWidget *control, bool isNew, bool noUndo,
                          const QPoint &screen, IMOAdjust *newObject)
{
    TMnemoItem *item = mnemo.ObjectByControl(control);
    IMOAdjust *adjust = item ? item->Intf().Adjust : newObject;
    if (!adjust)
        return false;
    // Restores the program's help on each way out from here. Guards run in reverse order, so this
    // happens after the one that follows the dialog.
    const auto help = qScopeGuard([] { SetCurrentHelpFile(ProgramHelpFile()); });
    const QString package = host.ClassPackageFileOf(control);
    if (!package.isEmpty())
        SetCurrentHelpFile(ClassHelpFile(package));

    std::optional<TUndoRecording> undo;
    if (!noUndo && item) {
        undo.emplace(mnemo.UndoList(), TUndoKind::ObjectProperties,
                     QStringLiteral("Изменение свойств объекта"), QStringLiteral("Prop"));
        // Saved before the dialog opens, as the step must hold the old properties.
        item->SaveToXML(undo->element());
    }
    // Read before the dialog so that the guard below can put the view back, whether the dialog is
    // accepted or not.
    const QPoint scroll = host.ScrollPosition();
    const auto after = qScopeGuard([&] {
        host.AfterObjectDialog();
        host.SetScrollPosition(scroll);
    });
    // On a refused dialog the step stays uncommitted and the mnemo is not marked as modified.
    if (!adjust->ShowEditWindow(isNew, screen.x(), screen.y()))
        return false;
    if (undo)
        undo->Commit();
    mnemo.SetModified(true);
    host.TakeSelectedBounds();
    host.DesignerChangeSelection();
    return true;
}

bool MOPropActionExecute(TEditHost &host, QWidget *objectUnderCursor)
{
    TMnemo *m = AdjustedMnemo(host);
    if (!m)
        return false;
    // The object under the cursor wins over the selection; failing that, the first selected one is
    // edited.
    QWidget *control = objectUnderCursor;
    if (!control) {
        const QList<QWidget *> selected = host.Selection().Controls();
        if (selected.isEmpty())
            return false;
        control = selected.first();
    }
    return EditObjectProperties(host, *m, control, false, false,
                                control->mapToGlobal(QPoint(1, 1)));
}

} // namespace scopix::edit
